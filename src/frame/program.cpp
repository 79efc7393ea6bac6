// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The frame: start-up and shutdown around the main loop.

#include "frame/program.h"

#include "display/board_drawing.h"
#include "display/geometry.h"
#include "display/pieces.h"
#include "mouse/mouse.h"
#include "pc/pc.h"
#include "play/game_loop.h"
#include "rules/board.h"
#include "trap/error_trap.h"

std::array<int, 4> SavedBreakVector{};

namespace {

constexpr uint16_t kBreakVectorOffset = 0x006C;  // interrupt 1Bh, the BIOS Ctrl-Break hook

// Tries VideoMode, falling back through the trap until a mode is accepted.
void ChooseVideoMode() {
  VideoMode = 12;
  ModeTrialActive = true;
  GuardedStep([] { pc::Screen(VideoMode); });
  ModeTrialActive = false;
}

// Places the pointer at cell (1, 79) and confines it to the text screen.
void SetUpMouse() {
  MousePresent = MouseReset() == -1;
  MouseSetPosition(1, 79);
  MouseSetWindow(1, 1, 2 * ScreenGeometry.TextRows, 80);
}

// Points interrupt 1Bh at F000:FF53, the BIOS's return-only handler, after
// keeping the four bytes it held.
void SwitchCtrlBreakOff() {
  for (int i = 0; i < 4; ++i)
    SavedBreakVector[i] = pc::Peek(0, static_cast<uint16_t>(kBreakVectorOffset + i));
  const uint8_t biosIret[4] = {0x53, 0xFF, 0x00, 0xF0};
  for (int i = 0; i < 4; ++i)
    pc::Poke(0, static_cast<uint16_t>(kBreakVectorOffset + i), biosIret[i]);
}

void RestoreCtrlBreak() {
  for (int i = 0; i < 4; ++i) {
    pc::Poke(0, static_cast<uint16_t>(kBreakVectorOffset + i),
             static_cast<uint8_t>(SavedBreakVector[i]));
  }
}

void StartUp() {
  LineEnd = "\r\n";
  CreatePieceImages();
  ChooseVideoMode();
  ComputeScreenGeometry(VideoMode);
  NextMoveIndex = 1;
  MoveList[1] = kEndMarker;
  ClearBoard();
  FillPixelTables();
  LoadPieceImages();
  SetUpInitialPosition();
  RedrawScreen();
  SetUpMouse();
  SwitchCtrlBreakOff();
}

void ShutDown() {
  RestoreCtrlBreak();
  pc::Width(80);
  pc::Screen(0);
}

}  // namespace

int RunProgram() {
  StartUp();
  RunGameLoop();
  ShutDown();
  return 0;
}

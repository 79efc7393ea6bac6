// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A game on a machine in mode 12 or 3, set up as start-up leaves it: the
// pictures loaded, the initial position drawn, the mouse shown, the link down.
// Input is queued on the test host, taken one action per wait for input; an
// action may also look at the screen before it acts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "display/board_drawing.h"
#include "display/geometry.h"
#include "display/pieces.h"
#include "link/link_state.h"
#include "mouse/mouse.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "play/move_history.h"
#include "rules/board.h"
#include "rules/history.h"
#include "state/play_state.h"
#include "support/test_host.h"
#include "trap/error_trap.h"

namespace play_test {

inline constexpr uint8_t kScanPgUp = 73, kScanPgDn = 81, kScanF10 = 68, kScanEnter = 28;

class GameTest : public ::testing::Test {
 protected:
  void Start(int mode) {
    static int runs = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("palace-play-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    pc_.emplace(pc::MachineSettings{}, folder_, PALACE_BIN_DIR);
    pc::Screen(mode);
    VideoMode = mode;
    ModeTrialActive = false;
    SecondPageMissing = false;
    FileOpenFailed = false;
    ComputeScreenGeometry(mode);
    FillPixelTables();
    CreatePieceImages();
    LoadPieceImages();
    for (MoveRecord& slot : MoveList) slot.clear();
    NextMoveIndex = 1;
    MoveList[1] = kEndMarker;
    MovesPlayed = 0;
    TakeBackFloor = 0;
    ClearBoard();
    SetUpInitialPosition();
    RedrawScreen();
    PlayState = PlayStateRecord{};
    PlayState.cursor = {5, 5};
    LinkUp = false;
    MousePresent = MouseReset() == -1;
    MouseSetPosition(1, 79);
    MouseSetWindow(1, 1, 2 * ScreenGeometry.TextRows, 80);
    MouseShow();
  }
  void TearDown() override {
    pc_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  pc::Machine& machine() { return pc_->machine; }
  testing_support::TestHost& host() { return pc_->host; }
  const std::filesystem::path& folder() const { return folder_; }

  // --- Input, taken by the program's waits in this order ---
  void Then(testing_support::TestHost::Input input) { pc_->host.Then(std::move(input)); }
  void Key(char character) {
    Then([character](pc::Machine& m) { m.PressKey(static_cast<uint8_t>(character), 0); });
  }
  void Keys(const std::string& text) {
    for (char c : text) Key(c);
  }
  void ExtendedKey(uint8_t scanCode) {
    Then([scanCode](pc::Machine& m) { m.PressKey(0, scanCode); });
  }
  // Presses and releases `button` (0 left, 1 right) with the pointer at pixel (x, y).
  void ClickPixel(int button, int x, int y) {
    Then([=](pc::Machine& m) {
      m.MoveMouse(x, y);
      m.MouseButton(button, true);
      m.MouseButton(button, false);
    });
  }
  // A click with the pointer on the top left pixel of an 8 x 8 cell (from 1).
  void ClickCell(int button, int cellRow, int cellColumn) {
    ClickPixel(button, (cellColumn - 1) * 8, (cellRow - 1) * 8);
  }
  void ClickBoth(int x, int y) {
    Then([=](pc::Machine& m) {
      m.MoveMouse(x, y);
      m.MouseButton(0, true);
      m.MouseButton(1, true);
      m.MouseButton(0, false);
      m.MouseButton(1, false);
    });
  }

  // --- The screen ---
  // The 80 code page 437 bytes of a text row.
  std::string Row(int row) { return machine().text().RowText(row); }
  // Columns `first` to `first + count - 1` of a row.
  std::string Text(int row, int first, int count) { return Row(row).substr(first - 1, count); }
  std::vector<uint8_t> Pixels() { return machine().video().pixels(); }
  // The notes played so far.
  const std::vector<testing_support::LoggedNote>& Notes() const { return pc_->host.notes(); }

  // The characters now waiting in the keyboard buffer, taken out.
  std::string TakeQueuedKeys() {
    std::string keys;
    while (auto key = machine().keyboard().Pop()) keys += static_cast<char>(key->character);
    return keys;
  }

 private:
  std::optional<testing_support::InstalledMachine> pc_;
  std::filesystem::path folder_;
};

// Runs `command` and tells whether it waited for input that never came.
inline bool RanOutOfInput(const std::function<void()>& command) {
  try {
    command();
  } catch (const pc::PowerOff&) {
    return true;
  }
  return false;
}

}  // namespace play_test

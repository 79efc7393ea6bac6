#pragma once
// Puts the game's globals back to what a freshly loaded program holds, so
// that one test process can run the program more than once.

#include "display/geometry.h"
#include "display/pieces.h"
#include "frame/program.h"
#include "link/carrier_loss.h"
#include "link/link_protocol.h"
#include "link/link_state.h"
#include "link/link_text.h"
#include "link/serial_kit.h"
#include "mouse/mouse.h"
#include "rules/board.h"
#include "rules/history.h"
#include "rules/legality.h"
#include "state/play_state.h"
#include "trap/error_trap.h"

inline void ResetProgramMemory() {
  VideoMode = 12;
  ModeTrialActive = false;
  SecondPageMissing = false;
  FileOpenFailed = false;
  SavedBreakVector = {};
  LineEnd.clear();
  ScreenGeometry = {};
  PieceImages = {};
  for (auto& file : Board) file.fill(kEmpty);
  for (MoveRecord& slot : MoveList) slot.clear();
  NextMoveIndex = 1;
  MovesPlayed = 0;
  TakeBackFloor = 0;
  CapturedCode.clear();
  CheckScanActive = false;
  CheckMemo = 0;
  CheckField = CheckFieldMemory{};
  PlayState = PlayStateRecord{};
  LinkUp = false;
  CarrierWatch = 0;
  SerialKit = SerialKitMemory{};
  CarrierLoss = CarrierLossMemory{};
  LinkText = LinkTextMemory{};
  LinkProtocol = LinkProtocolMemory{};
  MousePresent = false;
}

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/fatal_move.h"

#include "link/link_state.h"
#include "link/serial_kit.h"
#include "pc/pc.h"

namespace {

// Prints the notice, closes the port if the link is up, and only then calls pc::Stop, since
// nothing here runs after it.
constexpr const char* kFatalMoveText = "Big Problem!!!";
constexpr int kFatalMoveStatus = 1;

}  // namespace

void StopForFatalMove() {
  pc::Print(kFatalMoveText, true);
  if (LinkUp) {
    ClosePort();
    LinkUp = false;
  }
  pc::Stop(kFatalMoveStatus, kFatalMoveText);
}

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main loop's state.

#include <string>

#include "rules/board.h"

struct PlayStateRecord {
  Square cursor;  // file 0 until the first pass
  bool holding = false;
  PieceCode heldPiece = kEmpty;
  Square origin;
  int messageRow = 15;
  int messageColumn = 64;
  bool fromRemote = false;
  std::string localColour;  // "R" or "G" while playing over the link; "" before
};
extern PlayStateRecord PlayState;

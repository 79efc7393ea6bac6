// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A position as text: ten lines of nine piece codes, rank 1 first and file 1
// at the left, "." for an empty point, then a line "red" or "green" naming
// the side to move. Used by the developer tools and the tests.

#include <string>
#include <string_view>

#include "rules/board.h"

struct PositionSetup {
  BoardGrid board{};
  bool greenToMove = false;
};

// Reads `text` into `setup`. On a malformed text returns false and sets
// `error` to a message naming the line at fault (counted from 1). Line ends
// may be LF or CR LF; blanks at the end of a line are ignored.
bool ParsePositionText(std::string_view text, PositionSetup& setup, std::string& error);

// Board := the setup's board; MovesPlayed := 0 with Red to move, 1 with Green.
void InstallPosition(const PositionSetup& setup);

// The Board in the same text form, with the side to move from MovesPlayed.
std::string PositionToText();

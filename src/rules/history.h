// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The move list as a record of the game: storing a move, reading a record's
// squares, and replaying the list onto the Board.

#include <optional>

#include "rules/board.h"

extern int TakeBackFloor;

// True when all 676 moves the list holds have been made.
bool MoveListFull();
// Stores `record` at NextMoveIndex with the end marker after it and advances
// NextMoveIndex and MovesPlayed. Returns false (and stores nothing) when the
// list is full: the caller refuses the move.
bool StoreMove(const MoveRecord& record);

// The two squares a record names.
struct RecordSquares {
  Square from;
  Square to;
};
// Nothing when a letter lies off the board.
std::optional<RecordSquares> SquaresOf(const MoveRecord& record);
PieceCode PieceOf(const MoveRecord& record);
// The code that stood on the target before the move.
PieceCode CaptureOf(const MoveRecord& record);

// Recomputes the Board from the initial position and the MoveList, without
// the rules; records whose squares lie off the board are skipped.
void ReplayMoveList();

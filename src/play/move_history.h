// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The move list as the players change it: a move appended with its banner,
// a move taken back with its pictures.

#include "rules/board.h"

// Stores `record` (StoreMove) and rewrites the turn banner. Returns false
// (and stores nothing) when the list is full.
bool AppendMove(const MoveRecord& record);
// The T command: takes the last move back on the board and the screen, and
// tells the other side unless it asked for it.
void TakeBack();

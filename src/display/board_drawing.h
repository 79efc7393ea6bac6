// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The static picture: board, river, palaces, the "(F10) Menu" box and the turn
// banner; whole-screen redraw and the save and restore around dialogs.

// The empty board, the menu box and the turn banner on a cleared screen.
void DrawBoard();
// DrawBoard, then every piece of the Board.
void RedrawScreen();
// "Red's Turn  " or "Green's Turn" at row 1, column 64, from MovesPlayed.
void ShowTurn();
// Recomputes the Board from the MoveList and redraws the screen; ends any
// pick-up.
void RebuildPosition();
// A pick-up cancelled: the square at the cursor shows its own piece again
// (or none), the held piece is back on its origin, nothing is held.
void ReturnHeldPiece();
// Copies page 0 to page 1, or records in SecondPageMissing that it cannot.
void SaveScreen();
// Brings back what SaveScreen saved, or redraws when the save was impossible.
void RestoreScreen();

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The fourteen piece pictures and the drawing of single squares.

#include <array>
#include <cstdint>

#include "rules/board.h"

// 210 words: width, height, then the planar rows (index 0 is word 1).
using PieceImage = std::array<int16_t, 210>;
// In the order of the picture files: king1, king2, guard1, ... pawn2.
extern std::array<PieceImage, 14> PieceImages;

// Zeroes the fourteen buffers (start-up step 2).
void CreatePieceImages();
// Fills the buffers from king1.PCE ... pawn2.PCE beside the program. A missing
// picture or one shorter than 420 bytes stops the program with a message
// naming the file.
void LoadPieceImages();
// Pixels left of and above the board point where a picture's corner lies.
int PictureOffset();
// The piece `code` on the square, over whatever is there.
void DrawPiece(PieceCode code, int file, int rank);
// DrawPiece on a square as DrawBoard left it (nothing drawn on it since), with
// the same pixels: what a piece drew there once is put back in one piece.
void DrawPieceOnBareSquare(PieceCode code, int file, int rank);
// The square as an empty board point.
void ClearSquare(int file, int rank);
// Removes the cursor outline and restores what it covered.
void EraseCursorMark(int file, int rank);
// The cursor outline around the square in colour 15.
void DrawCursorMark(int file, int rank);

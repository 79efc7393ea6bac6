// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The state of the one game: the board, the piece codes, the move list and its
// two counters, the six-character move record and the coordinate letters.

#include <array>
#include <string>

// A point of the board: file 1-9 from the left, rank 1-10 from the top.
struct Square {
  int file = 0;
  int rank = 0;
};
inline bool operator==(const Square& a, const Square& b) {
  return a.file == b.file && a.rank == b.rank;
}

// One character: ' ' empty, 'A'-'G' Red (general, guard, elephant, horse,
// chariot, cannon, soldier), 'a'-'g' Green. A code greater than 'Z' is Green's.
using PieceCode = char;
inline constexpr PieceCode kEmpty = ' ';
inline bool IsGreen(PieceCode code) {
  return code > 'Z';
}
inline bool IsRed(PieceCode code) {
  return code >= 'A' && code <= 'Z';
}

inline constexpr int kFiles = 9;
inline constexpr int kRanks = 10;

// Board[file][rank], both from 1 (index 0 unused).
using BoardGrid = std::array<std::array<PieceCode, kRanks + 1>, kFiles + 1>;
extern BoardGrid Board;

// Piece, from-file, from-rank, to-file, to-rank letters, and the code that
// stood on the target before the move (' ' when empty): six characters.
using MoveRecord = std::string;
inline const MoveRecord kEndMarker = "999999";

// Slots 1 to 677 (index 0 unused).
inline constexpr int kMoveSlots = 677;
extern std::array<MoveRecord, kMoveSlots + 1> MoveList;
extern int NextMoveIndex;  // the first free slot, holding kEndMarker
extern int MovesPlayed;    // even: Red to move; odd: Green

// Whether (file, rank) is a point of the board.
inline bool OnBoard(int file, int rank) {
  return file >= 1 && file <= kFiles && rank >= 1 && rank <= kRanks;
}

// The letter of coordinate n (1 -> 'a', 10 -> 'j').
inline char NumberToLetter(int n) {
  return static_cast<char>(n + 96);
}
// The code of the character at 1-based `position` of `text`, minus 96.
int LetterToNumber(const std::string& text, int position);

// Stores ' ' into all 90 squares.
void ClearBoard();
// Stores the 32 pieces of the initial position; other squares are not touched.
void SetUpInitialPosition();

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/board.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/position_text.h"

namespace {

// Checks the board's set-up and clearing, the letter coding of move records and the split of piece
// codes into sides. Board is a global shared by the tests, so each test that uses it first brings
// it to a known state.
constexpr const char* kInitialPosition =
    "edcbabcde\n"
    ".........\n"
    ".f.....f.\n"
    "g.g.g.g.g\n"
    ".........\n"
    ".........\n"
    "G.G.G.G.G\n"
    ".F.....F.\n"
    ".........\n"
    "EDCBABCDE\n"
    "red\n";

TEST(Board, InitialPositionOnAClearedBoardMatchesTheTableAndLeavesTheRestBlank) {
  // A leftover piece on a square that is empty at the start shows that ClearBoard is needed before
  // the set-up.
  Board[5][5] = 'E';
  ClearBoard();
  SetUpInitialPosition();
  MovesPlayed = 0;
  EXPECT_EQ(PositionToText(), kInitialPosition);
  int blanks = 0;
  for (int file = 1; file <= kFiles; ++file) {
    for (int rank = 1; rank <= kRanks; ++rank) {
      blanks += Board[file][rank] == ' ' ? 1 : 0;
    }
  }
  // 90 squares less 32 pieces leaves 58.
  EXPECT_EQ(blanks, 58);
}

TEST(Board, SetUpWritesOnlyThe32Squares) {
  ClearBoard();
  // Row 5 is empty in the initial position, so this soldier must survive the set-up.
  Board[5][5] = 'g';
  SetUpInitialPosition();
  EXPECT_EQ(Board[5][5], 'g');
}

TEST(Board, ClearBoardBlanksAll90Squares) {
  SetUpInitialPosition();
  ClearBoard();
  for (int file = 1; file <= kFiles; ++file) {
    for (int rank = 1; rank <= kRanks; ++rank) {
      EXPECT_EQ(Board[file][rank], ' ') << file << "," << rank;
    }
  }
}

TEST(Board, LetterToNumberReadsTheCodeMinus96) {
  const std::string record = "Eajah ";
  EXPECT_EQ(LetterToNumber(record, 2), 1);
  EXPECT_EQ(LetterToNumber(record, 3), 10);
  EXPECT_EQ(LetterToNumber(record, 5), 8);
  // Positions count from 1, so 6 is the trailing blank: 32 - 96 = -64, with no range check.
  EXPECT_EQ(LetterToNumber(record, 6), -64);
  EXPECT_EQ(LetterToNumber("z", 1), 26);
  EXPECT_EQ(NumberToLetter(10), 'j');
  EXPECT_EQ(NumberToLetter(1), 'a');
}

TEST(Board, SidesAreDecidedAgainstZ) {
  for (char code = 'a'; code <= 'g'; ++code) {
    EXPECT_TRUE(IsGreen(code)) << code;
    EXPECT_FALSE(IsRed(code)) << code;
  }
  for (char code = 'A'; code <= 'G'; ++code) {
    EXPECT_FALSE(IsGreen(code)) << code;
    EXPECT_TRUE(IsRed(code)) << code;
  }
  // A blank sorts below 'Z' like the red letters, yet it must belong to neither side.
  EXPECT_FALSE(IsGreen(' '));
  EXPECT_FALSE(IsRed(' '));
}

}  // namespace

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/position_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds hand-built board texts to the parser and checks the resulting setup, the error's line
// number, or the text written back after installing. Each row is nine codes and a newline, so row
// i starts at offset 10 * i, which is how the tests alter single rows. The first row is rank 1 and
// the tenth rank 10. The round trip goes through the game's global state, so it compares what was
// installed, not the setup.
std::string Lines(int boardLines, const std::string& side) {
  std::string text;
  for (int i = 0; i < boardLines; ++i) {
    text += i == 0 ? "....a....\n" : i == 9 ? "....A....\n" : ".........\n";
  }
  return text + side;
}

TEST(PositionText, ReadsBoardAndSideWithCrLfAndTrailingBlanks) {
  std::string text = Lines(10, "green  \r\n");
  // Ten characters give way to eleven: this row ends in CR LF, the others in a bare LF.
  text.replace(0, 10, "e...a...F\r\n");
  PositionSetup setup;
  std::string error;
  ASSERT_TRUE(ParsePositionText(text, setup, error)) << error;
  EXPECT_TRUE(setup.greenToMove);
  EXPECT_EQ(setup.board[1][1], 'e');
  EXPECT_EQ(setup.board[5][1], 'a');
  EXPECT_EQ(setup.board[9][1], 'F');
  EXPECT_EQ(setup.board[2][1], ' ');
  EXPECT_EQ(setup.board[5][10], 'A');
}

TEST(PositionText, InstallAndWriteBackRoundTrip) {
  const std::string text = Lines(10, "green\n");
  PositionSetup setup;
  std::string error;
  ASSERT_TRUE(ParsePositionText(text, setup, error)) << error;
  InstallPosition(setup);
  EXPECT_EQ(MovesPlayed, 1);
  EXPECT_EQ(PositionToText(), text);
}

struct BadText {
  const char* name;
  std::string text;
  const char* expectedLine;
};

TEST(PositionText, MalformedTextNamesTheLine) {
  std::string wrongCode = Lines(10, "red\n");
  wrongCode.replace(30, 1, "x");  // line 4
  std::string shortRank = Lines(10, "red\n");
  shortRank.replace(20, 9, "........");  // line 3
  const BadText cases[] = {
      {"a code that is no piece", wrongCode, "line 4:"},
      {"a rank of eight codes", shortRank, "line 3:"},
      {"nine board lines", Lines(9, ""), "line 10:"},
      {"no side line", Lines(10, ""), "line 11:"},
      {"an unknown side", Lines(10, "blue\n"), "line 11:"},
      {"text after the side", Lines(10, "red\nmore\n"), "line 12:"},
      {"empty", "", "line 1:"},
  };
  for (const BadText& bad : cases) {
    PositionSetup setup;
    std::string error;
    EXPECT_FALSE(ParsePositionText(bad.text, setup, error)) << bad.name;
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(error.rfind(bad.expectedLine, 0), 0u) << bad.name << ": " << error;
  }
}

}  // namespace

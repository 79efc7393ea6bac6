// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Edges of the main loop played through the headless host: the key word
// 0000h, both buttons released at once, the check memo across New Game and
// Load, and the mouse pointer from start-up on.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "e2e/game_run.h"
#include "rules/history.h"
#include "state/play_state.h"

namespace e2e {
namespace {

// The pointer as the screenshot draws it, hot spot at the top left: 'X'
// black, 'o' white.
constexpr const char* kPointer[] = {
    "X", "XX", "XoX", "XooX", "XoooX", "XooooX", "XoooooX", "XooooooX", "XoooooooX", "XooooXXXXX",
};

uint32_t Rgb(const headless::Picture& picture, int x, int y) {
  const std::size_t at = 3 * (static_cast<std::size_t>(y) * picture.width + x);
  return (uint32_t{picture.rgb[at]} << 16) | (uint32_t{picture.rgb[at + 1]} << 8) |
         picture.rgb[at + 2];
}

// True when the pointer is drawn with its hot spot at (x, y): every pixel of
// its shape that is on the screen, and at least a few of its white ones, so
// that a pointer cut by the screen's edge is found too.
bool PointerAt(const headless::Picture& picture, int hotX, int hotY) {
  int whiteSeen = 0;
  for (int row = 0; row < static_cast<int>(std::size(kPointer)); ++row) {
    for (int column = 0; kPointer[row][column] != 0; ++column) {
      const int x = hotX + column, y = hotY + row;
      if (x >= picture.width || y >= picture.height) continue;
      const bool white = kPointer[row][column] == 'o';
      if (Rgb(picture, x, y) != (white ? 0xFFFFFFu : 0x000000u)) return false;
      whiteSeen += white;
    }
  }
  return whiteSeen >= 6;
}

// Where the pointer's hot spot is on the screenshot, if it is drawn.
std::optional<std::pair<int, int>> FindPointer(const headless::Picture& picture) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (PointerAt(picture, x, y)) return std::pair(x, y);
    }
  }
  return std::nullopt;
}

using LoopEdgesTest = GameRunTest;

// 0000h is what the BIOS stores for Ctrl-Break: no key of the game. Read as
// an extended key it would be command 0, the left click, and pick up the
// horse under the pointer as the click does.
TEST_F(LoopEdgesTest, TheKeyWordZeroIsNoCommand) {
  const struct {
    const char* input;
    bool holding;
  } cases[] = {{"key Null", false}, {"key Null 3", false}, {"click left", true}};
  for (const auto& c : cases) {
    const headless::RunResult result = Run(std::string("mouse 84 456\n") + c.input + "\n");
    EXPECT_EQ(PlayState.holding, c.holding) << c.input;
    EXPECT_EQ(CountNotes(result, kBeepHz), 0) << c.input;
    EXPECT_EQ(MoveList[1], kEndMarker) << c.input;
    EXPECT_EQ(Board[2][10], c.holding ? ' ' : 'D') << c.input;
  }
}

// Both buttons released in one instant refresh the position (the held
// piece goes back where the move list has it) before the menu opens.
TEST_F(LoopEdgesTest, BothButtonsReleasedTogetherRebuildThePosition) {
  ScriptBuilder script;
  script.Move({5, 7}, {5, 6});
  script.WalkTo({2, 8}).Key("Enter");  // the cannon is held
  script.Line("mouse 300 300").Line("press left right").Line("release left right").Line("text -");
  const headless::RunResult result = Run(script.str());
  EXPECT_FALSE(PlayState.holding);
  EXPECT_EQ(Board[2][8], 'F');
  EXPECT_EQ(Board[5][6], 'G');
  EXPECT_EQ(MoveList[2], kEndMarker);
  ASSERT_EQ(result.texts.size(), 1u);
  EXPECT_TRUE(result.texts[0].rows[1].starts_with("│ (Q)uit │"));
}

// Red's horse checks at move 11, so the memo holds 12. A new game, or a
// loaded one, counts its moves from 1 again: its check at move 12 (Green's
// horse, the same route mirrored) must be announced.
class CheckMemoTest : public GameRunTest {
 protected:
  static void HorseRoute(ScriptBuilder& script, bool red) {
    const Square route[][2] = {{{8, 10}, {7, 8}}, {{7, 7}, {7, 6}}, {{7, 8}, {8, 6}},
                               {{8, 6}, {7, 4}},  {{7, 4}, {8, 2}}, {{8, 2}, {6, 3}}};
    auto mirrored = [red](Square square) {
      return red ? square : Square{square.file, 11 - square.rank};
    };
    for (int i = 0; i < 6; ++i) {
      // The other side moves its chariot back and forth between these moves.
      const int chariotRank = red ? 1 : 10, step = red ? 1 : -1;
      if (!red)
        script.Move({1, i % 2 == 0 ? chariotRank : chariotRank + step},
                    {1, i % 2 == 0 ? chariotRank + step : chariotRank});
      script.Move(mirrored(route[i][0]), mirrored(route[i][1]));
      if (red && i < 5)
        script.Move({1, i % 2 == 0 ? chariotRank : chariotRank + step},
                    {1, i % 2 == 0 ? chariotRank + step : chariotRank});
    }
  }
  static std::string CheckShown(const headless::TextDump& dump) {
    return dump.rows.at(4).substr(63, 6);
  }
};

TEST_F(CheckMemoTest, NewGameAndLoadForgetTheCheckOfTheOldGame) {
  { std::ofstream(folder_ / "EMPTY.SGF", std::ios::binary) << "(\r\n;\r\nGaMe[6]\r\n;\r\n)\r\n"; }
  const struct {
    const char* what;
    const char* restart;
  } cases[] = {{"new game", "key n\nkey y\n"}, {"load", "key l\ntype EMPTY.SGF\nkey Enter\n"}};
  for (const auto& c : cases) {
    ScriptBuilder script;
    HorseRoute(script, true);
    script.Line("text -").Line(c.restart);
    HorseRoute(script, false);
    script.Line("text -");
    const headless::RunResult result = Run(script.str());
    ASSERT_EQ(result.texts.size(), 2u) << c.what;
    EXPECT_EQ(CheckShown(result.texts[0]), "Check!") << c.what;
    EXPECT_EQ(NextMoveIndex, 13) << c.what;
    EXPECT_EQ(CheckShown(result.texts[1]), "Check!") << c.what;
    EXPECT_EQ(CountNotes(result, 4186), 2) << c.what << ": the check tune, twice";
    EXPECT_EQ(CountNotes(result, kBeepHz), 0) << c.what;
  }
}

// The pointer starts on row 1, column 79 and stays inside columns 1 to 80 and
// rows 1 to 60 of 8 x 8 cells; it is shown again after every move.
TEST_F(LoopEdgesTest, ThePointerStartsInItsCornerStaysInItsWindowAndShowsAfterMoves) {
  ScriptBuilder script;
  script.Line("screenshot start.png");
  script.Line("mouse 2000 2000").Line("screenshot far.png");
  script.Line("mouse 10 5").Line("screenshot near.png");
  script.Move({5, 7}, {5, 6}).Line("screenshot keys.png");
  script.Click({2, 8}).Click({5, 8}).Line("screenshot mouse.png");
  const headless::RunResult result = Run(script.str());
  EXPECT_EQ(MoveList[1], "Gegef ");
  EXPECT_EQ(MoveList[2], kEndMarker) << "Green's turn: the click on Red's cannon moved nothing";
  const struct {
    const char* file;
    std::pair<int, int> hotSpot;
  } expected[] = {{"start.png", {624, 0}},
                  {"far.png", {632, 472}},
                  {"near.png", {10, 5}},
                  {"keys.png", {10, 5}},
                  {"mouse.png", {28 + 56 * 4, 24 + 48 * 7}}};
  ASSERT_EQ(result.pictures.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(FindPointer(result.pictures[i]), expected[i].hotSpot) << expected[i].file;
  }
}

}  // namespace
}  // namespace e2e

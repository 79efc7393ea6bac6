// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The menu bar: choices by key and by click, the clicks that choose nothing,
// closing without a choice, and the strip under it put back.

#include "play/menu.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/code_page_437.h"
#include "pc/text_screen.h"
#include "play_fixture.h"

namespace play_test {
namespace {

// The choice boxes as cells of mode 12: rows and columns that hit.
struct BoxCells {
  int firstRow, lastRow, firstColumn, lastColumn;
  char letter;
};
constexpr BoxCells kBoxes[] = {
    {2, 4, 2, 9, 'Q'},   {2, 4, 11, 18, 'H'}, {2, 4, 20, 32, 'T'}, {2, 4, 34, 41, 'S'},
    {2, 4, 43, 50, 'L'}, {2, 4, 52, 63, 'N'}, {7, 8, 2, 21, 'M'},  {7, 8, 23, 39, 'E'},
    {7, 8, 41, 53, 'C'}, {7, 8, 55, 65, 'G'},
};

class MenuTest : public GameTest {
 protected:
  // Opens the menu, lets `input` act, and returns what it queued.
  std::string Choose(const std::function<void()>& input) {
    input();
    EXPECT_FALSE(RanOutOfInput(OpenMenu)) << "the menu did not close";
    return TakeQueuedKeys();
  }
  // Clicks that must leave the menu open, then Esc; true when it closed
  // only at the Esc and queued nothing.
  void ExpectNoChoice(int cellRow, int cellColumn) {
    bool openAfterClick = false;
    std::string report;
    ClickCell(0, cellRow, cellColumn);
    Then([&](pc::Machine& m) {
      openAfterClick = Text(2, 1, 8) == pc::Utf8ToCp437("│ (Q)uit");
      report = Text(20, 64, 8);
      m.PressKey(27, 1);
    });
    EXPECT_EQ(Choose([] {}), "") << "cell " << cellRow << "," << cellColumn;
    EXPECT_TRUE(openAfterClick) << "cell " << cellRow << "," << cellColumn;
    const std::string expected =
        " " + std::to_string(cellColumn) + "  " + std::to_string(cellRow) + " ";
    EXPECT_EQ(report.substr(0, expected.size()), expected);
  }
};

TEST_F(MenuTest, DrawsTheFiveLines) {
  Start(12);
  std::vector<std::string> rows;
  Then([&](pc::Machine& m) {
    for (int row = 1; row <= 5; ++row) rows.push_back(pc::Cp437ToUtf8(Row(row)));
    m.PressKey(27, 1);
  });
  Choose([] {});
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0],
            "┌────────┬────────┬─────────────┬────────┬────────┬────────────┬───────────────┐");
  EXPECT_EQ(rows[1],
            "│ (Q)uit │ (H)elp │ (T)ake Back │ (S)ave │ (L)oad │ (N)ew Game │               │");
  EXPECT_EQ(rows[2],
            "├────────┴────────┴──┬──────────┴──────┬─┴────────┴──┬─────────┴─┬─────────────┤");
  EXPECT_EQ(rows[3],
            "│ (M)odem Use Toggle │ S(e)nd Messages │ (C)hat Mode │ (G)ive Up │             │");
  EXPECT_EQ(rows[4],
            "└────────────────────┴─────────────────┴─────────────┴───────────┴─────────────┘");
}

TEST_F(MenuTest, EveryLetterInEitherCaseQueuesTheUpperCaseLetter) {
  Start(12);
  for (char letter : std::string("QHTSLNMECG")) {
    EXPECT_EQ(Choose([&] { Key(letter); }), std::string(1, letter));
    EXPECT_EQ(Choose([&] { Key(static_cast<char>(letter - 'A' + 'a')); }), std::string(1, letter));
  }
}

TEST_F(MenuTest, ChoiceDiscardsPendingKeys) {
  Start(12);
  Then([](pc::Machine& m) {
    m.PressKey('l', 0x26);
    m.PressKey('x', 0x2D);
    m.PressKey('y', 0x15);
  });
  EXPECT_EQ(Choose([] {}), "L");
}

TEST_F(MenuTest, EveryCornerOfEveryBoxChoosesItsLetter) {
  Start(12);
  for (const BoxCells& box : kBoxes) {
    for (int row : {box.firstRow, box.lastRow}) {
      for (int column : {box.firstColumn, box.lastColumn}) {
        EXPECT_EQ(Choose([&] { ClickCell(0, row, column); }), std::string(1, box.letter))
            << "cell " << row << "," << column;
      }
    }
  }
}

TEST_F(MenuTest, ClickWinsOverAKeyOfTheSamePoll) {
  Start(12);
  Then([](pc::Machine& m) {
    m.PressKey('q', 0x10);
    m.MoveMouse(44 * 8, 2 * 8);  // the (L)oad box
    m.MouseButton(0, true);
    m.MouseButton(0, false);
  });
  EXPECT_EQ(Choose([] {}), "L");
}

TEST_F(MenuTest, BordersAndEmptyBoxesChooseNothing) {
  Start(12);
  const std::pair<int, int> cells[] = {
      {1, 5},   // upper half of the top border
      {5, 5},   // the middle border line
      {6, 30},  // the middle border line, lower half
      {9, 5},   // the bottom border
      {3, 1},   {3, 10}, {3, 19}, {3, 33}, {3, 42}, {3, 51}, {3, 64},  // bars of line 2
      {3, 65},  {3, 79},                                               // the empty box of line 2
      {7, 1},   {7, 22}, {7, 40}, {7, 54}, {7, 66},                    // bars of line 4
      {7, 67},  {8, 79},                                               // the empty box of line 4
      {20, 30},                                                        // the board
  };
  for (const auto& [row, column] : cells) ExpectNoChoice(row, column);
}

TEST_F(MenuTest, OtherKeysAndF10KeepTheMenuOpenEscAndRightButtonClose) {
  Start(12);
  bool stillOpen = false;
  ExtendedKey(kScanF10);
  Key('x');
  Key('1');
  Then([&](pc::Machine& m) {
    stillOpen = Text(4, 1, 5) == pc::Utf8ToCp437("│ (M)");
    m.PressKey(27, 1);
  });
  EXPECT_EQ(Choose([] {}), "");
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(Choose([&] { ClickCell(1, 3, 5); }), "") << "a right click on a box";
}

TEST_F(MenuTest, StripUnderTheMenuIsPutBackInBothModes) {
  for (int mode : {12, 3}) {
    Start(mode);
    const std::vector<uint8_t> before = Pixels();
    Choose([&] { Key('t'); });
    EXPECT_EQ(Pixels(), before) << "mode " << mode;
    EXPECT_TRUE(machine().mouse().pointerVisible());
    TearDown();
  }
}

// In the Hercules mode's 9 x 14 text cells the targets follow the boxes.
TEST_F(MenuTest, HerculesClicksInsideTheBoxesChoose) {
  Start(3);
  const struct {
    int textRow, firstColumn, lastColumn;
    char letter;
  } boxes[] = {
      {2, 2, 9, 'Q'},   {2, 11, 18, 'H'}, {2, 20, 32, 'T'}, {2, 34, 41, 'S'}, {2, 43, 50, 'L'},
      {2, 52, 63, 'N'}, {4, 2, 21, 'M'},  {4, 23, 39, 'E'}, {4, 41, 53, 'C'}, {4, 55, 65, 'G'},
  };
  for (const auto& box : boxes) {
    // The middle pixel of the first and last text cell inside the box.
    const int y = (box.textRow - 1) * 14 + 7;
    for (int column : {box.firstColumn, box.lastColumn}) {
      const int x = (column - 1) * 9 + 4;
      EXPECT_EQ(Choose([&] { ClickPixel(0, x, y); }), std::string(1, box.letter))
          << "text column " << column;
    }
  }
  // The bar between (Q)uit and (H)elp, text column 10, chooses nothing.
  EXPECT_EQ(Choose([&] {
              ClickPixel(0, 9 * 9 + 4, 14 + 7);
              Key(27);
            }),
            "");
}

}  // namespace
}  // namespace play_test

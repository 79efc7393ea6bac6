// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The two help pages: their rows in both modes, the page turn, the return,
// and the screen the game gets back.

#include "play/help.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "display/board_drawing.h"
#include "play_fixture.h"

namespace play_test {
namespace {

// Checks ShowHelp by comparing the screen with the expected text of its two pages. Each page is
// written as a sparse map from row to text, which Filled widens to the full 80-column screen that
// Screen reads back. CaptureThen queues a look at the screen together with the input that leaves
// the page, so the captures must be queued before ShowHelp runs and in page order. The last two
// tests wrap ShowHelp in SaveScreen and RestoreScreen and compare what the game gets back.
const char kTitle[] = "* * *  P a l a c e   R i v e r s   V e r s i o n    1 . 0  * * *";
const char kCredit[] = "A game of xiangqi for two players";

// Row -> the row's text from column 1, without the blanks that fill it.
using Page = std::map<int, std::string>;

// The prompt sits on the last text row, 30 in mode 12 and 25 in mode 3, so it is passed in and
// falls below the fixed rows, which end at 24. Rows left out, such as 3 and 6, are expected to be
// blank. The escapes in row 5 are the code page 437 arrows left, up, down and right, kept as raw
// bytes because Row returns code page 437 bytes.
Page KeyboardPage(int bottomRow) {
  return {
      {1, std::string(7, ' ') + kTitle},
      {2, std::string(23, ' ') + kCredit},
      {4, "USING THE KEYBOARD :"},
      {5, "Use the \x1b, \x18, \x19, and \x1a keys to move the cursor."},
      {7, "Press         To ..."},
      {8, std::string(69, '~')},
      {9, "  S           Save current game"},
      {10, "  L           Load a game"},
      {11, "  N           Start a New game"},
      {12, "  T           Take back move"},
      {13, "  G           Give up"},
      {14, "  M           Toggle Modem use"},
      {15, "  E           SEnd messages or modem commands"},
      {16, "  C           Go into chat mode."},
      {17, "[ENTER]       To pick/put chess piece"},
      {18, "[HOME]        Go to beginning of horizontal line"},
      {19, "[END]         Go to end of horizontal line"},
      {20, "[PgUp]        Go to top of vertical line"},
      {21, "[PgDn]        Go to bottom of vertical line"},
      {22, "[F10]         To bring up the menu (press letter in brackets to use)"},
      {23, " Q,[ESC]      Quit game"},
      {24, " H,/,?        Call up this help screen"},
      {bottomRow, "Press [PgDn] or Right button for more help, any other key to return to game."},
  };
}

// Row 17 continues the entry of row 16. The prompt offers no further page, as any key leaves from
// here.
Page MouseAndModemPage(int bottomRow) {
  return {
      {1, std::string(7, ' ') + kTitle},
      {2, std::string(23, ' ') + kCredit},
      {4, "USING THE MOUSE :"},
      {5, "To ...                 Click ..."},
      {6, std::string(68, '~')},
      {7, "Pick Up Piece          Left button on the piece"},
      {8, "Put Down Piece         Left button on new position"},
      {9, "Bring Up Menu          Right button or Left on Menu box"},
      {10, "Select Menu Choices    Left button inside Choice box"},
      {11, "Quit Menu              Right button when menu is displayed"},
      {13, "USING THE MODEM :"},
      {14, "To ...                 Do ..."},
      {15, std::string(68, '~')},
      {16, "Start using modem      Toggle [M]odem Use. Enter 0 for com port"},
      {17, "                         to invoke defaults"},
      {18, "Dial Phone Number      Enter S[e]nd Messages, type : ATD <xxx-xxxx>"},
      {19, "Hang Up                Toggle [M]odem Use when connected"},
      {20, "Use Modem Commands     Enter [C]hat Mode when not connected"},
      {21, "Chat with other side   Enter [C]hat Mode, press [ESC] to quit chat"},
      {bottomRow, "Press any key to return to game."},
  };
}

class HelpTest : public GameTest {
 protected:
  // Every row of the screen as it stands, filled to 80 characters.
  std::map<int, std::string> Screen(int rows) {
    std::map<int, std::string> screen;
    for (int row = 1; row <= rows; ++row) screen[row] = Row(row);
    return screen;
  }
  // Gives a page the same shape as Screen, so that whole maps can be compared and stray text on a
  // row the page leaves out makes the test fail. The credit line, for instance, has 23 + 33 = 56
  // characters and gets 24 blanks.
  static std::map<int, std::string> Filled(const Page& page, int rows) {
    std::map<int, std::string> screen;
    for (int row = 1; row <= rows; ++row) {
      const auto line = page.find(row);
      std::string text = line == page.end() ? "" : line->second;
      text.resize(80, ' ');
      screen[row] = text;
    }
    return screen;
  }
  // Captures the screen at the next wait, then gives `act`.
  void CaptureThen(std::map<int, std::string>& screen, std::function<void(pc::Machine&)> act) {
    // The map is held by reference and filled when ShowHelp reaches the wait, so it must outlive
    // that call; the action is copied. The capture comes before the action, since the input may
    // already change the page.
    Then([this, &screen, act](pc::Machine& m) {
      screen = Screen(ScreenGeometry.TextRows);
      act(m);
    });
  }
};

TEST_F(HelpTest, BothPagesAsLaidOutInBothModes) {
  for (int mode : {12, 3}) {
    Start(mode);
    const int rows = ScreenGeometry.TextRows;
    std::map<int, std::string> first, second;
    CaptureThen(first, [](pc::Machine& m) { m.PressKey(0, kScanPgDn); });
    CaptureThen(second, [](pc::Machine& m) { m.PressKey('a', 0x1E); });
    // False means that the two queued inputs were enough. Had the first one returned to the game,
    // the second map would have stayed empty and its comparison would fail.
    EXPECT_FALSE(RanOutOfInput(ShowHelp));
    EXPECT_EQ(first, Filled(KeyboardPage(rows), rows)) << "mode " << mode;
    EXPECT_EQ(second, Filled(MouseAndModemPage(rows), rows)) << "mode " << mode;
    EXPECT_EQ(machine().text().row(), rows) << "no line end after the prompt";
    // Start showed the pointer, and the help has to leave it shown.
    EXPECT_TRUE(machine().mouse().pointerVisible());
    TearDown();
  }
}

TEST_F(HelpTest, OnlyPgDnOrTheRightButtonTurnsThePage) {
  Start(12);
  // The pair of zero and 113 is there because 113 is the code of 'q' and lies 32 above 81, which
  // is both the scan code of PgDn and the code of 'Q'. Folding the second byte to upper case would
  // take it for PgDn.
  const struct {
    const char* what;
    std::function<void(pc::Machine&)> act;
    bool turns;
  } cases[] = {
      {"PgDn", [](pc::Machine& m) { m.PressKey(0, kScanPgDn); }, true},
      {"right button",
       [](pc::Machine& m) {
         m.MouseButton(1, true);
         m.MouseButton(1, false);
       },
       true},
      {"PgUp", [](pc::Machine& m) { m.PressKey(0, kScanPgUp); }, false},
      {"Esc", [](pc::Machine& m) { m.PressKey(27, 1); }, false},
      {"Enter", [](pc::Machine& m) { m.PressKey(13, kScanEnter); }, false},
      {"a letter", [](pc::Machine& m) { m.PressKey('q', 0x10); }, false},
      {"a zero byte and scan code 113", [](pc::Machine& m) { m.PressKey(0, 113); }, false},
      {"left button",
       [](pc::Machine& m) {
         m.MouseButton(0, true);
         m.MouseButton(0, false);
       },
       false},
  };
  // The cases share one machine, so each queues exactly the input its path should use. If a case
  // that should return turned the page instead, page two would find nothing queued and
  // RanOutOfInput would be true.
  for (const auto& c : cases) {
    std::map<int, std::string> first, second;
    CaptureThen(first, c.act);
    // PgDn turns page one but must simply leave page two, like any other key.
    if (c.turns) CaptureThen(second, [](pc::Machine& m) { m.PressKey(0, kScanPgDn); });
    EXPECT_FALSE(RanOutOfInput(ShowHelp)) << c.what;
    // Row 4 holds the heading that tells the two pages apart; 30 is the number of text rows in
    // mode 12.
    EXPECT_EQ(first[4], Filled(KeyboardPage(30), 30)[4]) << c.what;
    if (c.turns) {
      EXPECT_EQ(second[4], Filled(MouseAndModemPage(30), 30)[4]) << c.what;
    }
  }
}

TEST_F(HelpTest, PageTwoReturnsOnEitherButton) {
  Start(12);
  for (int button : {0, 1}) {
    ExtendedKey(kScanPgDn);
    // The right button turned page one, but here it has to return just as the left one does.
    Then([button](pc::Machine& m) {
      m.MouseButton(button, true);
      m.MouseButton(button, false);
    });
    EXPECT_FALSE(RanOutOfInput(ShowHelp)) << "button " << button;
  }
}

TEST_F(HelpTest, HerculesGetsItsScreenBackExactly) {
  Start(3);
  pc::PrintAt(15, 64, "hello there");
  // Taken after the message is printed, so the message has to come back along with the board.
  const std::vector<uint8_t> before = Pixels();
  const std::map<int, std::string> text = Screen(25);
  // Two inputs lead through both pages, so the restore is tested after the second page has been
  // drawn as well.
  ExtendedKey(kScanPgDn);
  Key('x');
  SaveScreen();
  ShowHelp();
  RestoreScreen();
  EXPECT_EQ(Pixels(), before);
  EXPECT_EQ(Screen(25), text);
}

TEST_F(HelpTest, Mode12RedrawsTheBoardWithAnEmptyMessageArea) {
  Start(12);
  // Taken before the message is printed, unlike in the Hercules test: in this mode the restored
  // screen must equal the board without the message.
  const std::vector<uint8_t> board = Pixels();
  pc::PrintAt(15, 64, "hello there");
  Key('x');
  SaveScreen();
  ShowHelp();
  RestoreScreen();
  EXPECT_EQ(Pixels(), board);
  EXPECT_EQ(Text(15, 64, 16), std::string(16, ' '));
}

}  // namespace
}  // namespace play_test

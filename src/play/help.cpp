// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The two help pages: the keyboard, then the mouse and the modem.

#include "play/help.h"

#include <string>
#include <utility>
#include <vector>

#include "display/geometry.h"
#include "mouse/mouse.h"
#include "pc/pc.h"
#include "pc/scan_codes.h"

namespace {

constexpr char kTitle[] = "* * *  P a l a c e   R i v e r s   V e r s i o n    1 . 0  * * *";
constexpr char kCredit[] = "A game of xiangqi for two players";
constexpr char kArrowLeft = 27, kArrowUp = 24, kArrowDown = 25, kArrowRight = 26;

// A line of a page: the text row and the text (from column 1).
using PageLine = std::pair<int, std::string>;

std::vector<PageLine> KeyboardPage() {
  const std::string arrows = std::string("Use the ") + kArrowLeft + ", " + kArrowUp + ", " +
                             kArrowDown + ", and " + kArrowRight + " keys to move the cursor.";
  return {
      {4, "USING THE KEYBOARD :"},
      {5, arrows},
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
  };
}
constexpr char kKeyboardPrompt[] =
    "Press [PgDn] or Right button for more help, any other key to return to game.";

std::vector<PageLine> MouseAndModemPage() {
  return {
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
  };
}
constexpr char kMouseAndModemPrompt[] = "Press any key to return to game.";

// Column 40 - length / 2, a half rounded to the even neighbour.
int CentredColumn(const std::string& text) {
  const int length = static_cast<int>(text.size());
  const int column = 40 - length / 2;
  if (length % 2 == 0) return column;
  return column % 2 == 0 ? column : column - 1;
}

void WriteCentred(int row, const std::string& text) {
  pc::PrintAt(row, CentredColumn(text), text);
}

void ShowPage(const std::vector<PageLine>& lines, const char* prompt) {
  pc::Cls();
  WriteCentred(1, kTitle);
  WriteCentred(2, kCredit);
  for (const auto& [row, text] : lines) pc::PrintAt(row, 1, text);
  pc::PrintAt(ScreenGeometry.TextRows, 1, prompt);
}

// True when page 1 should turn to page 2: PgDn, or a right release with no
// other key; false for any other key or a left release.
bool WantsNextPage() {
  std::string answer;
  for (;;) {
    // Only PgDn is told apart from other keys. The key is not upper-cased:
    // that would make the extended key of scan code 113 (Alt+F10, "q") read
    // as PgDn's 81 ("Q").
    const std::string key = pc::InKey();
    if (MousePresent) ReadYesNoClick(answer);
    if (!key.empty() || answer == "Y" || answer == "N") {
      if (answer == "Y") return false;
      if (!key.empty()) return key == std::string{'\0', static_cast<char>(pc::kScanPgDn)};
      return true;
    }
  }
}

}  // namespace

void ShowHelp() {
  MouseHide();
  ShowPage(KeyboardPage(), kKeyboardPrompt);
  if (WantsNextPage()) {
    ShowPage(MouseAndModemPage(), kMouseAndModemPrompt);
    WaitKeyOrClick();
  }
  MouseShow();
}

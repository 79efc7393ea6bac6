// The menu bar, and the commands that ask before they act: quit, new game
// and give up.

#include "play/menu.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/board_drawing.h"
#include "display/geometry.h"
#include "display/message_area.h"
#include "link/key_queue.h"
#include "link/link_protocol.h"
#include "link/link_state.h"
#include "link/messages.h"
#include "link/questions.h"
#include "link/serial_kit.h"
#include "mouse/key_text.h"
#include "mouse/mouse.h"
#include "pc/pc.h"
#include "play/move_history.h"
#include "rules/board.h"
#include "rules/history.h"
#include "rules/legality.h"
#include "state/play_state.h"

namespace {

constexpr int kClickReportRow = 20;
// The codes the receive dispatch gives for the other side's take-back and
// new game (or give-up).
constexpr int kTakeBackCode = 'T';
constexpr int kNewGameCode = 'N';
constexpr char kEsc[] = "\x1b";

// The menu bar as it stands on the screen, rows 1 to 5.
constexpr std::array<const char*, 5> kMenuLinesUtf8 = {
    "┌────────┬────────┬─────────────┬────────┬────────┬────────────┬───────────────┐",
    "│ (Q)uit │ (H)elp │ (T)ake Back │ (S)ave │ (L)oad │ (N)ew Game │               │",
    "├────────┴────────┴──┬──────────┴──────┬─┴────────┴──┬─────────┴─┬─────────────┤",
    "│ (M)odem Use Toggle │ S(e)nd Messages │ (C)hat Mode │ (G)ive Up │             │",
    "└────────────────────┴─────────────────┴─────────────┴───────────┴─────────────┘",
};

// A choice box: the text columns inside its bars on one menu line.
struct ChoiceBox {
  int line;  // text row 2 or 4
  int firstColumn;
  int lastColumn;
  char letter;
};
constexpr std::array<ChoiceBox, 10> kChoiceBoxes = {{
    {2, 2, 9, 'Q'},
    {2, 11, 18, 'H'},
    {2, 20, 32, 'T'},
    {2, 34, 41, 'S'},
    {2, 43, 50, 'L'},
    {2, 52, 63, 'N'},
    {4, 2, 21, 'M'},
    {4, 23, 39, 'E'},
    {4, 41, 53, 'C'},
    {4, 55, 65, 'G'},
}};
constexpr std::string_view kCommandLetters = "QHTSLNMECG";

// The image buffer of the strip under the menu: 16-bit words 0 to 20000.
constexpr std::size_t kStripWords = 20001;
constexpr int kStripBottom = 80;

const std::vector<std::string>& MenuLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> cp437;
    for (const char* line : kMenuLinesUtf8) cp437.push_back(pc::Utf8ToCp437(line));
    return cp437;
  }();
  return lines;
}

// The pixel span a choice box takes on its line. The boxes of line 2 reach
// up to the middle of the top border, so that a click on its lower half still
// chooses; those of line 4 keep to their row.
struct PixelSpan {
  int first;
  int last;
};
PixelSpan BoxRows(const ChoiceBox& box) {
  const int height = pc::TextCellHeight();
  if (box.line == 2) return {height / 2, 2 * height - 1};
  return {(box.line - 1) * height, box.line * height - 1};
}
PixelSpan BoxColumns(const ChoiceBox& box) {
  const int width = pc::TextCellWidth();
  return {(box.firstColumn - 1) * width, box.lastColumn * width - 1};
}

bool Contains(const PixelSpan& span, int pixel) {
  return pixel >= span.first && pixel <= span.last;
}

// The letter of the box under a pointer cell, or 0. A cell belongs to the box
// that holds its centre pixel, which makes the cells of mode 12 (8 x 16 text
// cells) exactly the text cells inside the bars, and keeps the Hercules
// mode's 9 x 14 cells on the boxes too.
char ChoiceAt(int cellRow, int cellColumn) {
  const int centreX = CellToPixel(cellColumn) + 4;
  const int centreY = CellToPixel(cellRow) + 4;
  for (const ChoiceBox& box : kChoiceBoxes) {
    if (Contains(BoxRows(box), centreY) && Contains(BoxColumns(box), centreX)) return box.letter;
  }
  return 0;
}

// A number as BASIC's PRINT writes it: the sign place (a blank for a
// non-negative number), the digits, one blank.
std::string BasicNumber(int number) {
  return (number < 0 ? "" : " ") + std::to_string(number) + " ";
}

bool IsCommandLetter(const std::string& choice) {
  return choice.size() == 1 && kCommandLetters.find(choice[0]) != std::string_view::npos;
}

// The strip under the menu: the full width of the text rows, and down to
// pixel row 80, which holds the five rows in both modes.
int StripRight() {
  return 80 * pc::TextCellWidth() - 1;
}

void DrawMenu() {
  const std::vector<std::string>& lines = MenuLines();
  for (int row = 1; row <= static_cast<int>(lines.size()); ++row) {
    pc::PrintAt(row, 1, lines[row - 1]);
  }
}

// One poll of keyboard and buttons until something came; the choice it
// makes ("" when nothing counts).
std::string WaitForChoice() {
  for (;;) {
    std::string choice = pc::InKey();
    int leftCount = 0, rightCount = 0, row = 0, column = 0;
    if (MousePresent) {
      MouseReleaseInfo(0, leftCount, row, column);
      MouseReleaseInfo(1, rightCount, row, column);
      bool left = false, right = false;
      MouseStatus(row, column, left, right);
    }
    if (choice.empty() && leftCount == 0 && rightCount == 0) continue;
    if (leftCount > 0) {
      if (const char letter = ChoiceAt(row, column)) choice.assign(1, letter);
      pc::PrintAt(kClickReportRow, kMessageLeft, BasicNumber(column) + BasicNumber(row));
    } else if (rightCount > 0) {
      choice = kEsc;
    }
    return UpperCase(choice);
  }
}

void StartNewGame() {
  MovesPlayed = 0;
  TakeBackFloor = 0;
  // The move count starts again, so a check announced in the old game must
  // not hide the new game's check at the same move number.
  CheckMemo = 0;
  ShowTurn();
  PlayState.holding = false;
  PlayState.messageRow = kMessageTop;
  PlayState.messageColumn = kMessageLeft;
  for (MoveRecord& slot : MoveList) slot.clear();
  ClearBoard();
  SetUpInitialPosition();
  RedrawScreen();
  NextMoveIndex = 1;
  MoveList[1] = kEndMarker;
}

}  // namespace

void OpenMenu() {
  std::vector<int16_t> strip(kStripWords);
  MouseHide();
  pc::GetImage(0, 0, StripRight(), kStripBottom, strip);
  DrawMenu();
  MouseShow();
  for (;;) {
    const std::string choice = WaitForChoice();
    if (IsCommandLetter(choice)) {
      QueueKeys(choice);
      break;
    }
    if (choice == kEsc) break;
  }
  MouseHide();
  pc::PutImage(0, 0, strip);
  MouseShow();
}

bool CarryOutWaitingMessages(int titleBlanks) {
  if (!LinkUp || !DataWaiting()) return false;
  if (titleBlanks > 0) EraseQuestion(titleBlanks);
  while (const std::optional<int> code = DispatchWaitingMessage()) {
    if (*code == kTakeBackCode) {
      TakeBack();
    } else if (*code == kNewGameCode && PlayState.fromRemote) {
      NewGame();
    } else if (*code == kNewGameCode) {
      QueueKeys("N");
    }
  }
  return true;
}

bool ConfirmQuit() {
  AskQuestion("QUIT :");
  if (AskYesNo() == "N") {
    EraseQuestion(6);
    return false;
  }
  CarryOutWaitingMessages(6);
  SendDisconnectAndClose();
  return true;
}

void NewGame() {
  if (PlayState.fromRemote) {
    PlayState.fromRemote = false;
    StartNewGame();
    EraseQuestion(13);
    return;
  }
  AskQuestion("New Game :");
  if (AskYesNo() == "Y") {
    CarryOutWaitingMessages(13);
    SendNewGameMessage();
    StartNewGame();
  }
  EraseQuestion(13);
}

void GiveUp() {
  AskQuestion("Give Up :");
  bool erased = false;
  if (AskYesNo() == "Y") {
    erased = CarryOutWaitingMessages(12);
    if (LinkUp && !PlayState.fromRemote) {
      SendGiveUpMessage();
    } else {
      QueueKeys("N");
    }
  }
  // Not again over what the waiting messages showed ("Disconnected", say).
  if (!erased) EraseQuestion(12);
}

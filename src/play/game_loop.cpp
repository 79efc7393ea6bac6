// The main game loop: one pass draws the cursor, polls keyboard, mouse and
// link, turns the event into a command code and carries it out.

#include "play/game_loop.h"

#include <string>
#include <vector>

#include "display/board_drawing.h"
#include "display/geometry.h"
#include "display/pieces.h"
#include "frame/program.h"
#include "link/carrier_loss.h"
#include "link/key_queue.h"
#include "link/link_state.h"
#include "link/messages.h"
#include "link/serial_kit.h"
#include "mouse/mouse.h"
#include "pc/pc.h"
#include "play/help.h"
#include "play/menu.h"
#include "play/message_area.h"
#include "play/play_state.h"
#include "rules/game_file.h"
#include "rules/history.h"
#include "rules/legality.h"

namespace {

// Command codes that are not plain characters.
constexpr int kLeftClick = 0;
constexpr int kMenu = -68;  // F10, a right click, a left click on the menu box
constexpr int kLinkHandled = 255;
// A typed character 255: kept apart from the link's 255 so that it beeps.
constexpr int kTypedCharacter255 = 256;

constexpr int kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77;
constexpr int kScanHome = 71, kScanEnd = 79, kScanPgUp = 73, kScanPgDn = 81;

constexpr int kCarrierDetect = 0x80;  // bit 7 of the modem-status register

// One poll's findings.
struct PollEvent {
  std::string key;
  int leftCount = 0;
  int rightCount = 0;
  int row = 0;  // pointer position in cells, at the time of the poll
  int column = 0;
  bool bothHeld = false;
  bool linkCommand = false;  // a command byte came (its dispatch joins with the link protocol)
};

bool linkLineFeedDue = false;  // a carriage return came without its line feed

// The last cell column of the board for clicks: the cell holding the last
// pixel of text column 64 (64 in the 8-pixel text cells of mode 12).
int BoardClickLimit() {
  return PixelToCell(64 * pc::TextCellWidth() - 1);
}

// The "(F10) Menu" box as cells: from the lower half of its top line (text
// row 11) to the end of its middle line (row 12), text columns 64 to 75; in
// mode 12 cell rows 22 to 24 and cell columns 64 to 75.
bool InMenuBox(int row, int column) {
  const int cellWidth = pc::TextCellWidth();
  const int cellHeight = pc::TextCellHeight();
  const int firstRow = PixelToCell(10 * cellHeight + cellHeight / 2);
  const int lastRow = PixelToCell(12 * cellHeight - 1);
  const int firstColumn = PixelToCell(63 * cellWidth);
  const int lastColumn = PixelToCell(75 * cellWidth - 1);
  return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
}

// Text from the other side: shown in the message area, 16 characters a row.
void ShowLinkText(int byte) {
  int& row = PlayState.messageRow;
  int& column = PlayState.messageColumn;
  if (byte >= 32 && byte <= 127) {
    MouseHide();
    pc::PrintAt(row, column, std::string(1, static_cast<char>(byte)));
    if (++column == 80) {
      ++row;
      column = kMessageLeft;
    }
    if (row == ScreenGeometry.TextRows) {
      ClearMessageArea();
      row = kMessageTop;
      column = kMessageLeft;
    }
    MouseShow();
  } else if (byte == 8) {
    if (column > kMessageLeft) {
      --column;
    } else if (row > kMessageTop) {
      --row;
    } else {
      return;
    }
    pc::PrintAt(row, column, " ");
  } else if (byte == 13) {
    // The line feed that follows is dropped when it comes (Poll), whether it
    // has already arrived or comes later.
    linkLineFeedDue = true;
    if (row < ScreenGeometry.TextRows) {
      ++row;
      column = kMessageLeft;
    } else {
      ClearMessageArea();
      row = kMessageTop;
      column = kMessageLeft;
    }
  }
}

bool IsLinkText(int byte) {
  return (byte >= 32 && byte <= 127) || byte == 8 || byte == 13;
}

// Polls keyboard, mouse and link without pause until a key, a click or a link
// command comes.
PollEvent Poll() {
  PollEvent event;
  for (;;) {
    event.key = pc::InKey();
    if (MousePresent) {
      int count = 0, row = 0, column = 0;
      MouseReleaseInfo(0, event.leftCount, row, column);
      MouseReleaseInfo(1, event.rightCount, row, column);
      MouseReleaseInfo(2, count, row, column);
      bool left = false, right = false;
      MouseStatus(event.row, event.column, left, right);
      event.bothHeld = left && right;
    }
    const bool byteWaiting = DataWaiting();
    CheckCarrier();  // DataWaiting may have found the carrier lost
    if (byteWaiting && LinkUp) {
      const int byte = ReadByte();
      const bool lineFeedOfCarriageReturn = byte == 10 && linkLineFeedDue;
      linkLineFeedDue = false;
      if (lineFeedOfCarriageReturn) {
        // shown already as the carriage return's line end
      } else if (IsLinkText(byte)) {
        ShowLinkText(byte);
      } else {
        event.linkCommand = true;
      }
    }
    if (!event.key.empty() || event.leftCount > 0 || event.rightCount > 0 || event.linkCommand) {
      return event;
    }
  }
}

int KeyCode(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') return -static_cast<unsigned char>(key[1]);
  const int character = static_cast<unsigned char>(key[0]);
  return character == 255 ? kTypedCharacter255 : character;
}

// The codes one poll gives, in the order they are carried out: a link command
// first (it must not be lost), then a click or else a key.
std::vector<int> CommandCodes(const PollEvent& event) {
  std::vector<int> codes;
  // The link's commands are handled by the link protocol; until it is in
  // place a command byte carries nothing out.
  if (event.linkCommand) codes.push_back(kLinkHandled);
  if (event.leftCount > 0 || event.rightCount > 0) {
    if (event.bothHeld || (event.leftCount > 0 && event.rightCount > 0)) RebuildPosition();
    if (event.rightCount > 0 || InMenuBox(event.row, event.column)) {
      codes.push_back(kMenu);
    } else {
      codes.push_back(kLeftClick);
    }
  } else if (!event.key.empty() && !event.linkCommand) {
    codes.push_back(KeyCode(event.key));
  }
  return codes;
}

// Draws the piece of the Board at the square again, if there is one.
void DrawBoardPiece(Square square) {
  const PieceCode code = Board[square.file][square.rank];
  if (code != kEmpty) DrawPiece(code, square.file, square.rank);
}

// Leaves the cursor square before the cursor moves.
void LeaveCursorSquare() {
  if (PlayState.holding) {
    ClearSquare(PlayState.cursor.file, PlayState.cursor.rank);
    DrawBoardPiece(PlayState.cursor);
  } else {
    EraseCursorMark(PlayState.cursor.file, PlayState.cursor.rank);
  }
}

// An arrow key: one step, or a beep at the edge.
void StepCursor(int fileStep, int rankStep) {
  const int file = PlayState.cursor.file + fileStep;
  const int rank = PlayState.cursor.rank + rankStep;
  if (file < 1 || file > kFiles || rank < 1 || rank > kRanks) {
    Beep();
    return;
  }
  LeaveCursorSquare();
  PlayState.cursor = {file, rank};
}

// Home, End, PgUp, PgDn: a jump without a sound, also onto the same square.
void JumpCursor(int file, int rank) {
  LeaveCursorSquare();
  if (file != 0) PlayState.cursor.file = file;
  if (rank != 0) PlayState.cursor.rank = rank;
}

bool IsLocalColour(PieceCode piece) {
  return PlayState.localColour == "R" ? !IsGreen(piece) : IsGreen(piece);
}

// Lifts the piece at the cursor into the hand.
void PickUp() {
  PlayState.holding = true;
  EraseCursorMark(PlayState.cursor.file, PlayState.cursor.rank);
  PlayState.origin = PlayState.cursor;
  PlayState.heldPiece = Board[PlayState.cursor.file][PlayState.cursor.rank];
}

// With the move list full no move can be recorded: the notice, and the move
// is refused before the rules are asked (so no "Check!" is shown for it).
bool MoveListHasRoom() {
  if (!MoveListFull()) return true;
  MouseHide();
  ClearMessageArea();
  pc::PrintAt(kMessageTop, kMessageLeft, "Move list full!");
  pc::PrintAt(kMessageTop + 1, kMessageLeft, "No more moves.");
  MouseShow();
  return false;
}

// Records the move of the held piece from origin to cursor and sends it
// while the link is up.
void RecordMove() {
  const Square from = PlayState.origin;
  const Square to = PlayState.cursor;
  MoveRecord record;
  record += PlayState.heldPiece;
  record += NumberToLetter(from.file);
  record += NumberToLetter(from.rank);
  record += NumberToLetter(to.file);
  record += NumberToLetter(to.rank);
  record += Board[to.file][to.rank];
  AppendMove(record);
  SendMoveMessage(record);
}

// While the link is up only a piece of this machine's colour may be put down.
bool MayPutDown() {
  return !LinkUp || IsLocalColour(PlayState.heldPiece);
}

void PutDownRefused() {
  ClearSquare(PlayState.cursor.file, PlayState.cursor.rank);
  DrawBoardPiece(PlayState.cursor);
  PlayState.cursor = PlayState.origin;
  DrawPiece(PlayState.heldPiece, PlayState.origin.file, PlayState.origin.rank);
  Board[PlayState.origin.file][PlayState.origin.rank] = PlayState.heldPiece;
  Beep();
}

// Enter: pick up or put down at the cursor.
void EnterAtCursor() {
  const Square cursor = PlayState.cursor;
  if (!PlayState.holding) {
    if (Board[cursor.file][cursor.rank] == kEmpty) return;
    PickUp();
    ClearSquare(cursor.file, cursor.rank);
    Board[cursor.file][cursor.rank] = kEmpty;
    return;
  }
  PlayState.holding = false;
  const Square origin = PlayState.origin;
  if (!MayPutDown()) return PutDownRefused();
  if (cursor == origin) {
    Board[origin.file][origin.rank] = PlayState.heldPiece;
    return;
  }
  if (!MoveListHasRoom() ||
      !IsLegalMove(PlayState.heldPiece, origin.file, origin.rank, cursor.file, cursor.rank)) {
    return PutDownRefused();
  }
  RecordMove();
  Board[cursor.file][cursor.rank] = PlayState.heldPiece;
  Board[origin.file][origin.rank] = kEmpty;
}

// The first entry of `table` (pixel positions) whose half-spacing window holds
// the cell; 0 when none does.
int NearestLine(const int* table, int count, int spacing, int cell) {
  const int half = spacing / 2;
  for (int i = 1; i <= count; ++i) {
    if ((table[i] - half) / 8 <= cell && cell <= (table[i] + half) / 8) return i;
  }
  return 0;
}

// Moves the cursor to the clicked point of the board, if the click was on it.
void MoveCursorToPointer(int row, int column) {
  if (column > BoardClickLimit()) return;
  const Square before = PlayState.cursor;
  const int file =
      NearestLine(ScreenGeometry.FileX.data(), kFiles, ScreenGeometry.FileSpacing, column);
  const int rank =
      NearestLine(ScreenGeometry.RankY.data(), kRanks, ScreenGeometry.RankSpacing, row);
  if (file != 0) PlayState.cursor.file = file;
  if (rank != 0) PlayState.cursor.rank = rank;
  if (!(PlayState.cursor == before)) EraseCursorMark(before.file, before.rank);
}

void ClickRefused() {
  PlayState.cursor = PlayState.origin;
  Board[PlayState.origin.file][PlayState.origin.rank] = PlayState.heldPiece;
  DrawPiece(PlayState.heldPiece, PlayState.origin.file, PlayState.origin.rank);
  Beep();
}

// A left click on the board or the message area: pick up or put down.
void ClickAtPointer(int row, int column) {
  if (PlayState.holding) {
    ClearSquare(PlayState.cursor.file, PlayState.cursor.rank);
    DrawBoardPiece(PlayState.cursor);
  }
  MoveCursorToPointer(row, column);
  const Square cursor = PlayState.cursor;
  if (!PlayState.holding) {
    if (Board[cursor.file][cursor.rank] == kEmpty) return;
    PickUp();
    DrawCursorMark(cursor.file, cursor.rank);
    Board[cursor.file][cursor.rank] = kEmpty;
    return;
  }
  PlayState.holding = false;
  EraseCursorMark(cursor.file, cursor.rank);
  const Square origin = PlayState.origin;
  if (!MayPutDown()) return ClickRefused();
  if (cursor == origin) {
    Board[origin.file][origin.rank] = PlayState.heldPiece;
    DrawPiece(PlayState.heldPiece, origin.file, origin.rank);
    return;
  }
  if (!MoveListHasRoom() ||
      !IsLegalMove(PlayState.heldPiece, origin.file, origin.rank, cursor.file, cursor.rank)) {
    return ClickRefused();
  }
  RecordMove();
  ClearSquare(origin.file, origin.rank);
  Board[origin.file][origin.rank] = kEmpty;
  DrawPiece(PlayState.heldPiece, cursor.file, cursor.rank);
  Board[cursor.file][cursor.rank] = PlayState.heldPiece;
}

void EnterGameLoop() {
  PlayState.holding = false;
  PlayState.fromRemote = false;
  MouseShow();
  PlayState.messageRow = kMessageTop;
  PlayState.messageColumn = kMessageLeft;
  // A program started on a live connection goes straight into the modem set-up.
  if ((pc::Inp(0x3FE) & kCarrierDetect) != 0 || (pc::Inp(0x2FE) & kCarrierDetect) != 0) {
    QueueKeys("M");
  }
}

void DrawCursor() {
  const Square cursor = PlayState.cursor;
  if (PlayState.holding) {
    DrawPiece(PlayState.heldPiece, cursor.file, cursor.rank);
  } else {
    DrawCursorMark(cursor.file, cursor.rank);
  }
}

// Carries out one command; false when the loop is to end.
bool CarryOut(int code, const PollEvent& event) {
  switch (code) {
    case '1':
      SendLinkTestRequest();
      return true;
    case 27:
    case 'Q':
    case 'q':
      return !ConfirmQuit();
    case 'H':
    case 'h':
    case '?':
    case '/':
      SaveScreen();
      ShowHelp();
      RestoreScreen();
      return true;
    case 13:
      EnterAtCursor();
      return true;
    case kLeftClick:
      ClickAtPointer(event.row, event.column);
      return true;
    case 'T':
    case 't':
      TakeBack();
      return true;
    case 'N':
    case 'n':
      NewGame();
      return true;
    case 'G':
    case 'g':
      GiveUp();
      return true;
    case 'R':
    case 'r':
      return true;
    case 'S':
    case 's':
      SaveGame();
      return true;
    case 'L':
    case 'l':
      LoadGame();
      return true;
    case 'C':
    case 'c':
      // Nothing while the link is down; chat mode comes with the link, and
      // until then C beeps like any key without a meaning.
      if (LinkUp) Beep();
      return true;
    case -kScanDown:
      StepCursor(0, 1);
      return true;
    case -kScanUp:
      StepCursor(0, -1);
      return true;
    case -kScanLeft:
      StepCursor(-1, 0);
      return true;
    case -kScanRight:
      StepCursor(1, 0);
      return true;
    case -kScanHome:
      JumpCursor(1, 0);
      return true;
    case -kScanEnd:
      JumpCursor(kFiles, 0);
      return true;
    case -kScanPgUp:
      JumpCursor(0, 1);
      return true;
    case -kScanPgDn:
      JumpCursor(0, kRanks);
      return true;
    case kMenu:
      OpenMenu();
      return true;
    case kLinkHandled:
      return true;
    default:
      Beep();
      return true;
  }
}

// One pass; false when the quit question was answered yes.
bool RunOnePass() {
  if (PlayState.cursor.file == 0) PlayState.cursor = {5, 5};
  DrawCursor();
  const PollEvent event = Poll();
  for (const int code : CommandCodes(event)) {
    if (!CarryOut(code, event)) return false;
  }
  return true;
}

}  // namespace

void RunGameLoop() {
  EnterGameLoop();
  while (RunOnePass()) {
  }
}

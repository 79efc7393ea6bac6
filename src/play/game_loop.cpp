// The main game loop: one pass draws the cursor, polls keyboard, mouse and
// link, turns the event into a command code and carries it out.

#include "play/game_loop.h"

#include <optional>
#include <string>
#include <vector>

#include "display/board_drawing.h"
#include "display/geometry.h"
#include "display/message_area.h"
#include "display/pieces.h"
#include "link/chat.h"
#include "link/key_queue.h"
#include "link/link_protocol.h"
#include "link/link_state.h"
#include "link/link_text.h"
#include "link/messages.h"
#include "link/modem_setup.h"
#include "link/serial_kit.h"
#include "mouse/mouse.h"
#include "pc/pc.h"
#include "pc/scan_codes.h"
#include "play/game_file_dialog.h"
#include "play/help.h"
#include "play/menu.h"
#include "play/move_history.h"
#include "rules/history.h"
#include "rules/legality.h"
#include "state/play_state.h"
#include "trap/error_trap.h"

namespace {

// Command codes that are not plain characters.
constexpr int kLeftClick = 0;
constexpr int kMenu = -pc::kScanF10;  // F10, a right click, a left click on the menu box
constexpr int kLinkHandled = 255;
// A typed character 255: kept apart from the link's 255 so that it beeps.
constexpr int kTypedCharacter255 = 256;

// One poll's findings.
struct PollEvent {
  std::string key;
  int leftCount = 0;
  int rightCount = 0;
  int row = 0;  // pointer position in cells, at the time of the poll
  int column = 0;
  bool bothHeld = false;
  std::optional<int> linkCommand;  // a command byte from the other side
};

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
    event.linkCommand = PollLink();
    if (!event.key.empty() || event.leftCount > 0 || event.rightCount > 0 ||
        event.linkCommand.has_value()) {
      return event;
    }
  }
}

int KeyCode(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') return -static_cast<unsigned char>(key[1]);
  const int character = static_cast<unsigned char>(key[0]);
  return character == 255 ? kTypedCharacter255 : character;
}

// The key word 0000h, which the BIOS stores for Ctrl-Break: no key of the
// game. Read as an extended key it would be code 0, the left click.
bool IsNullKeyWord(const std::string& key) {
  return key == std::string(2, '\0');
}

// The codes one poll gives, in the order they are carried out: a link command
// first (it must not be lost), then a click or else a key.
std::vector<int> CommandCodes(const PollEvent& event) {
  std::vector<int> codes;
  if (event.linkCommand.has_value()) codes.push_back(ReceiveDispatch(*event.linkCommand));
  if (event.leftCount > 0 || event.rightCount > 0) {
    if (event.bothHeld || (event.leftCount > 0 && event.rightCount > 0)) RebuildPosition();
    if (event.rightCount > 0 || InMenuBox(event.row, event.column)) {
      codes.push_back(kMenu);
    } else {
      codes.push_back(kLeftClick);
    }
  } else if (!event.key.empty() && !event.linkCommand.has_value() && !IsNullKeyWord(event.key)) {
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

// The held piece goes back to its origin, with a beep.
void ReturnToOrigin() {
  PlayState.cursor = PlayState.origin;
  Board[PlayState.origin.file][PlayState.origin.rank] = PlayState.heldPiece;
  DrawPiece(PlayState.heldPiece, PlayState.origin.file, PlayState.origin.rank);
  Beep();
}

enum class PutDown { kRefused, kInPlace, kMoved };

// The put-down step of Enter and of a click: the held piece leaves the hand
// for the Board at the cursor when it is this side's, the list has room and
// the rules allow the move, which is then recorded and sent. Drawing is the
// caller's.
PutDown PutDownHeldPiece() {
  PlayState.holding = false;
  const Square origin = PlayState.origin;
  const Square cursor = PlayState.cursor;
  if (!MayPutDown()) return PutDown::kRefused;
  if (cursor == origin) {
    Board[origin.file][origin.rank] = PlayState.heldPiece;
    return PutDown::kInPlace;
  }
  if (!MoveListHasRoom() ||
      !IsLegalMove(PlayState.heldPiece, origin.file, origin.rank, cursor.file, cursor.rank)) {
    return PutDown::kRefused;
  }
  RecordMove();
  Board[cursor.file][cursor.rank] = PlayState.heldPiece;
  Board[origin.file][origin.rank] = kEmpty;
  return PutDown::kMoved;
}

// Enter: pick up or put down at the cursor. The held piece is drawn at the
// cursor already, so only a refusal draws.
void EnterAtCursor() {
  const Square cursor = PlayState.cursor;
  if (!PlayState.holding) {
    if (Board[cursor.file][cursor.rank] == kEmpty) return;
    PickUp();
    ClearSquare(cursor.file, cursor.rank);
    Board[cursor.file][cursor.rank] = kEmpty;
    return;
  }
  if (PutDownHeldPiece() == PutDown::kRefused) {
    ClearSquare(cursor.file, cursor.rank);
    DrawBoardPiece(cursor);
    ReturnToOrigin();
  }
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
  EraseCursorMark(cursor.file, cursor.rank);
  switch (PutDownHeldPiece()) {
    case PutDown::kRefused:
      return ReturnToOrigin();
    case PutDown::kInPlace:
      return DrawPiece(PlayState.heldPiece, cursor.file, cursor.rank);
    case PutDown::kMoved:
      ClearSquare(PlayState.origin.file, PlayState.origin.rank);
      return DrawPiece(PlayState.heldPiece, cursor.file, cursor.rank);
  }
}

void EnterGameLoop() {
  PlayState.holding = false;
  PlayState.fromRemote = false;
  MouseShow();
  PlayState.messageRow = kMessageTop;
  PlayState.messageColumn = kMessageLeft;
  // A program started on a live connection goes straight into the modem set-up.
  if (CarrierDetected(1) || CarrierDetected(2)) QueueKeys("M");
}

void DrawCursor() {
  const Square cursor = PlayState.cursor;
  if (PlayState.holding) {
    DrawPiece(PlayState.heldPiece, cursor.file, cursor.rank);
  } else {
    DrawCursorMark(cursor.file, cursor.rank);
  }
}

// The commands of the main loop: each carries out one command code and
// answers whether the loop goes on.
using Command = bool (*)(const PollEvent& event);

bool LinkTest(const PollEvent&) {
  SendLinkTestRequest();
  return true;
}

bool Quit(const PollEvent&) {
  return !ConfirmQuit();
}

bool Help(const PollEvent&) {
  SaveScreen();
  ShowHelp();
  RestoreScreen();
  return true;
}

bool PickUpOrPutDown(const PollEvent&) {
  EnterAtCursor();
  return true;
}

bool Click(const PollEvent& event) {
  ClickAtPointer(event.row, event.column);
  return true;
}

bool TakeBackMove(const PollEvent&) {
  TakeBack();
  return true;
}

bool StartNewGame(const PollEvent&) {
  NewGame();
  return true;
}

bool Resign(const PollEvent&) {
  GiveUp();
  return true;
}

bool Nothing(const PollEvent&) {
  return true;
}

bool Save(const PollEvent&) {
  SaveGame();
  return true;
}

bool Load(const PollEvent&) {
  LoadGame();
  return true;
}

// Chat mode and message entry do nothing while the link is down.
bool Chat(const PollEvent&) {
  if (LinkUp) ChatMode(PlayState.messageRow, PlayState.messageColumn);
  return true;
}

bool Message(const PollEvent&) {
  SendMessages();
  return true;
}

bool CursorDown(const PollEvent&) {
  StepCursor(0, 1);
  return true;
}

bool CursorUp(const PollEvent&) {
  StepCursor(0, -1);
  return true;
}

bool CursorLeft(const PollEvent&) {
  StepCursor(-1, 0);
  return true;
}

bool CursorRight(const PollEvent&) {
  StepCursor(1, 0);
  return true;
}

bool FirstFile(const PollEvent&) {
  JumpCursor(1, 0);
  return true;
}

bool LastFile(const PollEvent&) {
  JumpCursor(kFiles, 0);
  return true;
}

bool FirstRank(const PollEvent&) {
  JumpCursor(0, 1);
  return true;
}

bool LastRank(const PollEvent&) {
  JumpCursor(0, kRanks);
  return true;
}

bool ToggleModem(const PollEvent&) {
  ModemUseToggle();
  return true;
}

bool Menu(const PollEvent&) {
  OpenMenu();
  return true;
}

// An extended key's command code: the scan code, negated.
constexpr int Extended(uint8_t scanCode) {
  return -scanCode;
}

struct CommandEntry {
  int code;  // letters in upper case: the lower-case letter is the same command
  Command command;
};
constexpr CommandEntry kCommands[] = {
    {'1', LinkTest},
    {27, Quit},
    {'Q', Quit},
    {'H', Help},
    {'?', Help},
    {'/', Help},
    {13, PickUpOrPutDown},
    {kLeftClick, Click},
    {'T', TakeBackMove},
    {'N', StartNewGame},
    {'G', Resign},
    {'R', Nothing},
    {'S', Save},
    {'L', Load},
    {'C', Chat},
    {'E', Message},
    {'M', ToggleModem},
    {Extended(pc::kScanDown), CursorDown},
    {Extended(pc::kScanUp), CursorUp},
    {Extended(pc::kScanLeft), CursorLeft},
    {Extended(pc::kScanRight), CursorRight},
    {Extended(pc::kScanHome), FirstFile},
    {Extended(pc::kScanEnd), LastFile},
    {Extended(pc::kScanPgUp), FirstRank},
    {Extended(pc::kScanPgDn), LastRank},
    {kMenu, Menu},
    {kLinkHandled, Nothing},
};

// Carries out one command code; any code without a command beeps. False when
// the loop is to end.
bool CarryOut(int code, const PollEvent& event) {
  const int command = (code >= 'a' && code <= 'z') ? code - 'a' + 'A' : code;
  for (const CommandEntry& entry : kCommands) {
    if (entry.code == command) return entry.command(event);
  }
  Beep();
  return true;
}

// A message of the other side that chat mode held is carried out as soon as
// chat mode has returned, also when the link has gone down since: the other
// side has carried out its own part already.
bool CarryOutHeldMessage(const PollEvent& event) {
  while (const std::optional<int> byte = LinkProtocol.heldMessage) {
    LinkProtocol.heldMessage.reset();
    if (!CarryOut(ReceiveDispatch(*byte), event)) return false;
  }
  return true;
}

// One pass; false when the quit question was answered yes.
bool RunOnePass() {
  if (PlayState.cursor.file == 0) PlayState.cursor = {5, 5};
  DrawCursor();
  const PollEvent event = Poll();
  for (const int code : CommandCodes(event)) {
    if (!CarryOut(code, event)) return false;
    if (!CarryOutHeldMessage(event)) return false;
  }
  return true;
}

}  // namespace

void RunGameLoop() {
  EnterGameLoop();
  while (RunOnePass()) {
  }
}

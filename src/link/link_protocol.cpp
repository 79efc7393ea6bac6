// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The receive dispatch. A message is applied only once its whole body has
// arrived, so that a body cut short by a lost line or a silent peer changes
// nothing here.

#include "link/link_protocol.h"

#include <array>
#include <cstdint>
#include <string>

#include "display/board_drawing.h"
#include "display/message_area.h"
#include "display/pieces.h"
#include "link/carrier_loss.h"
#include "link/fatal_move.h"
#include "link/link_state.h"
#include "link/link_text.h"
#include "link/messages.h"
#include "link/serial_kit.h"
#include "mouse/mouse.h"
#include "pc/pc.h"
#include "rules/board.h"
#include "rules/game_file_format.h"
#include "rules/history.h"
#include "rules/legality.h"
#include "state/play_state.h"
#include "trap/error_trap.h"

LinkProtocolMemory LinkProtocol;

namespace {

constexpr int kTakeBackCommand = 'T';
constexpr int kNewGameCommand = 'N';
constexpr int kNothingMore = 255;

constexpr uint32_t kTestPauseTicks = 55;  // 3 s
// The line's silence after which a key gives a message's wait up.
constexpr uint32_t kSilenceBeforeKeysTicks = 18;  // 1 s
constexpr int kRecordLength = 6;
constexpr int kGiveUpRow = 9;
constexpr int kGiveUpBlanks = 10;

// "Transmit Error" in the cleared message area. The receive buffer is emptied
// only for a body that was given up or is damaged, so that its rest is not
// taken for new messages; a stray first byte is dropped alone, and what
// waits behind it (a move, say) stays.
void ShowTransmitError(bool emptyBuffer) {
  MouseHide();
  if (emptyBuffer) FlushInput();
  ClearMessageArea();
  pc::PrintAt(kMessageTop, kMessageLeft, "Transmit Error", true);
  MouseShow();
}

// A record of six body bytes, after those already read; nothing when the
// wait ended first.
std::optional<MoveRecord> ReadRecord(MoveRecord record = {}) {
  if (!ReadLinkBytes(record, kRecordLength)) return std::nullopt;
  return record;
}

// A move that names a square off the board, or that the rules refuse, or
// that no slot is left for, means the two games differ.
RecordSquares CheckedMove(const MoveRecord& record) {
  const std::optional<RecordSquares> squares = SquaresOf(record);
  if (!squares || MoveListFull()) StopForFatalMove();
  const PieceCode piece = PieceOf(record);
  if (!IsLegalMove(piece, squares->from.file, squares->from.rank, squares->to.file,
                   squares->to.rank)) {
    StopForFatalMove();
  }
  return *squares;
}

void ReceiveMove() {
  if (PlayState.holding) {
    ReturnHeldPiece();
    PlayState.cursor = PlayState.origin;
  }
  EraseCursorMark(PlayState.cursor.file, PlayState.cursor.rank);
  const std::optional<MoveRecord> record = ReadRecord();
  if (!record) return;
  const RecordSquares squares = CheckedMove(*record);
  PlayState.origin = squares.from;
  PlayState.cursor = squares.to;
  const PieceCode piece = PieceOf(*record);
  ClearSquare(squares.from.file, squares.from.rank);
  Board[squares.from.file][squares.from.rank] = kEmpty;
  Board[squares.to.file][squares.to.rank] = piece;
  DrawPiece(piece, squares.to.file, squares.to.rank);
  StoreMove(*record);
  ShowTurn();
}

void ReceiveGiveUp() {
  MouseHide();
  ClearMessageArea();
  pc::PrintAt(kGiveUpRow, kMessageLeft, "I give up.", true);
  WaitKeyOrClick();
  pc::PrintAt(kGiveUpRow, kMessageLeft, std::string(kGiveUpBlanks, ' '), true);
  MouseShow();
}

// A game as the transfer carries it, read whole before any of it is used.
struct ReceivedGame {
  int count = 0;
  std::array<MoveRecord, kMoveSlots + 1> slots;
  int endSlot = 0;
};

bool IsDigit(int byte) {
  return byte >= '0' && byte <= '9';
}

// The most digits a count has: a game holds at most 677 moves.
constexpr int kCountDigits = 3;

enum class GameRead { kWhole, kNoEndMarker, kCountTooLong, kCutShort };

// The count: the blank, then digits up to the first byte that is not one,
// which is handed back in `first` as the first byte of record 1. A count that
// starts with 0 is complete there: the end marker follows at once. A fourth
// digit is no count of a game, and ends the read at once (a far end that
// sends digits for ever would otherwise hold this side).
GameRead ReadCount(int& count, int& first) {
  if (!ReadLinkByte()) return GameRead::kCutShort;
  count = 0;
  for (int digits = 0;; ++digits) {
    const std::optional<int> byte = ReadLinkByte();
    if (!byte) return GameRead::kCutShort;
    if (!IsDigit(*byte) || (digits == 1 && count == 0)) {
      first = *byte;
      return GameRead::kWhole;
    }
    if (digits == kCountDigits) return GameRead::kCountTooLong;
    count = count * 10 + (*byte - '0');
  }
}

// Records into slots 1, 2, ... until the end marker, but no more than 677.
GameRead ReadGame(ReceivedGame& game) {
  int first = 0;
  const GameRead count = ReadCount(game.count, first);
  if (count != GameRead::kWhole) return count;
  for (int slot = 1; slot <= kMoveSlots; ++slot) {
    const std::optional<MoveRecord> record =
        ReadRecord(slot == 1 ? MoveRecord(1, static_cast<char>(first)) : MoveRecord{});
    if (!record) return GameRead::kCutShort;
    game.slots[slot] = *record;
    if (*record == kEndMarker) {
      game.endSlot = slot;
      return GameRead::kWhole;
    }
  }
  return GameRead::kNoEndMarker;
}

// What a faithful peer sends: as many records as the count says, each one
// its game file reader would have taken.
bool IsWholeGame(const ReceivedGame& game) {
  if (game.count != game.endSlot - 1) return false;
  for (int slot = 1; slot < game.endSlot; ++slot) {
    if (!IsWellFormedRecord(game.slots[slot])) return false;
  }
  return true;
}

void ReceiveGame() {
  ReceivedGame game;
  const GameRead read = ReadGame(game);
  if (read == GameRead::kCutShort) return;  // the wait has told already
  if (read != GameRead::kWhole || !IsWholeGame(game)) return ShowTransmitError(true);
  for (int slot = 1; slot <= kMoveSlots; ++slot) {
    MoveList[slot] = slot <= game.endSlot ? game.slots[slot] : MoveRecord{};
  }
  // As a load here does: the move numbers start again, so a check announced
  // in the old game is forgotten with them.
  CheckMemo = 0;
  TakeBackFloor = game.count;
  NextMoveIndex = game.endSlot;
  MovesPlayed = NextMoveIndex - 1;
  RebuildPosition();
}

// One part of the test text, unless the link went down meanwhile.
void SendTestPart(const std::string& text) {
  CheckCarrier();
  if (LinkUp) WriteText(text);
}

// Three seconds, or until a key is pressed here.
void TestPause() {
  const uint32_t start = pc::BiosTicks();
  while (pc::BiosTicks() - start < kTestPauseTicks) {
    CheckCarrier();
    if (!pc::InKey().empty()) return;
  }
}

void SendTestText() {
  SendTestPart("Testing 1, 2, 3" + LineEnd);
  SendTestPart("Testing Wrap-around .... ");
  SendTestPart(std::string(40, '!'));
  SendTestPart("Testing Backspace ... ");
  TestPause();
  SendTestPart(std::string(62, '\b'));
  SendTestPart("Testing Overwrite ... " + LineEnd);
  SendTestPart("Well, If the screen looks fairly ok, then it works.");
}

}  // namespace

// No timer: over TCP a byte is late, never lost, and a wait given up by a
// clock would leave the two games apart. The player ends a wait that seems
// stuck with a key, but only once the line has been silent for a second: a
// key typed while the message is still coming in is left for the main loop
// (it would otherwise throw away a move that was about to arrive whole). A
// lost line ends the wait by itself. A byte that came before the line dropped
// is read before the loss is acted on, so that a message held for the main
// loop while the line went is still carried out whole.
namespace {

// Waits until a byte is buffered: false when the link went down first, or a
// key gave the wait up.
bool AwaitLinkByte() {
  if (DataWaiting()) return true;
  const uint32_t start = pc::BiosTicks();
  bool keysGiveUp = false;
  for (;;) {
    CheckCarrier();
    if (!LinkUp) return false;
    // Until then the loop reads the clock, so the machine wakes it each tick.
    if (!keysGiveUp) {
      keysGiveUp = pc::BiosTicks() - start >= kSilenceBeforeKeysTicks;
    } else if (!pc::InKey().empty()) {
      ShowTransmitError(true);
      return false;
    }
    if (DataWaiting()) return true;
  }
}

}  // namespace

std::optional<int> ReadLinkByte() {
  if (!AwaitLinkByte()) return std::nullopt;
  return ReadByte();
}

// A transfer's 4 KB come as 677 records: a read per record, not per byte,
// so that the bytes are not taken from the UART's buffer one call at a time.
bool ReadLinkBytes(std::string& body, std::size_t length) {
  while (body.size() < length) {
    if (!AwaitLinkByte()) return false;
    body += ReadBytes(length - body.size());
  }
  return true;
}

bool MoveBodyWaiting() {
  return BufferedBytes() >= kRecordLength;
}

bool IsHeldDuringChat(int byte) {
  return byte == kTakeBackMessage || byte == kNewGameMessage || byte == kGiveUpMessage ||
         byte == kGameTransferMessage;
}

// The poll of the link comes first and the kit is asked again only after it:
// two asks in a row with the same answer are taken by the machine for a loop
// that waits, which then idles until the next input.
std::optional<int> DispatchWaitingMessage() {
  for (;;) {
    if (const std::optional<int> command = PollLink()) return ReceiveDispatch(*command);
    if (!LinkUp || !DataWaiting()) return std::nullopt;
  }
}

int ReceiveDispatch(int byte) {
  switch (byte) {
    case kMoveMessage:
      ReceiveMove();
      return kNothingMore;
    case kTakeBackMessage:
      PlayState.fromRemote = true;
      return kTakeBackCommand;
    case kNewGameMessage:
      PlayState.fromRemote = true;
      return kNewGameCommand;
    case kGiveUpMessage:
      ReceiveGiveUp();
      PlayState.fromRemote = false;  // the new game asks this player
      return kNewGameCommand;
    case kDisconnectMessage:
      CloseLinkWithNotice();
      return kNothingMore;
    case kGameTransferMessage:
      ReceiveGame();
      return kNothingMore;
    case kLinkTestRequest:
      SendTestText();
      return kNothingMore;
    default:
      ShowTransmitError(false);
      return kNothingMore;
  }
}

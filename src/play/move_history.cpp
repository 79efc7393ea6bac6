#include "play/move_history.h"

#include <optional>

#include "display/board_drawing.h"
#include "display/pieces.h"
#include "link/fatal_move.h"
#include "link/link_state.h"
#include "link/messages.h"
#include "rules/history.h"
#include "rules/legality.h"
#include "state/play_state.h"

namespace {

bool OnBoard(const Square& square) {
  return ::OnBoard(square.file, square.rank);
}

PieceCode& At(const Square& square) {
  return Board[square.file][square.rank];
}

// The other side's own take-back is not sent back. One it asked for on a
// link that has gone down since is still consumed here, so that no later
// command of this side takes it for its own.
void TellOtherSide() {
  if (PlayState.fromRemote) {
    PlayState.fromRemote = false;
  } else if (LinkUp) {
    SendTakeBackMessage();
  }
}

// Puts the board and the pictures back to before `record`.
void UndoOnBoard(const MoveRecord& record, const RecordSquares& squares) {
  ClearSquare(squares.to.file, squares.to.rank);
  At(squares.to) = kEmpty;
  if (CaptureOf(record) != kEmpty) {
    DrawPiece(CaptureOf(record), squares.to.file, squares.to.rank);
    At(squares.to) = CaptureOf(record);
  }
  DrawPiece(PieceOf(record), squares.from.file, squares.from.rank);
  At(squares.from) = PieceOf(record);
}

// Tests `record`, the last move left, again in the position before it, so
// that the "Check!" notice shows what it showed after that move. A record
// whose squares lie off the board is not tested.
void RetestLastMove(const MoveRecord& record) {
  const std::optional<RecordSquares> squares = SquaresOf(record);
  if (!squares) {
    return;
  }
  const PieceCode toCode = At(squares->to);
  const PieceCode fromCode = At(squares->from);
  At(squares->to) = CaptureOf(record);
  --MovesPlayed;
  if (!IsLegalMove(PieceOf(record), squares->from.file, squares->from.rank, squares->to.file,
                   squares->to.rank)) {
    StopForFatalMove();
  }
  At(squares->to) = toCode;
  At(squares->from) = fromCode;
  ++MovesPlayed;
}

}  // namespace

bool AppendMove(const MoveRecord& record) {
  if (!StoreMove(record)) return false;
  ShowTurn();
  return true;
}

void TakeBack() {
  if (NextMoveIndex - 1 <= TakeBackFloor) {
    PlayState.fromRemote = false;  // consumed, so that a later N still asks
    return;
  }
  TellOtherSide();
  --MovesPlayed;
  ShowTurn();
  if (OnBoard(PlayState.cursor)) {
    EraseCursorMark(PlayState.cursor.file, PlayState.cursor.rank);
  }
  if (PlayState.holding) {
    ReturnHeldPiece();
  }

  --NextMoveIndex;
  const MoveRecord undone = MoveList[NextMoveIndex];
  if (const std::optional<RecordSquares> squares = SquaresOf(undone)) {
    PlayState.cursor = squares->from;
    UndoOnBoard(undone, *squares);
  }
  // A move below the floor came from a game file or the other side: its
  // record carries no captured piece and was never tested here, so it is not
  // tested again (a loaded cannon capture would otherwise seem to jump).
  if (NextMoveIndex > 2 && NextMoveIndex - 1 > TakeBackFloor) {
    RetestLastMove(MoveList[NextMoveIndex - 1]);
  }
  MoveList[NextMoveIndex] = kEndMarker;
}

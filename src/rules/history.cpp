// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/history.h"

int TakeBackFloor = 0;

namespace {

bool OnBoard(const Square& square) {
  // The leading :: is needed, because this overload hides the two-number one from board.h inside
  // the namespace.
  return ::OnBoard(square.file, square.rank);
}

}  // namespace

bool MoveListFull() {
  // Slot 677 is kept for the end marker, so a NextMoveIndex of 677 already means full.
  return NextMoveIndex >= kMoveSlots;
}

bool StoreMove(const MoveRecord& record) {
  if (MoveListFull()) return false;
  MoveList[NextMoveIndex] = record;
  ++NextMoveIndex;
  MoveList[NextMoveIndex] = kEndMarker;
  ++MovesPlayed;
  return true;
}

std::optional<RecordSquares> SquaresOf(const MoveRecord& record) {
  // A missing letter reads as -96, so a record that is too short fails the board test as well.
  const RecordSquares squares{{LetterToNumber(record, 2), LetterToNumber(record, 3)},
                              {LetterToNumber(record, 4), LetterToNumber(record, 5)}};
  if (!OnBoard(squares.from) || !OnBoard(squares.to)) return std::nullopt;
  return squares;
}

PieceCode PieceOf(const MoveRecord& record) {
  return record.empty() ? kEmpty : record[0];
}

PieceCode CaptureOf(const MoveRecord& record) {
  return record.size() >= 6 ? record[5] : kEmpty;
}

void ReplayMoveList() {
  ClearBoard();
  SetUpInitialPosition();
  for (int slot = 1; slot < NextMoveIndex && slot <= kMoveSlots; ++slot) {
    const MoveRecord& record = MoveList[slot];
    const std::optional<RecordSquares> squares = SquaresOf(record);
    if (!squares) continue;
    // The start square is emptied first and the piece comes from the record, so a captured piece
    // is simply overwritten. NextMoveIndex and MovesPlayed keep their values.
    Board[squares->from.file][squares->from.rank] = kEmpty;
    Board[squares->to.file][squares->to.rank] = PieceOf(record);
  }
}

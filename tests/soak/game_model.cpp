// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "game_model.h"

#include <cstdio>

#include "rules/legality.h"

namespace soak {

namespace {

// Keeps the game as a list of move records and works out the rest from it: the side to move from
// the list's length, the legal moves by replaying the list on the rules' shared Board. The free
// functions turn a record or a whole game into line bytes and key lines. In a record, byte 0 is
// the piece, bytes 1 to 4 are letters for the squares, so 'a' (97) minus 96 gives 1, and byte 5 is
// the captured piece.
Square From(const MoveRecord& record) {
  return {record[1] - 96, record[2] - 96};
}
Square To(const MoveRecord& record) {
  return {record[3] - 96, record[4] - 96};
}

// The position after `moves`, on the rules' own Board, with the side to move.
void SetUpPosition(const std::vector<MoveRecord>& moves) {
  ClearBoard();
  SetUpInitialPosition();
  for (const MoveRecord& record : moves) {
    Board[From(record).file][From(record).rank] = kEmpty;
    Board[To(record).file][To(record).rank] = record[0];
  }
  MovesPlayed = static_cast<int>(moves.size());
}

// As the put-down tests it: the piece lifted off its square first.
bool Legal(PieceCode piece, Square from, Square to) {
  // The rules read the global Board, so the lifted piece must go back before returning: LegalMoves
  // goes on scanning the same position.
  Board[from.file][from.rank] = kEmpty;
  const bool legal = IsLegalMove(piece, from.file, from.rank, to.file, to.rank);
  Board[from.file][from.rank] = piece;
  return legal;
}

std::vector<std::string> CursorTo(Square square) {
  // Home and PgUp give a known corner, so the counts are relative to 1: file 3, rank 5 becomes
  // Right 2 and Down 4. A count of zero sends no key.
  std::vector<std::string> keys = {"key Home", "key PgUp"};
  if (square.file > 1) keys.push_back("key Right " + std::to_string(square.file - 1));
  if (square.rank > 1) keys.push_back("key Down " + std::to_string(square.rank - 1));
  return keys;
}

}  // namespace

void GameModel::NewGame() {
  moves_.clear();
  floor_ = 0;
}

void GameModel::Load(const std::vector<MoveRecord>& records) {
  moves_ = records;
  // CanTakeBack stays false until a move is played on top of the loaded ones.
  floor_ = static_cast<int>(records.size());
}

std::vector<MoveRecord> GameModel::AsSaved() const {
  std::vector<MoveRecord> saved = moves_;
  for (MoveRecord& record : saved) record[5] = ' ';
  return saved;
}

std::vector<MoveRecord> GameModel::LegalMoves() const {
  SetUpPosition(moves_);
  std::vector<MoveRecord> legal;
  for (int file = 1; file <= kFiles; ++file) {
    for (int rank = 1; rank <= kRanks; ++rank) {
      const PieceCode piece = Board[file][rank];
      if (RedToMove() ? !IsRed(piece) : !IsGreen(piece)) continue;
      for (int toFile = 1; toFile <= kFiles; ++toFile) {
        for (int toRank = 1; toRank <= kRanks; ++toRank) {
          // The own-square test comes first, so Legal never gets the same square twice.
          if ((toFile == file && toRank == rank) || !Legal(piece, {file, rank}, {toFile, toRank}))
            continue;
          legal.push_back({piece, NumberToLetter(file), NumberToLetter(rank),
                           NumberToLetter(toFile), NumberToLetter(toRank), Board[toFile][toRank]});
        }
      }
    }
  }
  return legal;
}

std::string MoveMessage(const MoveRecord& record) {
  return "\x80" + record;
}

std::string LoadMessage(const std::vector<MoveRecord>& records) {
  if (records.empty()) return kNewGameMessage;
  std::string bytes = "\x85 " + std::to_string(records.size());
  for (const MoveRecord& record : records) bytes += record;
  return bytes + kEndMarker;
}

std::vector<std::string> MoveKeys(const MoveRecord& record) {
  std::vector<std::string> keys = CursorTo(From(record));
  keys.push_back("key Enter");
  for (const std::string& key : CursorTo(To(record))) keys.push_back(key);
  keys.push_back("key Enter");
  return keys;
}

std::string AwaitLine(int com, const std::string& bytes) {
  std::string line = "serial COM" + std::to_string(com) + " await ";
  // Unsigned, so that 0x81 prints as \x81 and not as a sign-extended negative int.
  for (const unsigned char byte : bytes) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9')) {
      line += static_cast<char>(byte);
    } else {
      // Room for the backslash, the x, two digits and the closing null.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      line += escaped;
    }
  }
  return line;
}

}  // namespace soak

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/board.h"

namespace {

BoardGrid EmptyGrid() {
  BoardGrid grid;
  for (auto& file : grid) {
    file.fill(kEmpty);
  }
  return grid;
}

std::array<MoveRecord, kMoveSlots + 1> FreshMoveList() {
  std::array<MoveRecord, kMoveSlots + 1> list;
  list[1] = "999999";
  return list;
}

// One rank of the initial position, files 1 to 9.
void PlaceRank(int rank, const char (&codes)[kFiles + 1]) {
  for (int file = 1; file <= kFiles; ++file) {
    if (codes[file - 1] != '.') {
      Board[file][rank] = codes[file - 1];
    }
  }
}

}  // namespace

BoardGrid Board = EmptyGrid();
std::array<MoveRecord, kMoveSlots + 1> MoveList = FreshMoveList();
int NextMoveIndex = 1;
int MovesPlayed = 0;

// A position beyond the end of `text` reads as the code 0.
int LetterToNumber(const std::string& text, int position) {
  if (position < 1 || position > static_cast<int>(text.size())) {
    return -96;
  }
  return static_cast<unsigned char>(text[static_cast<std::size_t>(position - 1)]) - 96;
}

void ClearBoard() {
  for (int file = 1; file <= kFiles; ++file) {
    for (int rank = 1; rank <= kRanks; ++rank) {
      Board[file][rank] = kEmpty;
    }
  }
}

void SetUpInitialPosition() {
  PlaceRank(1, "edcbabcde");
  PlaceRank(3, ".f.....f.");
  PlaceRank(4, "g.g.g.g.g");
  PlaceRank(7, "G.G.G.G.G");
  PlaceRank(8, ".F.....F.");
  PlaceRank(10, "EDCBABCDE");
}

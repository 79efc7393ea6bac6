// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/position_text.h"

#include <vector>

namespace {

// Turns a position text into a board and side to move, and the current position back into text.
// Parsing fills a local setup and hands it over only when the whole text is accepted, so a refused
// text leaves the caller's setup as it was. The game's Board and MovesPlayed change only in
// InstallPosition, and PositionToText reads the same two. A text parsed, installed and written out
// again comes back with LF line ends and no trailing blanks.
constexpr int kBoardLines = kRanks;
constexpr int kSideLine = kRanks + 1;

// The lines are views into `text`, which must outlive them. A final line end adds no empty line:
// "a\nb\n" gives two lines, "a\n\n" gives "a" and an empty one.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view TrimEnd(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  return line;
}

bool IsPieceLetter(char c) {
  return (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g');
}

std::string LineError(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

// On failure the ranks and files read so far stay in `board`, so the caller must discard it.
bool ParseRank(std::string_view line, int rank, BoardGrid& board, std::string& error) {
  if (line.size() != static_cast<std::size_t>(kFiles)) {
    error = LineError(rank, "expected 9 piece codes (A-G, a-g or .), found " +
                                std::to_string(line.size()) + " characters");
    return false;
  }
  for (int file = 1; file <= kFiles; ++file) {
    const char c = line[static_cast<std::size_t>(file - 1)];
    if (c == '.') {
      board[file][rank] = kEmpty;
    } else if (IsPieceLetter(c)) {
      board[file][rank] = c;
    } else {
      error = LineError(rank, "'" + std::string(1, c) + "' at file " + std::to_string(file) +
                                  " is not a piece code (A-G, a-g or .)");
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParsePositionText(std::string_view text, PositionSetup& setup, std::string& error) {
  std::vector<std::string_view> lines = SplitLines(text);
  // Blank lines at the end must go first, or the check for text after the side to move would
  // refuse them.
  while (!lines.empty() && TrimEnd(lines.back()).empty()) {
    lines.pop_back();
  }
  PositionSetup parsed;
  // Files and ranks count from 1, so the parsing below never writes index 0; this gives those
  // cells a defined value too.
  for (auto& file : parsed.board) {
    file.fill(kEmpty);
  }
  for (int rank = 1; rank <= kBoardLines; ++rank) {
    if (static_cast<int>(lines.size()) < rank) {
      error = LineError(rank, "missing: the board needs 10 lines of 9 piece codes");
      return false;
    }
    if (!ParseRank(TrimEnd(lines[static_cast<std::size_t>(rank - 1)]), rank, parsed.board, error)) {
      return false;
    }
  }
  if (static_cast<int>(lines.size()) < kSideLine) {
    error = LineError(kSideLine, "missing: expected \"red\" or \"green\", the side to move");
    return false;
  }
  const std::string_view side = TrimEnd(lines[kSideLine - 1]);
  if (side == "red") {
    parsed.greenToMove = false;
  } else if (side == "green") {
    parsed.greenToMove = true;
  } else {
    error =
        LineError(kSideLine, "expected \"red\" or \"green\", found \"" + std::string(side) + "\"");
    return false;
  }
  if (static_cast<int>(lines.size()) > kSideLine) {
    error = LineError(kSideLine + 1, "unexpected text after the side to move");
    return false;
  }
  setup = parsed;
  return true;
}

void InstallPosition(const PositionSetup& setup) {
  Board = setup.board;
  // Only the parity carries the side to move, so a position written out after 7 moves is installed
  // with a count of 1.
  MovesPlayed = setup.greenToMove ? 1 : 0;
}

std::string PositionToText() {
  std::string text;
  for (int rank = 1; rank <= kRanks; ++rank) {
    for (int file = 1; file <= kFiles; ++file) {
      text += Board[file][rank] == kEmpty ? '.' : Board[file][rank];
    }
    text += '\n';
  }
  text += MovesPlayed % 2 == 0 ? "red\n" : "green\n";
  return text;
}

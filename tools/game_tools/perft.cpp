// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// perft DEPTH [FILE] [--divide]
//
// Counts the legal move sequences of DEPTH moves with the game's own
// IsLegalMove, tried over every from/to pair within a piece's reach (see
// WithinReach), from the initial position or
// from FILE (the position text of rules/position_text.h; "-" reads standard
// input). Prints "DEPTH COUNT" for each depth from 1 to DEPTH; with --divide,
// first "f,r-f,r COUNT" for each legal first move.

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "quiet_machine.h"
#include "rules/board.h"
#include "rules/legality.h"
#include "rules/position_text.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kMaxDepth = 12;

struct Options {
  int depth = 0;
  std::string file;
  bool divide = false;
};

// Counts of legal sequences by length: counts[0] for one move, and so on.
using DepthCounts = std::vector<std::uint64_t>;

// Whether `piece` may go from one square to the other, tested as the local
// player's put-down does: the piece lifted off its square first.
bool TryMove(PieceCode piece, int fromFile, int fromRank, int toFile, int toRank) {
  Board[fromFile][fromRank] = kEmpty;
  const bool legal = IsLegalMove(piece, fromFile, fromRank, toFile, toRank);
  Board[fromFile][fromRank] = piece;
  return legal;
}

bool SideToMoveOwns(PieceCode piece) {
  return MovesPlayed % 2 == 0 ? IsRed(piece) : IsGreen(piece);
}

// Whether any piece could go from one point to the other: along a file or a
// rank (chariot, cannon, the general facing the other), or at most two points
// away across both (every other move of xiangqi). Every move the rules allow
// is one of these, so trying only them counts the same sequences; the pairs
// left out are the ones IsLegalMove would refuse at its movement rule.
bool WithinReach(int fromFile, int fromRank, int toFile, int toRank) {
  return toFile == fromFile || toRank == fromRank ||
         (std::abs(toFile - fromFile) <= 2 && std::abs(toRank - fromRank) <= 2);
}

void CountFrom(int ply, DepthCounts& counts);

// A legal move made on the board, the sequences below it counted, and the
// move undone.
void CountAfter(PieceCode piece, int fromFile, int fromRank, int toFile, int toRank, int ply,
                DepthCounts& counts) {
  const PieceCode captured = Board[toFile][toRank];
  Board[toFile][toRank] = piece;
  Board[fromFile][fromRank] = kEmpty;
  ++MovesPlayed;
  CountFrom(ply + 1, counts);
  --MovesPlayed;
  Board[fromFile][fromRank] = piece;
  Board[toFile][toRank] = captured;
}

// Calls `visit(piece, fromFile, fromRank, toFile, toRank)` for each legal move.
template <typename Visit>
void ForEachLegalMove(Visit visit) {
  for (int fromFile = 1; fromFile <= kFiles; ++fromFile) {
    for (int fromRank = 1; fromRank <= kRanks; ++fromRank) {
      const PieceCode piece = Board[fromFile][fromRank];
      // IsLegalMove refuses the other side's pieces first of all; skipping
      // them here only saves the calls.
      if (!SideToMoveOwns(piece)) {
        continue;
      }
      for (int toFile = 1; toFile <= kFiles; ++toFile) {
        for (int toRank = 1; toRank <= kRanks; ++toRank) {
          if ((toFile != fromFile || toRank != fromRank) &&
              WithinReach(fromFile, fromRank, toFile, toRank) &&
              TryMove(piece, fromFile, fromRank, toFile, toRank)) {
            visit(piece, fromFile, fromRank, toFile, toRank);
          }
        }
      }
    }
  }
}

void CountFrom(int ply, DepthCounts& counts) {
  const bool last = ply + 1 == static_cast<int>(counts.size());
  ForEachLegalMove([&](PieceCode piece, int fromFile, int fromRank, int toFile, int toRank) {
    ++counts[static_cast<std::size_t>(ply)];
    if (!last) {
      CountAfter(piece, fromFile, fromRank, toFile, toRank, ply, counts);
    }
  });
}

void PrintDivide(int depth, DepthCounts& counts) {
  ForEachLegalMove([&](PieceCode piece, int fromFile, int fromRank, int toFile, int toRank) {
    std::uint64_t below = 1;
    ++counts[0];
    if (depth > 1) {
      DepthCounts sub(static_cast<std::size_t>(depth), 0);
      CountAfter(piece, fromFile, fromRank, toFile, toRank, 0, sub);
      for (std::size_t i = 1; i < sub.size(); ++i) {
        counts[i] += sub[i];
      }
      below = sub.back();
    }
    std::cout << fromFile << ',' << fromRank << '-' << toFile << ',' << toRank << ' ' << below
              << '\n';
  });
}

int UsageError(const std::string& message) {
  std::cerr << "perft: " << message << "\nusage: perft DEPTH [FILE] [--divide]\n";
  return kExitUsage;
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--divide") {
      options.divide = true;
    } else if (arg.size() > 1 && arg.rfind("--", 0) == 0) {
      error = "unknown option " + arg;
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty() || positional.size() > 2) {
    error = "expected a depth and at most one file";
    return false;
  }
  const std::string& depthText = positional[0];
  const char* end = depthText.data() + depthText.size();
  const auto [stop, code] = std::from_chars(depthText.data(), end, options.depth);
  if (code != std::errc() || stop != end || options.depth < 1 || options.depth > kMaxDepth) {
    error = "the depth must be a whole number from 1 to " + std::to_string(kMaxDepth) + ", not \"" +
            depthText + "\"";
    return false;
  }
  if (positional.size() == 2) {
    options.file = positional[1];
  }
  return true;
}

bool ReadText(const std::string& file, std::string& text, std::string& error) {
  if (file == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file;
    return false;
  }
  std::ostringstream contents;
  contents << in.rdbuf();
  text = contents.str();
  return true;
}

bool SetUpPosition(const std::string& file, std::string& error) {
  if (file.empty()) {
    ClearBoard();
    SetUpInitialPosition();
    MovesPlayed = 0;
    return true;
  }
  std::string text;
  if (!ReadText(file, text, error)) {
    return false;
  }
  PositionSetup setup;
  if (!ParsePositionText(text, setup, error)) {
    error = (file == "-" ? std::string("standard input") : file) + ", " + error;
    return false;
  }
  InstallPosition(setup);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    return UsageError(error);
  }
  if (!SetUpPosition(options.file, error)) {
    std::cerr << "perft: " << error << '\n';
    return kExitUsage;
  }
  game_tools::QuietMachine machine;
  DepthCounts counts(static_cast<std::size_t>(options.depth), 0);
  if (options.divide) {
    PrintDivide(options.depth, counts);
  } else {
    CountFrom(0, counts);
  }
  for (std::size_t i = 0; i < counts.size(); ++i) {
    std::cout << i + 1 << ' ' << counts[i] << '\n';
  }
  return 0;
}

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The soak: two copies of the program (two processes) joined through the
// fault relay by one of the three lines, played by two seeded players who
// take turns as people do, with both boards compared after every action.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soak {

enum class LineKind { kModem, kCable, kFramedCable };
// "modem", "cable", "dosbox".
const char* LineName(LineKind line);

struct SoakSettings {
  std::filesystem::path program;  // palace-rivers-headless
  std::filesystem::path work;     // the copies' folders go here
  std::uint64_t seed = 1;
  int shortestStallS = 1;
  int longestStallS = 30;
  double stallChance = 0.08;  // per action: a stall is armed before it
  double delayChance = 0.3;   // per action: every byte is delayed up to maxDelayMs
  int maxDelayMs = 40;
  int longestGame = 40;   // moves; then a new game
  int gamesPerPair = 25;  // then the pair is replaced by two fresh copies
  // Both players act at the same instant (a move and a command crossing);
  // what splits is the protocol's own limit, counted apart.
  bool sameInstant = false;
  bool verbose = false;
};

struct SoakFigures {
  long games = 0;
  long actions = 0;
  long delays = 0;  // actions run with every byte delayed
  long stalls = 0;  // stalls that held bytes back
  long cuts = 0;
  long stallsSurvived = 0;  // the boards were the same after the action
  long cutsSurvived = 0;    // the same after the line came back
  long boardsDiffered = 0;
  long bytesLost = 0;        // delivered by the line, never received by the copy
  long messagesMissing = 0;  // a message a command sends that never crossed the line
  long copiesStopped = 0;    // a copy that ended or stopped answering
  long sameInstantTries = 0;
  long sameInstantSplits = 0;
  std::vector<std::string> findings;  // each with what reproduces it

  void Add(const SoakFigures& other);
  std::string Report() const;
};

// Plays at least `games` games on `line` and adds what happened to `figures`.
void RunSoak(LineKind line, long games, const SoakSettings& settings, SoakFigures& figures);

}  // namespace soak

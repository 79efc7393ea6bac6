// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// palace-soak: two copies of the headless program play each other through a
// loopback relay that delays, stalls and cuts the line, on the modem, the raw
// cable and the framed cable, and both boards are compared after every
// action. Prints the figures; status 1 when anything went wrong (boards that
// differed, bytes lost, messages that never crossed, copies that stopped).
//
//   palace-soak --program PATH [--work DIR] [--seed N] [--games N] [--minutes M]
//               [--lines modem,cable,dosbox] [--stall MIN-MAX] [--stall-chance P]
//               [--games-per-pair N] [--same-instant] [--verbose]
//
// --games is per line and round; with --minutes, rounds with the seeds N,
// N+1, ... run until the time is up.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "quiet_machine.h"
#include "soak_round.h"

namespace {

struct Options {
  soak::SoakSettings settings;
  long games = 3;
  double minutes = 0;
  std::vector<soak::LineKind> lines = {soak::LineKind::kModem, soak::LineKind::kCable,
                                       soak::LineKind::kFramedCable};
};

bool ParseLines(const std::string& text, std::vector<soak::LineKind>& lines) {
  lines.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string name = text.substr(start, comma - start);
    bool known = false;
    for (const auto line :
         {soak::LineKind::kModem, soak::LineKind::kCable, soak::LineKind::kFramedCable}) {
      if (name == soak::LineName(line)) {
        lines.push_back(line);
        known = true;
      }
    }
    if (!known) return false;
    start = comma + 1;
  }
  return !lines.empty();
}

bool ParseOptions(int argc, char** argv, Options& options) {
  soak::SoakSettings& settings = options.settings;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--same-instant") {
      settings.sameInstant = true;
      continue;
    }
    if (option == "--verbose") {
      settings.verbose = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    try {
      if (option == "--program") {
        settings.program = value;
      } else if (option == "--work") {
        settings.work = value;
      } else if (option == "--seed") {
        settings.seed = std::stoull(value);
      } else if (option == "--games") {
        options.games = std::stol(value);
      } else if (option == "--minutes") {
        options.minutes = std::stod(value);
      } else if (option == "--games-per-pair") {
        settings.gamesPerPair = std::stoi(value);
      } else if (option == "--stall-chance") {
        settings.stallChance = std::stod(value);
      } else if (option == "--stall") {
        const std::size_t dash = value.find('-');
        settings.shortestStallS = std::stoi(value.substr(0, dash));
        settings.longestStallS = std::stoi(value.substr(dash + 1));
        if (settings.shortestStallS < 0 || settings.longestStallS < settings.shortestStallS)
          return false;
      } else if (option == "--lines") {
        if (!ParseLines(value, options.lines)) return false;
      } else {
        return false;
      }
    } catch (const std::exception&) {
      return false;
    }
  }
  return !settings.program.empty() && options.games > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: palace-soak --program PATH [--work DIR] [--seed N] [--games N]\n"
                 "  [--minutes M] [--lines modem,cable,dosbox] [--stall MIN-MAX]\n"
                 "  [--stall-chance P] [--games-per-pair N] [--same-instant] [--verbose]\n";
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);  // a copy that ended is found by its silence
  soak::SoakSettings& settings = options.settings;
  if (settings.work.empty()) {
    settings.work =
        std::filesystem::temp_directory_path() / ("palace-soak-" + std::to_string(::getpid()));
  }
  settings.program = std::filesystem::absolute(settings.program);
  game_tools::QuietMachine rules;  // the players' rules draw "Check!" on a screen nobody sees
  soak::SoakFigures figures;
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double, std::ratio<60>>(options.minutes));
  const std::uint64_t firstSeed = settings.seed;
  do {
    for (const soak::LineKind line : options.lines) {
      soak::SoakFigures round;
      soak::RunSoak(line, options.games, settings, round);
      figures.Add(round);
      std::fprintf(stderr, "%s seed %llu: %ld games, %ld actions, %zu findings\n",
                   soak::LineName(line), static_cast<unsigned long long>(settings.seed),
                   round.games, round.actions, round.findings.size());
    }
    ++settings.seed;
  } while (std::chrono::steady_clock::now() < end);
  std::cout << "seeds: " << firstSeed << "-" << settings.seed - 1 << "\n" << figures.Report();
  std::error_code ignored;
  if (std::getenv("PALACE_KEEP_RUNS") == nullptr)
    std::filesystem::remove_all(settings.work, ignored);
  const bool clean = figures.boardsDiffered == 0 && figures.bytesLost == 0 &&
                     figures.messagesMissing == 0 && figures.copiesStopped == 0;
  return clean ? 0 : 1;
}

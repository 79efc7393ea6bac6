// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Text that its cells already show is not drawn again. Over a long game (moves,
// a refused move, captures, take-backs, the menu, both displays) the text
// screen is stopped after every few keys and each cell it takes as showing a
// glyph must show it, pixel for pixel: else a skipped write would have left
// something else on the screen.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/game_run.h"
#include "frame/program.h"
#include "pc/machine.h"
#include "pc/program_stop.h"

namespace e2e {
namespace {

// The keys of the game, one script line each. Each walk starts from file 1,
// rank 1 (Home, PgUp), so that a refused move does not lose the cursor.
std::vector<std::string> LongGame() {
  std::vector<std::string> keys;
  const auto walk = [&](int file, int rank) {
    keys.push_back("key Home");
    keys.push_back("key PgUp");
    for (int i = 1; i < file; ++i) keys.push_back("key Right");
    for (int i = 1; i < rank; ++i) keys.push_back("key Down");
  };
  struct Move {
    int fromFile, fromRank, toFile, toRank;
  };
  const Move opening[] = {{2, 8, 5, 8},   {2, 1, 3, 3}, {2, 10, 3, 8}, {3, 4, 3, 5},
                          {1, 10, 1, 5},  // the chariot cannot jump: refused
                          {1, 10, 2, 10}, {8, 1, 7, 3}, {5, 8, 5, 4},  {4, 1, 5, 2}};
  const Move middle[] = {{7, 7, 7, 6}, {9, 1, 8, 1}, {8, 8, 8, 1}, {5, 1, 5, 2}, {3, 7, 3, 6}};
  const auto play = [&](const Move& move) {
    walk(move.fromFile, move.fromRank);
    keys.push_back("key Enter");
    walk(move.toFile, move.toRank);
    keys.push_back("key Enter");
  };
  for (const Move& move : opening) play(move);
  keys.insert(keys.end(), {"key T", "key T", "key F10", "key Esc"});
  for (const Move& move : middle) play(move);
  return keys;
}

class TextRedrawTest : public GameRunTest {
 protected:
  struct Check {
    bool stopped = false;
    int knownCells = 0;
    bool shown = false;
  };

  // Runs the first `count` keys and checks the text screen when the script
  // has run out (the machine is switched off, still installed).
  Check RunAndCheck(const std::vector<std::string>& keys, size_t count) {
    std::ostringstream script;
    for (size_t i = 0; i < count; ++i) script << keys[i] << '\n';
    Check check;
    ResetProgramMemory();
    headless::RunHeadless(script.str(), options_, [&] {
      try {
        return RunProgram();
      } catch (const pc::PowerOff&) {
        const pc::TextScreen& text = pc::CurrentMachine().text();
        check = Check{true, text.KnownCellCount(), text.KnownCellsShowTheirGlyphs()};
        throw;
      }
    });
    return check;
  }
};

TEST_F(TextRedrawTest, EveryCellTakenAsShownIsShownThroughALongGame) {
  const std::vector<std::string> keys = LongGame();
  ASSERT_GT(keys.size(), 250u);
  for (const bool vga : {true, false}) {
    const std::string displays = vga ? "vga" : "hercules";
    options_.settings.hasVga = vga;
    options_.settings.hasHercules = !vga;
    for (size_t count = 1; count <= keys.size(); count += 7) {
      SCOPED_TRACE(displays + ", after key " + std::to_string(count) + ": " + keys[count - 1]);
      const Check check = RunAndCheck(keys, count);
      ASSERT_TRUE(check.stopped);
      EXPECT_GT(check.knownCells, 0);
      EXPECT_TRUE(check.shown);
    }
  }
}

}  // namespace
}  // namespace e2e

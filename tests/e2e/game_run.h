// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Whole runs of the program on the headless host, in-process, so that a test
// can read the game's own state (board, move list, cursor) after the run as
// well as the screenshots, the text shadow and the sound log.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "display/geometry.h"
#include "frame/program.h"
#include "host/headless/headless_run.h"
#include "pc/video.h"
#include "rules/board.h"
#include "support/program_memory.h"
#include "trap/error_trap.h"

namespace e2e {

// The game's beep.
inline constexpr int kBeepHz = 440;

// Builds a script that walks the cursor with the arrow keys, as a player
// would, keeping track of where the cursor stands.
class ScriptBuilder {
 public:
  ScriptBuilder() = default;

  ScriptBuilder& Line(const std::string& line) {
    script_ << line << '\n';
    return *this;
  }
  ScriptBuilder& Key(const std::string& name) { return Line("key " + name); }

  // The arrow keys from the cursor to `target`.
  ScriptBuilder& WalkTo(Square target) {
    for (; cursor_.file < target.file; ++cursor_.file) Key("Right");
    for (; cursor_.file > target.file; --cursor_.file) Key("Left");
    for (; cursor_.rank < target.rank; ++cursor_.rank) Key("Down");
    for (; cursor_.rank > target.rank; --cursor_.rank) Key("Up");
    return *this;
  }

  // Picks the piece at `from` up with Enter and puts it down at `to`; the
  // cursor ends on `to`, or on `from` when the move is to be refused.
  ScriptBuilder& Move(Square from, Square to, bool refused = false) {
    WalkTo(from).Key("Enter").WalkTo(to).Key("Enter");
    if (refused) cursor_ = from;
    return *this;
  }

  // A left click on the board point of `square` (mode 12 geometry).
  ScriptBuilder& Click(Square square, const std::string& button = "left") {
    return Line("click " + button + " " + std::to_string(28 + 56 * (square.file - 1)) + " " +
                std::to_string(24 + 48 * (square.rank - 1)));
  }

  ScriptBuilder& SetCursor(Square square) {
    cursor_ = square;
    return *this;
  }
  Square cursor() const { return cursor_; }
  std::string str() const { return script_.str(); }

 private:
  std::ostringstream script_;
  Square cursor_{5, 5};
};

class GameRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("palace_e2e_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
    options_.workFolder = folder_;
    options_.programFolder = PALACE_BIN_DIR;
    options_.standardOutput = &out_;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  headless::RunResult Run(const std::string& script) {
    ResetProgramMemory();
    return headless::RunHeadless(script, options_, RunProgram);
  }

  // The palette index of a pixel of a screenshot in mode 12.
  static int ColourAt(const headless::Picture& picture, int x, int y) {
    pc::Video video(true, true);
    video.SetMode(12);
    const std::size_t at = 3 * (static_cast<std::size_t>(y) * picture.width + x);
    const uint32_t rgb = (uint32_t{picture.rgb[at]} << 16) | (uint32_t{picture.rgb[at + 1]} << 8) |
                         picture.rgb[at + 2];
    for (int index = 0; index < 16; ++index) {
      if (video.palette()[index] == rgb) return index;
    }
    return -1;
  }

  // The colour a square shows just above its point, inside a piece's disc but
  // outside its picture: the side's colour (4 red, 2 green) when a piece
  // stands there, the grid's 7 when the point is empty.
  static int SquareColour(const headless::Picture& picture, Square square) {
    return ColourAt(picture, 28 + 56 * (square.file - 1), 24 + 48 * (square.rank - 1) - 17);
  }

  // Notes of the sound log at a frequency.
  static int CountNotes(const headless::RunResult& result, int toneHz) {
    int count = 0;
    for (const auto& note : result.notes) count += note.toneHz == toneHz;
    return count;
  }

  std::filesystem::path folder_;
  headless::RunOptions options_;
  std::ostringstream out_;
};

}  // namespace e2e

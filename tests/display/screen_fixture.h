// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A machine in mode 12 or 3 on the test host with no input queued, the screen
// geometry computed and an empty board: the ground for the drawing tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "display/geometry.h"
#include "mouse/mouse.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "rules/board.h"
#include "support/test_host.h"
#include "trap/error_trap.h"

namespace display_test {

// The palette's colours the drawings are checked for.
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kRed = 4;
inline constexpr int kGrey = 7;
inline constexpr int kWhite = 15;

// The piece pictures made by the build.
inline std::filesystem::path PictureFolder() {
  return PALACE_BIN_DIR;
}

class ScreenTest : public ::testing::Test {
 protected:
  void StartMachine(int mode, const std::filesystem::path& programFolder = PictureFolder()) {
    pc_.emplace(pc::MachineSettings{}, std::filesystem::temp_directory_path(), programFolder);
    pc::Screen(mode);
    VideoMode = mode;
    ModeTrialActive = false;
    SecondPageMissing = false;
    ComputeScreenGeometry(mode);
    FillPixelTables();
    ClearBoard();
    MovesPlayed = 0;
    MousePresent = MouseReset() == -1;
    MouseShow();
  }
  void TearDown() override { pc_.reset(); }

  pc::Machine& machine() { return pc_->machine; }
  const std::vector<uint8_t>& Pixels() { return machine().video().pixels(); }
  int Pixel(int x, int y) { return pc::Point(x, y); }
  // Columns `first` to `first + count - 1` (from 1) of a text row, as written.
  std::string Text(int row, int first, int count) {
    return machine().text().RowText(row).substr(first - 1, count);
  }
  bool PointerVisible() { return machine().mouse().pointerVisible(); }

  static int X(int file) { return ScreenGeometry.FileX[file]; }
  static int Y(int rank) { return ScreenGeometry.RankY[rank]; }
  static int H() { return ScreenGeometry.HalfSize; }

  // The pixel positions inside the square box of (file, rank) where `now`
  // differs from `before`.
  std::vector<std::pair<int, int>> BoxChanges(const std::vector<uint8_t>& before, int file,
                                              int rank) {
    std::vector<std::pair<int, int>> changes;
    const int width = machine().video().width();
    for (int y = Y(rank) - H(); y <= Y(rank) + H(); ++y) {
      for (int x = X(file) - H(); x <= X(file) + H(); ++x) {
        if (Pixels()[y * width + x] != before[y * width + x]) changes.emplace_back(x, y);
      }
    }
    return changes;
  }

 private:
  std::optional<testing_support::InstalledMachine> pc_;
};

}  // namespace display_test

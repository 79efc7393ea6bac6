// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "display/geometry.h"

#include <cmath>

ScreenGeometryRecord ScreenGeometry;

namespace {

// The spacings are single-precision values cut down to whole pixels: the VGA
// board spreads its nine files over 512 pixels.
constexpr float kVgaRankSpacing = 48.0f;
constexpr float kVgaFileSpacing = 512.0f / 9.0f;
constexpr float kHerculesRankSpacing = 34.8f;
constexpr float kHerculesFileSpacing = 64.0f;

int RoundDown(float value) {
  return static_cast<int>(std::floor(value));
}

}  // namespace

void ComputeScreenGeometry(int videoMode) {
  const bool vga = videoMode == 12;
  ScreenGeometry.RankSpacing = RoundDown(vga ? kVgaRankSpacing : kHerculesRankSpacing);
  ScreenGeometry.FileSpacing = RoundDown(vga ? kVgaFileSpacing : kHerculesFileSpacing);
  ScreenGeometry.HalfSize = ScreenGeometry.RankSpacing / 2 - 2;
  ScreenGeometry.TextRows = videoMode >= 9 ? 30 : 25;
}

void FillPixelTables() {
  for (int file = 1; file <= 9; ++file) {
    ScreenGeometry.FileX[file] =
        ScreenGeometry.FileSpacing / 2 + (file - 1) * ScreenGeometry.FileSpacing;
  }
  for (int rank = 1; rank <= 10; ++rank) {
    ScreenGeometry.RankY[rank] =
        ScreenGeometry.RankSpacing / 2 + (rank - 1) * ScreenGeometry.RankSpacing;
  }
}

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "display/geometry.h"

#include <gtest/gtest.h>

#include <array>

#include "display/pieces.h"

namespace {

// Holds the expected screen geometry of one mode; the test computes the geometry for modes 12 and
// 3 in turn and compares the spacings, sizes and pixel tables with it.
struct GeometryCase {
  int mode;
  int fileSpacing;
  int rankSpacing;
  int halfSize;
  int textRows;
  int pictureOffset;
  std::array<int, 9> fileX;
  std::array<int, 10> rankY;
};

TEST(ScreenGeometryTest, TablesOfBothModes) {
  // The first point lies half a spacing in and the others follow by whole spacings: in mode 12
  // file 1 is at 56 / 2 = 28 and file 9 at 28 + 8 * 56 = 476.
  const GeometryCase cases[] = {
      {12,
       56,
       48,
       22,
       30,
       12,
       {28, 84, 140, 196, 252, 308, 364, 420, 476},
       {24, 72, 120, 168, 216, 264, 312, 360, 408, 456}},
      {3,
       64,
       34,
       15,
       25,
       7,
       {32, 96, 160, 224, 288, 352, 416, 480, 544},
       {17, 51, 85, 119, 153, 187, 221, 255, 289, 323}},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    // Cleared so that values left by the previous mode cannot pass for computed ones.
    ScreenGeometry = {};
    ComputeScreenGeometry(c.mode);
    FillPixelTables();
    EXPECT_EQ(ScreenGeometry.FileSpacing, c.fileSpacing);
    EXPECT_EQ(ScreenGeometry.RankSpacing, c.rankSpacing);
    EXPECT_EQ(ScreenGeometry.HalfSize, c.halfSize);
    EXPECT_EQ(ScreenGeometry.TextRows, c.textRows);
    EXPECT_EQ(PictureOffset(), c.pictureOffset);
    for (int file = 1; file <= 9; ++file) EXPECT_EQ(ScreenGeometry.FileX[file], c.fileX[file - 1]);
    for (int rank = 1; rank <= 10; ++rank) {
      EXPECT_EQ(ScreenGeometry.RankY[rank], c.rankY[rank - 1]);
    }
  }
}

}  // namespace

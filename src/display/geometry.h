// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where everything lies on the screen: the pixel layout of the board points
// for the video mode in use, computed once at start-up.

#include <array>

struct ScreenGeometryRecord {
  int FileSpacing = 0;          // pixels from one file to the next
  int RankSpacing = 0;          // pixels from one rank to the next
  int HalfSize = 0;             // half side of the square box around a board point
  int TextRows = 0;             // 30 in mode 12, 25 in mode 3
  std::array<int, 10> FileX{};  // [1..9]
  std::array<int, 11> RankY{};  // [1..10]
  bool operator==(const ScreenGeometryRecord&) const = default;
};
extern ScreenGeometryRecord ScreenGeometry;

// Computes the spacings, half size and text rows for `videoMode` (12 or 3).
void ComputeScreenGeometry(int videoMode);
// Fills FileX and RankY from the spacings.
void FillPixelTables();

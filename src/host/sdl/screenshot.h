// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Ctrl+F5's picture: the frame as the PC makes it, one pixel per pixel.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

struct ShotResult {
  bool written = false;
  std::string text;  // the file's name, or why none was written
};

// Writes the frame (palette indices row by row, width x height) as
// palace-rivers-N.png in `folder`, N the first number not yet taken.
ShotResult WriteScreenshot(const std::filesystem::path& folder, int width, int height,
                           const std::vector<uint8_t>& pixels,
                           const std::array<uint32_t, 16>& palette);

}  // namespace host

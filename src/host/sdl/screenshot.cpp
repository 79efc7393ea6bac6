// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/sdl/screenshot.h"

#include <system_error>

#include "host/png.h"

namespace host {
namespace {

// Past this many pictures in one folder the key gives up rather than search on.
constexpr int kMostShots = 9999;

}  // namespace

ShotResult WriteScreenshot(const std::filesystem::path& folder, int width, int height,
                           const std::vector<uint8_t>& pixels,
                           const std::array<uint32_t, 16>& palette) {
  for (int number = 1; number <= kMostShots; ++number) {
    const std::string name = "palace-rivers-" + std::to_string(number) + ".png";
    const std::filesystem::path path = folder / name;
    std::error_code error;
    if (std::filesystem::exists(path, error) || error) continue;
    if (!WritePng(path, width, height, IndexedToRgb(pixels, palette))) {
      return ShotResult{false, "cannot write " + path.string()};
    }
    return ShotResult{true, name};
  }
  return ShotResult{false, "no free picture name in " + folder.string()};
}

}  // namespace host

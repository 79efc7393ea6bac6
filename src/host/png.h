// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Pictures of the frame as PNG files, for both hosts.

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace host {

// Palette indices (the low four bits) as RGB bytes, three a pixel.
std::vector<uint8_t> IndexedToRgb(const std::vector<uint8_t>& pixels,
                                  const std::array<uint32_t, 16>& palette);

// Writes `rgb` (width x height, three bytes a pixel) as a PNG file at `path`.
// False when the file could not be written in full.
bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<uint8_t>& rgb);

}  // namespace host

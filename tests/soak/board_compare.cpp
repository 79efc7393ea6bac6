// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board_compare.h"

#include <stb/stb_image.h>

#include <memory>

#include "display/geometry.h"
#include "rules/board.h"

namespace soak {

namespace {

struct Picture {
  int width = 0, height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> rgb{nullptr, stbi_image_free};
};

Picture Load(const std::filesystem::path& file) {
  Picture picture;
  int channels = 0;
  picture.rgb.reset(stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 3));
  return picture;
}

// What stands on a square as the picture shows it: nothing, or the pixels of
// a piece's disc. The disc is taken well inside the cursor's outline and
// the piece's rim; an empty point shows only board and line colours, whose
// exact pixels depend on how the square was last redrawn, so they are not
// compared.
std::string SquareContents(const Picture& picture, int file, int rank) {
  constexpr int kRadius = 16;
  const int cx = ScreenGeometry.FileX[file], cy = ScreenGeometry.RankY[rank];
  std::string pixels;
  bool piece = false;
  for (int y = cy - kRadius; y <= cy + kRadius; ++y) {
    for (int x = cx - kRadius; x <= cx + kRadius; ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > kRadius * kRadius) continue;
      if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
      const unsigned char* rgb =
          picture.rgb.get() + (static_cast<std::size_t>(y) * picture.width + x) * 3;
      const bool board = (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0xAA) ||
                         (rgb[0] == 0xAA && rgb[1] == 0xAA && rgb[2] == 0xAA);
      piece = piece || !board;
      pixels.append(reinterpret_cast<const char*>(rgb), 3);
    }
  }
  return piece ? pixels : std::string();
}

}  // namespace

std::vector<std::string> DifferingSquares(const std::filesystem::path& one,
                                          const std::filesystem::path& other) {
  const Picture a = Load(one), b = Load(other);
  if (!a.rgb || !b.rgb || a.width != b.width || a.height != b.height) return {"unreadable"};
  ComputeScreenGeometry(12);
  FillPixelTables();
  std::vector<std::string> differing;
  for (int rank = 1; rank <= kRanks; ++rank) {
    for (int file = 1; file <= kFiles; ++file) {
      if (SquareContents(a, file, rank) != SquareContents(b, file, rank)) {
        differing.push_back(std::string(1, NumberToLetter(file)) + std::to_string(rank));
      }
    }
  }
  return differing;
}

}  // namespace soak

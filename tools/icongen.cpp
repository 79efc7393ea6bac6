// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// icongen PCE SIZE OUT: the program's icon from a piece picture: the piece's
// picture on a round piece of its side's colour, SIZE x SIZE pixels, the rest
// transparent. OUT ending in .png is a PNG (the desktop's icon); ending in .cpp
// it is the pixels as C++ data for the window (host/sdl/icon.h). A picture
// that cannot be read is refused with a message and status 2.

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kFailure = 2;
constexpr int kHeaderBytes = 4;
constexpr int kPlanes = 4;
constexpr int kSubsamples = 4;  // per pixel and direction, for smooth edges
// The picture's share of the icon's side, and the white rim's of the radius.
constexpr double kPictureShare = 0.74;
constexpr double kRimShare = 0.06;
constexpr uint32_t kWhite = 0xFFFFFF;

// The colours a piece picture uses, as the VGA shows them.
uint32_t ColourRgb(int colour) {
  switch (colour) {
    case 2:
      return 0x00AA00;
    case 4:
      return 0xAA0000;
    default:
      return kWhite;
  }
}

struct PiecePicture {
  int width = 0;
  int height = 0;
  std::vector<int> colours;  // row by row
  int fill = 0;              // the side's colour: that of the top-left pixel
};

int Word(const std::vector<uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8;
}

// Reads a put-image buffer: width and height as words, then each row as four
// bit planes (plane 0 first), leftmost pixel in the most significant bit.
bool ReadPicture(const std::string& path, PiecePicture& picture) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  if (bytes.size() < kHeaderBytes) return false;
  picture.width = Word(bytes, 0);
  picture.height = Word(bytes, 2);
  const int planeBytes = (picture.width + 7) / 8;
  const std::size_t needed =
      kHeaderBytes + static_cast<std::size_t>(kPlanes) * planeBytes * picture.height;
  if (picture.width < 1 || picture.height < 1 || bytes.size() < needed) return false;
  picture.colours.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
  for (int y = 0; y < picture.height; ++y) {
    for (int plane = 0; plane < kPlanes; ++plane) {
      const std::size_t row =
          kHeaderBytes + (static_cast<std::size_t>(y) * kPlanes + plane) * planeBytes;
      for (int x = 0; x < picture.width; ++x) {
        if (bytes[row + x / 8] & (0x80 >> (x % 8))) {
          picture.colours[static_cast<std::size_t>(y) * picture.width + x] |= 1 << plane;
        }
      }
    }
  }
  picture.fill = picture.colours[0];
  return true;
}

// The colour at point (u, v) of an icon of `size`, or nothing outside the piece.
bool ColourAt(const PiecePicture& picture, int size, double u, double v, uint32_t& rgb) {
  const double centre = size / 2.0;
  const double distance = std::hypot(u - centre, v - centre);
  if (distance > centre) return false;
  if (distance > centre * (1 - kRimShare)) {
    rgb = kWhite;
    return true;
  }
  const double scale = size * kPictureShare / std::max(picture.width, picture.height);
  const int x = static_cast<int>(std::floor((u - centre) / scale + picture.width / 2.0));
  const int y = static_cast<int>(std::floor((v - centre) / scale + picture.height / 2.0));
  int colour = picture.fill;
  if (x >= 0 && y >= 0 && x < picture.width && y < picture.height) {
    colour = picture.colours[static_cast<std::size_t>(y) * picture.width + x];
  }
  rgb = ColourRgb(colour);
  return true;
}

// The icon as 0xAARRGGBB, each pixel the average of its subsamples.
std::vector<uint32_t> DrawIcon(const PiecePicture& picture, int size) {
  std::vector<uint32_t> icon;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      std::array<int, 4> sum{};  // alpha, red, green, blue
      for (int sy = 0; sy < kSubsamples; ++sy) {
        for (int sx = 0; sx < kSubsamples; ++sx) {
          uint32_t rgb = 0;
          if (!ColourAt(picture, size, px + (sx + 0.5) / kSubsamples, py + (sy + 0.5) / kSubsamples,
                        rgb)) {
            continue;
          }
          sum[0] += 255;
          for (int channel = 1; channel < 4; ++channel) {
            sum[channel] += static_cast<int>(rgb >> (8 * (3 - channel)) & 0xFF);
          }
        }
      }
      const int covered = sum[0] / 255;
      uint32_t pixel = static_cast<uint32_t>(sum[0] / (kSubsamples * kSubsamples)) << 24;
      for (int channel = 1; channel < 4 && covered > 0; ++channel) {
        pixel |= static_cast<uint32_t>(sum[channel] / covered) << (8 * (3 - channel));
      }
      icon.push_back(pixel);
    }
  }
  return icon;
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& icon, int size) {
  std::vector<uint8_t> rgba;
  for (const uint32_t pixel : icon) {
    for (const int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<uint8_t>(pixel >> shift));
  }
  return stbi_write_png(path.c_str(), size, size, 4, rgba.data(), size * 4) != 0;
}

bool WriteCpp(const std::string& path, const std::vector<uint32_t>& icon, int size) {
  std::ofstream out(path);
  out << "// Made by tools/icongen.cpp.\n#include \"host/sdl/icon.h\"\n\nnamespace host {\n\n"
      << "const int kIconSizePx = " << size << ";\nconst uint32_t kIconArgb[] = {\n";
  for (std::size_t i = 0; i < icon.size(); ++i) {
    out << "0x" << std::hex << icon[i] << std::dec << "u," << (i % 8 == 7 ? "\n" : " ");
  }
  out << "};\n\n}  // namespace host\n";
  return static_cast<bool>(out.flush());
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: icongen PCE SIZE OUT.png|OUT.cpp\n";
    return kFailure;
  }
  PiecePicture picture;
  if (!ReadPicture(argv[1], picture)) {
    std::cerr << "icongen: " << argv[1] << " is no piece picture\n";
    return kFailure;
  }
  const int size = std::atoi(argv[2]);
  if (size < 16 || size > 1024) {
    std::cerr << "icongen: size " << argv[2] << " is not 16 to 1024\n";
    return kFailure;
  }
  const std::string out = argv[3];
  const std::vector<uint32_t> icon = DrawIcon(picture, size);
  const bool written =
      EndsWith(out, ".cpp") ? WriteCpp(out, icon, size) : WritePng(out, icon, size);
  if (!written) {
    std::cerr << "icongen: cannot write " << out << "\n";
    return kFailure;
  }
  return 0;
}

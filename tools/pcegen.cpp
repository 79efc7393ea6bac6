// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// pcegen MAP OUT: turns a piece picture's text pixel map into the 420-byte
// put-image buffer of a .PCE file.
//
// The map is a header line "# <name> <character> red|green" and then 26 rows
// of 26 characters: '#' a stroke pixel (colour 15), '.' a background pixel in
// the side's fill colour (4 for red, 2 for green). The top-left pixel must be
// background: the piece's fill starts there. A malformed map is refused with a
// message and status 2.

#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 26;
constexpr int kPlanes = 4;
constexpr int kPlaneBytes = 4;  // ceil(26 / 8)
constexpr int kStrokeColour = 15;
constexpr std::size_t kPictureBytes = 4 + kSide * kPlanes * kPlaneBytes;
static_assert(kPictureBytes == 420);

struct PixelMap {
  int backgroundColour = 0;
  std::vector<std::string> rows;
};

struct MapError {
  std::string message;
};

std::string StripCarriageReturn(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

int ParseHeader(const std::string& header) {
  std::istringstream words(header);
  std::string hash, name, character, side, extra;
  words >> hash >> name >> character >> side;
  if (hash != "#" || side.empty() || (words >> extra)) {
    throw MapError{"line 1: expected \"# <name> <character> red|green\""};
  }
  if (side == "red") return 4;
  if (side == "green") return 2;
  throw MapError{"line 1: side must be red or green, not \"" + side + "\""};
}

PixelMap ReadMap(std::istream& in) {
  PixelMap map;
  std::string line;
  if (!std::getline(in, line)) throw MapError{"the map is empty"};
  map.backgroundColour = ParseHeader(StripCarriageReturn(line));
  int lineNumber = 1;
  while (std::getline(in, line)) {
    ++lineNumber;
    line = StripCarriageReturn(line);
    if (line.empty() && static_cast<int>(map.rows.size()) == kSide) continue;
    if (static_cast<int>(map.rows.size()) == kSide) {
      throw MapError{"line " + std::to_string(lineNumber) + ": more than 26 rows"};
    }
    if (static_cast<int>(line.size()) != kSide) {
      throw MapError{"line " + std::to_string(lineNumber) + ": a row has " +
                     std::to_string(line.size()) + " characters, 26 are needed"};
    }
    for (std::size_t column = 0; column < line.size(); ++column) {
      if (line[column] != '#' && line[column] != '.') {
        throw MapError{"line " + std::to_string(lineNumber) + ", column " +
                       std::to_string(column + 1) + ": only '#' and '.' are allowed"};
      }
    }
    map.rows.push_back(line);
  }
  if (static_cast<int>(map.rows.size()) != kSide) {
    throw MapError{"the map has " + std::to_string(map.rows.size()) + " rows, 26 are needed"};
  }
  if (map.rows[0][0] != '.') {
    throw MapError{"the top-left pixel must be background ('.'): the fill starts there"};
  }
  return map;
}

// Width and height as little-endian words, then each row as four bit planes
// (plane 0 first), leftmost pixel in the most significant bit.
std::array<uint8_t, kPictureBytes> Encode(const PixelMap& map) {
  std::array<uint8_t, kPictureBytes> bytes{};
  bytes[0] = kSide;
  bytes[2] = kSide;
  std::size_t at = 4;
  for (const std::string& row : map.rows) {
    for (int plane = 0; plane < kPlanes; ++plane) {
      for (int x = 0; x < kSide; ++x) {
        const int colour = row[x] == '#' ? kStrokeColour : map.backgroundColour;
        if (colour >> plane & 1) bytes[at + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      at += kPlaneBytes;
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pcegen MAP.txt OUT.PCE\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "pcegen: cannot open " << argv[1] << "\n";
    return 2;
  }
  std::array<uint8_t, kPictureBytes> bytes{};
  try {
    bytes = Encode(ReadMap(in));
  } catch (const MapError& error) {
    std::cerr << "pcegen: " << argv[1] << ": " << error.message << "\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << "pcegen: cannot write " << argv[2] << "\n";
    return 2;
  }
  return 0;
}

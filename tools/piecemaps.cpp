// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// piecemaps [options] OUTDIR: renders the fourteen piece characters from a CJK
// font into the text pixel maps OUTDIR/<name>.txt that pcegen turns into .PCE
// files. Run by hand when the pictures are to be redrawn; the maps may then be
// touched up by hand.
//
//   --font PATH       the font (default: Noto Serif CJK Bold, a .ttc collection)
//   --face N          the face in the collection (default: the one named "TC",
//                     the traditional Chinese face)
//   --size PX         pixel size of the em (default 24)
//   --threshold T     coverage 0-255 from which a pixel is a stroke (default 100)
//   --embolden U      outline thickening in 1/64 pixel (default 0)

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 26;

struct Piece {
  const char* name;
  const char* utf8;
  char32_t codePoint;
  const char* side;
};

constexpr std::array<Piece, 14> kPieces = {{
    {"king1", "帥", U'帥', "red"},
    {"guard1", "仕", U'仕', "red"},
    {"eleph1", "相", U'相', "red"},
    {"horse1", "傌", U'傌', "red"},
    {"car1", "俥", U'俥', "red"},
    {"canon1", "炮", U'炮', "red"},
    {"pawn1", "兵", U'兵', "red"},
    {"king2", "將", U'將', "green"},
    {"guard2", "士", U'士', "green"},
    {"eleph2", "象", U'象', "green"},
    {"horse2", "馬", U'馬', "green"},
    {"car2", "車", U'車', "green"},
    {"canon2", "砲", U'砲', "green"},
    {"pawn2", "卒", U'卒', "green"},
}};

struct Options {
  std::string font = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc";
  long face = -1;
  int sizePx = 24;
  int threshold = 100;
  int embolden = 0;
  std::filesystem::path outFolder;
};

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "piecemaps: " << message << "\n";
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--font") {
      options.font = value();
    } else if (arg == "--face") {
      options.face = std::stol(value());
    } else if (arg == "--size") {
      options.sizePx = std::stoi(value());
    } else if (arg == "--threshold") {
      options.threshold = std::stoi(value());
    } else if (arg == "--embolden") {
      options.embolden = std::stoi(value());
    } else if (options.outFolder.empty() && arg[0] != '-') {
      options.outFolder = arg;
    } else {
      Fail("unknown argument " + arg);
    }
  }
  if (options.outFolder.empty()) Fail("usage: piecemaps [options] OUTDIR");
  return options;
}

// The face of the collection whose family name ends in " TC".
long FindTraditionalFace(FT_Library library, const std::string& font) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, font.c_str(), -1, &face) != 0) Fail("cannot open " + font);
  const long count = face->num_faces;
  FT_Done_Face(face);
  for (long index = 0; index < count; ++index) {
    if (FT_New_Face(library, font.c_str(), index, &face) != 0) continue;
    const std::string family = face->family_name ? face->family_name : "";
    FT_Done_Face(face);
    if (family.size() > 3 && family.ends_with(" TC")) return index;
  }
  Fail("no face named ... TC in " + font + "; give --face");
}

using Bitmap = std::vector<std::string>;  // rows of '#' and '.'

Bitmap RenderGlyph(FT_Face face, const Piece& piece, const Options& options) {
  if (FT_Load_Char(face, piece.codePoint, FT_LOAD_NO_BITMAP) != 0) {
    Fail(std::string("no glyph for ") + piece.utf8);
  }
  if (options.embolden != 0) FT_Outline_Embolden(&face->glyph->outline, options.embolden);
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) Fail("cannot render glyph");
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  const int width = static_cast<int>(bitmap.width);
  const int height = static_cast<int>(bitmap.rows);
  Bitmap ink(height, std::string(width, '.'));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (bitmap.buffer[y * bitmap.pitch + x] >= options.threshold) ink[y][x] = '#';
    }
  }
  return ink;
}

// The ink's bounding box centred in a 26 x 26 map; ink beyond the map is cut.
Bitmap Centre(const Bitmap& ink, const std::string& name) {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  for (int y = 0; y < static_cast<int>(ink.size()); ++y) {
    for (int x = 0; x < static_cast<int>(ink[y].size()); ++x) {
      if (ink[y][x] != '#') continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  Bitmap map(kSide, std::string(kSide, '.'));
  if (right < 0) return map;
  const int inkWidth = right - left + 1;
  const int inkHeight = bottom - top + 1;
  if (inkWidth > kSide - 2 || inkHeight > kSide - 2) {
    std::cerr << "piecemaps: " << name << " is " << inkWidth << " x " << inkHeight
              << ", cut to fit\n";
  }
  const int shiftX = (kSide - inkWidth) / 2 - left;
  const int shiftY = (kSide - inkHeight) / 2 - top;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const int mx = x + shiftX;
      const int my = y + shiftY;
      if (ink[y][x] == '#' && mx >= 0 && mx < kSide && my >= 0 && my < kSide) map[my][mx] = '#';
    }
  }
  return map;
}

void WriteMap(const std::filesystem::path& path, const Piece& piece, const Bitmap& map) {
  std::ofstream out(path);
  out << "# " << piece.name << " " << piece.utf8 << " " << piece.side << "\n";
  for (const std::string& row : map) out << row << "\n";
  if (!out) Fail("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) Fail("cannot start FreeType");
  const long faceIndex =
      options.face >= 0 ? options.face : FindTraditionalFace(library, options.font);
  FT_Face face = nullptr;
  if (FT_New_Face(library, options.font.c_str(), faceIndex, &face) != 0) {
    Fail("cannot open face " + std::to_string(faceIndex) + " of " + options.font);
  }
  std::cerr << "piecemaps: face " << faceIndex << ", " << face->family_name << " "
            << face->style_name << ", " << options.sizePx << " px\n";
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(options.sizePx));
  std::filesystem::create_directories(options.outFolder);
  for (const Piece& piece : kPieces) {
    WriteMap(options.outFolder / (std::string(piece.name) + ".txt"), piece,
             Centre(RenderGlyph(face, piece, options), piece.name));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}

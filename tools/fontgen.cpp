// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Build-time tool: converts two gzipped PC screen fonts (PSF1 or PSF2, with a
// Unicode table) into the code page 437 glyph tables of pc/font.h.
//
//   fontgen FONT8x16.psf.gz FONT8x14.psf.gz out.cpp

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/code_page_437.h"

namespace {

struct Font {
  int height = 0;
  std::vector<std::vector<uint8_t>> glyphs;  // one byte per pixel row, bit 7 leftmost
  std::map<char32_t, size_t> glyphOf;        // Unicode character to glyph index
};

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw std::runtime_error(path + ": " + what);
}

std::vector<uint8_t> ReadGzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) Fail(path, "cannot open");
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  int got = 0;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  const bool failed = got < 0;
  gzclose(file);
  if (failed) Fail(path, "not a readable gzip file");
  return bytes;
}

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Decodes one UTF-8 character of a PSF2 table; false on a malformed one.
bool DecodeUtf8(const std::vector<uint8_t>& bytes, size_t& pos, size_t end, char32_t& c) {
  const uint8_t lead = bytes[pos++];
  int extra = 0;
  if (lead < 0x80) {
    c = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    c = lead & 0x1F;
    extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    c = lead & 0x0F;
    extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    c = lead & 0x07;
    extra = 3;
  } else {
    return false;
  }
  for (int i = 0; i < extra; ++i) {
    if (pos >= end || (bytes[pos] & 0xC0) != 0x80) return false;
    c = (c << 6) | (bytes[pos++] & 0x3F);
  }
  return true;
}

void ReadGlyphs(const std::string& path, const std::vector<uint8_t>& bytes, size_t start,
                size_t count, int height, Font& font) {
  if (start + count * height > bytes.size()) Fail(path, "glyph data cut short");
  font.height = height;
  for (size_t i = 0; i < count; ++i) {
    const auto first = bytes.begin() + static_cast<ptrdiff_t>(start + i * height);
    font.glyphs.emplace_back(first, first + height);
  }
}

// PSF1: 2 magic bytes, mode (bit 0: 512 glyphs; bit 1 or 2: a Unicode table
// follows), glyph height; 8-pixel rows. The table gives each glyph 16-bit
// characters up to FFFFh; FFFEh starts combining sequences, which are skipped.
Font ParsePsf1(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4) Fail(path, "PSF1 header cut short");
  const uint8_t mode = bytes[2];
  const int height = bytes[3];
  const size_t count = (mode & 0x01) ? 512 : 256;
  Font font;
  ReadGlyphs(path, bytes, 4, count, height, font);
  if ((mode & 0x06) == 0) Fail(path, "the font has no Unicode table");
  size_t pos = 4 + count * height;
  for (size_t glyph = 0; glyph < count; ++glyph) {
    bool inSequence = false;
    while (true) {
      if (pos + 2 > bytes.size()) Fail(path, "Unicode table cut short");
      const char32_t c = bytes[pos] | bytes[pos + 1] << 8;
      pos += 2;
      if (c == 0xFFFF) break;
      if (c == 0xFFFE) inSequence = true;
      if (!inSequence) font.glyphOf.emplace(c, glyph);
    }
  }
  return font;
}

// PSF2: a 32-byte little-endian header (magic, version, header size, flags,
// glyph count, bytes per glyph, height, width); the table gives each glyph
// UTF-8 characters up to FFh; FEh starts combining sequences.
Font ParsePsf2(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 32) Fail(path, "PSF2 header cut short");
  const uint32_t headerSize = Le32(bytes, 8);
  const uint32_t flags = Le32(bytes, 12);
  const uint32_t count = Le32(bytes, 16);
  const uint32_t glyphBytes = Le32(bytes, 20);
  const uint32_t height = Le32(bytes, 24);
  const uint32_t width = Le32(bytes, 28);
  if (width != 8) Fail(path, "glyphs are " + std::to_string(width) + " pixels wide, not 8");
  if (glyphBytes != height || count > 65536) Fail(path, "inconsistent PSF2 header");
  Font font;
  ReadGlyphs(path, bytes, headerSize, count, static_cast<int>(height), font);
  if ((flags & 1) == 0) Fail(path, "the font has no Unicode table");
  size_t pos = headerSize + static_cast<size_t>(count) * glyphBytes;
  for (size_t glyph = 0; glyph < count; ++glyph) {
    bool inSequence = false;
    while (true) {
      if (pos >= bytes.size()) Fail(path, "Unicode table cut short");
      const uint8_t b = bytes[pos];
      if (b == 0xFF) {
        ++pos;
        break;
      }
      if (b == 0xFE) {
        inSequence = true;
        ++pos;
        continue;
      }
      char32_t c = 0;
      if (!DecodeUtf8(bytes, pos, bytes.size(), c)) Fail(path, "malformed Unicode table");
      if (!inSequence) font.glyphOf.emplace(c, glyph);
    }
  }
  return font;
}

Font LoadFont(const std::string& path, int height) {
  const std::vector<uint8_t> bytes = ReadGzip(path);
  Font font;
  if (bytes.size() >= 2 && bytes[0] == 0x36 && bytes[1] == 0x04) {
    font = ParsePsf1(path, bytes);
  } else if (bytes.size() >= 4 && Le32(bytes, 0) == 0x864AB572) {
    font = ParsePsf2(path, bytes);
  } else {
    Fail(path, "not a PSF font");
  }
  if (font.height != height) {
    Fail(path,
         "glyphs are " + std::to_string(font.height) + " rows high, not " + std::to_string(height));
  }
  return font;
}

// Characters that stand in for a code page 437 character a font lacks: the
// pointers of 10h and 11h are often drawn only as the triangles U+25B6/U+25C0.
const std::multimap<char32_t, char32_t> kAlternatives = {
    {0x25BA, 0x25B6}, {0x25BA, 0x25B8}, {0x25C4, 0x25C0}, {0x25C4, 0x25C2},
    {0x00DF, 0x03B2}, {0x00B5, 0x03BC}, {0x2219, 0x00B7}, {0x00A0, 0x0020}};

const std::vector<uint8_t>* FindGlyph(const Font& font, char32_t c) {
  if (const auto it = font.glyphOf.find(c); it != font.glyphOf.end()) {
    return &font.glyphs[it->second];
  }
  const auto [first, last] = kAlternatives.equal_range(c);
  for (auto alt = first; alt != last; ++alt) {
    if (const auto it = font.glyphOf.find(alt->second); it != font.glyphOf.end()) {
      return &font.glyphs[it->second];
    }
  }
  return nullptr;
}

// A glyph of another height stretched or squeezed row by row (nearest row).
std::vector<uint8_t> Resampled(const std::vector<uint8_t>& glyph, int height) {
  std::vector<uint8_t> rows(height);
  const int from = static_cast<int>(glyph.size());
  for (int row = 0; row < height; ++row) rows[row] = glyph[row * from / height];
  return rows;
}

// The glyph of each code page 437 code. Code 0 is blank, as on the PC. A code
// whose character `font` lacks is taken from `other` (the console font of the
// other height) resampled, and failing that drawn as the font's U+FFFD or a
// box; the tool warns about those.
std::vector<std::vector<uint8_t>> CodePageGlyphs(const std::string& path, const Font& font,
                                                 const Font& other) {
  std::vector<uint8_t> replacement(font.height, 0);
  if (const auto* glyph = FindGlyph(font, 0xFFFD)) {
    replacement = *glyph;
  } else {
    for (int row = 2; row < font.height - 2; ++row) replacement[row] = 0x7E;
  }
  std::vector<std::vector<uint8_t>> table;
  std::string missing;
  for (int code = 0; code < 256; ++code) {
    if (code == 0) {
      table.emplace_back(font.height, 0);
    } else if (const auto* own = FindGlyph(font, pc::kCodePage437[code])) {
      table.push_back(*own);
    } else if (const auto* borrowed = FindGlyph(other, pc::kCodePage437[code])) {
      table.push_back(Resampled(*borrowed, font.height));
    } else {
      table.push_back(replacement);
      char hex[8];
      std::snprintf(hex, sizeof hex, " %02Xh", code);
      missing += hex;
    }
  }
  if (!missing.empty()) {
    std::cerr << "fontgen: warning: " << path
              << " lacks these code page 437 codes, drawn as a replacement:" << missing << '\n';
  }
  return table;
}

void WriteTable(std::ostream& out, const char* name,
                const std::vector<std::vector<uint8_t>>& table) {
  const size_t height = table[0].size();
  out << "const uint8_t " << name << "[256][" << height << "] = {\n";
  for (size_t code = 0; code < table.size(); ++code) {
    out << "    {";
    for (size_t row = 0; row < height; ++row) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", table[code][row]);
      out << (row ? ", " : "") << hex;
    }
    char comment[16];
    std::snprintf(comment, sizeof comment, "  // %02Xh", static_cast<unsigned>(code & 0xFF));
    out << "}," << comment << '\n';
  }
  out << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: fontgen FONT8x16.psf.gz FONT8x14.psf.gz out.cpp\n";
    return 2;
  }
  try {
    const Font font16 = LoadFont(argv[1], 16);
    const Font font14 = LoadFont(argv[2], 14);
    std::ostringstream text;
    text << "// Generated by tools/fontgen from " << argv[1] << " and " << argv[2]
         << "; do not edit.\n\n#include \"pc/font.h\"\n\nnamespace pc {\n\n";
    WriteTable(text, "kGlyphs8x16", CodePageGlyphs(argv[1], font16, font14));
    text << '\n';
    WriteTable(text, "kGlyphs8x14", CodePageGlyphs(argv[2], font14, font16));
    text << "\n}  // namespace pc\n";
    std::ofstream out(argv[3], std::ios::binary);
    out << text.str();
    out.close();
    if (!out) throw std::runtime_error(std::string(argv[3]) + ": cannot write");
  } catch (const std::exception& error) {
    std::cerr << "fontgen: " << error.what() << '\n';
    return 1;
  }
  return 0;
}

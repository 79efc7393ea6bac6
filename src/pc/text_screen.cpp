// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The text grid: BASIC's PRINT and LOCATE over the glyphs of the display.

#include "pc/text_screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "pc/font.h"
#include "pc/platform_error.h"
#include "pc/video.h"

namespace pc {

namespace {

constexpr int kColumns = 80;
constexpr char kBlank = ' ';

// Sets `count` cells from `first` on to `cell` by copies that double: an
// element loop costs a checked store a cell under AddressSanitizer, and a
// cleared screen sets them all.
template <typename Cell>
void FillCells(Cell* first, std::size_t count, const Cell& cell) {
  if (count == 0) return;
  first[0] = cell;
  for (std::size_t done = 1; done < count;) {
    const std::size_t step = std::min(done, count - done);
    std::memcpy(first + done, first, step * sizeof(Cell));
    done += step;
  }
}

// BASIC's default text colour: white in mode 12, lit in mode 3, light grey
// in text mode.
int TextForeground(int mode) {
  switch (mode) {
    case 12:
      return 15;
    case 3:
      return 1;
    default:
      return 7;
  }
}

const uint8_t* GlyphRows(int mode, uint8_t code) {
  return mode == 3 ? kGlyphs8x14[code] : kGlyphs8x16[code];
}

std::vector<std::string> BlankPage(int rows) {
  return std::vector<std::string>(rows, std::string(kColumns, kBlank));
}

}  // namespace

TextScreen::TextScreen(Video& video) : video_(video) {
  Reset();
  video_.SetGraphicsObserver(this);
}

TextScreen::~TextScreen() {
  video_.SetGraphicsObserver(nullptr);
}

// Every cell the area reaches into: a cell is known only while none of its
// pixels has been drawn by anything but this screen.
void TextScreen::GraphicsDrawn(const PixelRect& area) {
  const int lastRow = std::min((area.bottom - 1) / cellHeight_ + 1, rows_);
  const int lastColumn = std::min((area.right - 1) / cellWidth_ + 1, kColumns);
  const int firstColumn = area.left / cellWidth_ + 1;
  if (lastColumn < firstColumn) return;
  // A row's cells in one fill: a page copied onto the screen forgets them all.
  for (int row = area.top / cellHeight_ + 1; row <= lastRow; ++row) {
    FillCells(&CellAt(row, firstColumn), lastColumn - firstColumn + 1, CellGlyph{});
  }
}

void TextScreen::DrawAtCursor(uint8_t code) {
  const int mode = video_.mode();
  const auto foreground = static_cast<uint8_t>(TextForeground(mode));
  CellGlyph& cell = CellAt(row_, column_);
  if (cell.known && cell.code == code && cell.foreground == foreground) return;
  video_.DrawGlyph((column_ - 1) * cellWidth_, (row_ - 1) * cellHeight_, GlyphRows(mode, code),
                   cellHeight_, cellWidth_, code, foreground, 0);
  cell = CellGlyph{true, code, foreground};
}

void TextScreen::Reset() {
  switch (video_.mode()) {
    case 12:
      rows_ = 30;
      cellWidth_ = 8;
      cellHeight_ = 16;
      break;
    case 3:
      rows_ = 25;
      cellWidth_ = 9;
      cellHeight_ = 14;
      break;
    default:
      rows_ = 25;
      cellWidth_ = 9;
      cellHeight_ = 16;
      break;
  }
  shadow_.assign(video_.pageCount(), BlankPage(rows_));
  ForgetCells();
  row_ = 1;
  column_ = 1;
  pendingWrap_ = false;
}

void TextScreen::Locate(int row, int column) {
  if (row < 1 || row > rows_ || column < 1 || column > kColumns) {
    throw PlatformError(kIllegalFunctionCall, "LOCATE " + std::to_string(row) + ", " +
                                                  std::to_string(column) + ": off the text grid");
  }
  row_ = row;
  column_ = column;
  pendingWrap_ = false;
}

void TextScreen::Print(std::string_view text, bool lineEnd) {
  std::size_t next = 0;
  while (next < text.size()) {
    const auto code = static_cast<uint8_t>(text[next]);
    if (code == 13) {
      NewLine();
      ++next;
    } else if (code == 7) {
      ++next;
    } else {
      if (pendingWrap_) NewLine();
      // The characters up to a control code or the row's end, in one go.
      const std::size_t room = static_cast<std::size_t>(kColumns - column_ + 1);
      std::size_t end = next + 1;
      while (end < text.size() && end - next < room && text[end] != 13 && text[end] != 7) ++end;
      PutRun(text.substr(next, end - next));
      next = end;
    }
  }
  if (lineEnd) NewLine();
}

void TextScreen::Clear() {
  shadow_[0] = BlankPage(rows_);
  // The screen was just cleared, which is every cell showing a blank in the
  // text's colour: a blank printed over one is not drawn again.
  FillCells(cells_.data(), cells_.size(),
            CellGlyph{true, kBlank, static_cast<uint8_t>(TextForeground(video_.mode()))});
  row_ = 1;
  column_ = 1;
  pendingWrap_ = false;
}

void TextScreen::EraseBack() {
  if (pendingWrap_) {
    // The cursor stands just past column 80: back one cell is column 80.
    pendingWrap_ = false;
  } else if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    // A typed line that wrapped: back to the end of the row above.
    --row_;
    column_ = kColumns;
  } else {
    return;
  }
  DrawAtCursor(kBlank);
  shadow_[0][row_ - 1][column_ - 1] = kBlank;
}

// The shadow holds what was written; graphics drawn since (a menu strip put
// back, a piece over a letter) may have changed what a cell shows. So each
// cell is checked against its pixels: a cell of other colours than the text's
// (graphics) reads as a blank, and a text-coloured cell that no longer shows
// its character is read from the pixels when they show another one.
std::string TextScreen::RowText(int row, int page) const {
  return CellsText(row, 1, kColumns, page);
}

std::string TextScreen::CellsText(int row, int column, int count, int page) const {
  if (page < 0 || page >= static_cast<int>(shadow_.size()) || row < 1 || row > rows_) {
    throw PlatformError(kIllegalFunctionCall,
                        "no text row " + std::to_string(row) + " on page " + std::to_string(page));
  }
  if (column < 1 || count < 0 || count > kColumns - column + 1) {
    throw PlatformError(
        kIllegalFunctionCall,
        "no " + std::to_string(count) + " text cells from column " + std::to_string(column));
  }
  std::string text = shadow_[page][row - 1].substr(column - 1, count);
  for (int i = 0; i < count; ++i) {
    const uint8_t written = static_cast<uint8_t>(text[i]);
    if (CellShows(page, row, column + i, written)) continue;
    if (!CellInTextColours(page, row, column + i)) {
      text[i] = kBlank;
    } else if (const std::optional<char> shown = CellCharacter(page, row, column + i)) {
      text[i] = *shown;
    }
  }
  return text;
}

namespace {

// A glyph row's eight bits as eight bytes of 0 or 1, the leftmost pixel first.
constexpr std::array<std::array<uint8_t, 8>, 256> kRowBytes = [] {
  std::array<std::array<uint8_t, 8>, 256> rows{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int x = 0; x < 8; ++x) rows[bits][x] = (bits >> (7 - x)) & 1;
  }
  return rows;
}();

uint64_t Load8(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

// Eight pixels of a row at a time: every text write asks this of each cell,
// and a pixel-by-pixel compare cost as much as drawing the glyph.
bool TextScreen::CellShows(int page, int row, int column, uint8_t code) const {
  const std::vector<uint8_t>& pixels = video_.pixels(page);
  const uint8_t* glyph = GlyphRows(video_.mode(), code);
  const auto lit = static_cast<uint8_t>(video_.mode() == 3 ? 1 : TextForeground(video_.mode()));
  const bool extendsRight = code >= 0xC0 && code <= 0xDF;
  const int left = (column - 1) * cellWidth_;
  const int top = (row - 1) * cellHeight_;
  for (int y = 0; y < cellHeight_ && top + y < video_.height(); ++y) {
    const uint8_t* pixel =
        pixels.data() + static_cast<std::size_t>(top + y) * video_.width() + left;
    // Each byte 0 or 1 times `lit`: no byte carries into the next.
    if (Load8(pixel) != Load8(kRowBytes[glyph[y]].data()) * lit) return false;
    if (cellWidth_ > 8) {
      const bool on = extendsRight && (glyph[y] & 0x01) != 0;
      if (pixel[8] != (on ? lit : 0)) return false;
    }
  }
  return true;
}

bool TextScreen::CellInTextColours(int page, int row, int column) const {
  const std::vector<uint8_t>& pixels = video_.pixels(page);
  const int lit = video_.mode() == 3 ? 1 : TextForeground(video_.mode());
  const int left = (column - 1) * cellWidth_;
  const int top = (row - 1) * cellHeight_;
  for (int y = 0; y < cellHeight_ && top + y < video_.height(); ++y) {
    for (int x = 0; x < cellWidth_; ++x) {
      const uint8_t pixel = pixels[static_cast<std::size_t>(top + y) * video_.width() + left + x];
      if (pixel != lit && pixel != 0) return false;
    }
  }
  return true;
}

// The shades and blocks (B0h-B2h, DBh-DFh) are not looked for: a lit area of
// graphics would read as them, in the Hercules mode above all, where every
// colour is lit.
std::optional<char> TextScreen::CellCharacter(int page, int row, int column) const {
  const auto isBlock = [](int code) {
    return (code >= 0xB0 && code <= 0xB2) || (code >= 0xDB && code <= 0xDF);
  };
  for (int code = 32; code < 256; ++code) {
    if (isBlock(code)) continue;
    if (CellShows(page, row, column, static_cast<uint8_t>(code))) return static_cast<char>(code);
  }
  for (int code = 1; code < 32; ++code) {
    if (CellShows(page, row, column, static_cast<uint8_t>(code))) return static_cast<char>(code);
  }
  return std::nullopt;
}

int TextScreen::KnownCellCount() const {
  return static_cast<int>(std::count_if(cells_.begin(), cells_.end(),
                                        [](const CellGlyph& cell) { return cell.known; }));
}

bool TextScreen::KnownCellsShowTheirGlyphs() const {
  const auto foreground = static_cast<uint8_t>(TextForeground(video_.mode()));
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const CellGlyph& cell = cells_[static_cast<size_t>(row - 1) * kColumns + column - 1];
      if (!cell.known) continue;
      if (cell.foreground != foreground || !CellShows(0, row, column, cell.code)) return false;
    }
  }
  return true;
}

void TextScreen::CopyPage(int from, int to) {
  const int pages = static_cast<int>(shadow_.size());
  if (from < 0 || to < 0 || from >= pages || to >= pages) {
    throw PlatformError(kIllegalFunctionCall, "PCOPY " + std::to_string(from) + ", " +
                                                  std::to_string(to) +
                                                  ": no such page in this mode");
  }
  shadow_[to] = shadow_[from];
}

// Draws one character at the cursor. A character written in column 80 leaves
// the cursor pending there: the wrap happens only when more text follows, so
// that a line end right after it advances one row, not two.
// Each cell of the run as DrawAtCursor draws one, through pointers to the
// row's cells and text: a line of blanks over blanks (the message area
// cleared again) costs a comparison a character.
void TextScreen::PutRun(std::string_view run) {
  const int mode = video_.mode();
  const auto foreground = static_cast<uint8_t>(TextForeground(mode));
  CellGlyph* cells = &CellAt(row_, column_);
  char* text = shadow_[0][row_ - 1].data() + (column_ - 1);
  for (std::size_t i = 0; i < run.size(); ++i) {
    const auto code = static_cast<uint8_t>(run[i]);
    CellGlyph& cell = cells[i];
    if (!cell.known || cell.code != code || cell.foreground != foreground) {
      video_.DrawGlyph((column_ - 1 + static_cast<int>(i)) * cellWidth_, (row_ - 1) * cellHeight_,
                       GlyphRows(mode, code), cellHeight_, cellWidth_, code, foreground, 0);
      cell = CellGlyph{true, code, foreground};
    }
    text[i] = run[i];
  }
  column_ += static_cast<int>(run.size());
  if (column_ > kColumns) {
    // The cursor stands just past column 80 until the next character.
    column_ = kColumns;
    pendingWrap_ = true;
  }
}

// Column 1 of the next row; on the bottom row the whole grid scrolls up one
// text row instead.
void TextScreen::NewLine() {
  pendingWrap_ = false;
  column_ = 1;
  if (row_ < rows_) {
    ++row_;
    return;
  }
  video_.ScrollUp(0, rows_ * cellHeight_ - 1, cellHeight_);
  auto& page = shadow_[0];
  page.erase(page.begin());
  page.emplace_back(kColumns, kBlank);
  // The cells move up with their pixels. A row that came from one the screen
  // cuts off (the last row in mode 3) shows only part of its glyphs, and the
  // freed bottom row shows blank pixels, not glyphs this screen drew.
  std::move(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  for (int row = rows_ - 1; row <= rows_; ++row) {
    if (row == rows_ || row * cellHeight_ + cellHeight_ > video_.height()) {
      std::fill_n(cells_.begin() + static_cast<ptrdiff_t>(row - 1) * kColumns, kColumns,
                  CellGlyph{});
    }
  }
}

}  // namespace pc

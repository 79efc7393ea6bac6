// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The text grid over the display: 80 x 30 cells of 8 x 16 pixels in mode 12,
// 80 x 25 of 9 x 14 in mode 3, 80 x 25 of 9 x 16 in mode 0. Characters are
// code page 437 bytes, drawn opaque (foreground on colour 0). A shadow grid of
// the characters written, one per page, lets tests read the screen as text.
// Writing a character that its cell already shows, in the same colours and
// untouched by graphics since, draws nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/video.h"

namespace pc {

class TextScreen : private GraphicsObserver {
 public:
  // Watches `video`'s graphics for its lifetime.
  explicit TextScreen(Video& video);
  ~TextScreen();
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;

  // After a mode switch: the mode's grid, blank, cursor at row 1, column 1.
  void Reset();
  int rows() const { return rows_; }
  int columns() const { return 80; }
  int cellWidth() const { return cellWidth_; }
  int cellHeight() const { return cellHeight_; }

  // LOCATE: rows and columns from 1; throws PlatformError 5 off the grid.
  void Locate(int row, int column);
  int row() const { return row_; }
  int column() const { return column_; }

  // PRINT at the cursor: each byte drawn and the cursor moved on; after
  // column 80 the next character wraps to the next row; a line advance on the
  // bottom row scrolls the screen up one text row. With `lineEnd` the cursor
  // then goes to column 1 of the next row (one advance only, also right after
  // a character in column 80). Code 13 in the text is a line end, 7 is ignored.
  void Print(std::string_view text, bool lineEnd);
  // The shadow and the cursor after CLS (the pixels are the video's job).
  void Clear();
  // For line input echo: moves the cursor back one cell (from column 1 to
  // column 80 of the row above; not past row 1, column 1) and blanks that cell.
  void EraseBack();

  // The 80 code page 437 bytes a row of `page` shows: what was written there,
  // read back from the pixels where graphics have changed a cell since; a
  // cell of graphics reads as a blank.
  std::string RowText(int row, int page = 0) const;
  // The same of `count` cells of the row from `column` on.
  std::string CellsText(int row, int column, int count, int page = 0) const;
  // PCOPY's text half.
  void CopyPage(int from, int to);

  // The cells of page 0 taken to show the glyph drawn there last (those a
  // write of the same character skips), and whether each of them does show
  // it: the check that skipping such writes changes no pixel.
  int KnownCellCount() const;
  bool KnownCellsShowTheirGlyphs() const;

 private:
  // What a cell of page 0 shows as far as this screen knows: the glyph it
  // drew there last, unless graphics have touched the cell since (or the
  // mode changed, or the screen was cleared or scrolled into it).
  struct CellGlyph {
    bool known = false;
    uint8_t code = 0;
    uint8_t foreground = 0;
  };

  void GraphicsDrawn(const PixelRect& area) override;
  // Draws `code` in the cell at the cursor unless the cell already shows it.
  void DrawAtCursor(uint8_t code);
  CellGlyph& CellAt(int row, int column) {
    return cells_[static_cast<size_t>(row - 1) * 80 + column - 1];
  }
  void ForgetCells() { cells_.assign(static_cast<size_t>(rows_) * 80, CellGlyph{}); }
  // Characters other than 13 and 7 that fit on the cursor's row from the
  // cursor on, the cursor after them (just past the row's end when they fill it).
  void PutRun(std::string_view run);
  // Whether the cell's pixels on `page` are exactly the glyph of `code`.
  bool CellShows(int page, int row, int column, uint8_t code) const;
  // Whether every pixel of the cell is of the text's colour or black.
  bool CellInTextColours(int page, int row, int column) const;
  // The character whose glyph the cell shows, if any.
  std::optional<char> CellCharacter(int page, int row, int column) const;
  void NewLine();
  Video& video_;
  int rows_ = 25;
  int cellWidth_ = 9;
  int cellHeight_ = 16;
  int row_ = 1;
  int column_ = 1;
  bool pendingWrap_ = false;
  std::vector<std::vector<std::string>> shadow_;  // [page][row - 1] of 80 bytes
  std::vector<CellGlyph> cells_;                  // page 0, row by row
};

}  // namespace pc

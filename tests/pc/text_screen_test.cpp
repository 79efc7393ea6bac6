// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The text grid over the display, and code page 437.

#include "pc/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/code_page_437.h"
#include "pc/font.h"
#include "pc/platform_error.h"
#include "pc/video.h"
#include "support/platform_errors.h"

namespace {

// A display in one mode with its text grid.
struct Screen {
  explicit Screen(int mode) : video(true, true), text(video) {
    video.SetMode(mode);
    text.Reset();
  }
  pc::Video video;
  pc::TextScreen text;
};

// True when the cell at (row, column) shows `glyph` in `foreground` on 0.
bool CellShows(const Screen& screen, int row, int column, const uint8_t* glyph, int foreground) {
  const int x0 = (column - 1) * screen.text.cellWidth();
  const int y0 = (row - 1) * screen.text.cellHeight();
  for (int y = 0; y < screen.text.cellHeight(); ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool lit = (glyph[y] & (0x80 >> x)) != 0;
      if (screen.video.Point(x0 + x, y0 + y) != (lit ? foreground : 0)) return false;
    }
  }
  return true;
}

std::string Padded(const std::string& text) {
  return text + std::string(80 - text.size(), ' ');
}

TEST(TextGrid, FollowsTheMode) {
  struct Case {
    int mode, rows, cellWidth, cellHeight;
  };
  for (const Case& c : {Case{12, 30, 8, 16}, Case{3, 25, 9, 14}, Case{0, 25, 9, 16}}) {
    Screen screen(c.mode);
    EXPECT_EQ(screen.text.rows(), c.rows);
    EXPECT_EQ(screen.text.columns(), 80);
    EXPECT_EQ(screen.text.cellWidth(), c.cellWidth);
    EXPECT_EQ(screen.text.cellHeight(), c.cellHeight);
    EXPECT_EQ(screen.text.row(), 1);
    EXPECT_EQ(screen.text.column(), 1);
  }
}

TEST(TextPrint, WritesAtRowAndColumnInTheModeColour) {
  struct Case {
    int mode, foreground;
    const uint8_t* glyphA;
  };
  for (const Case& c :
       {Case{12, 15, pc::kGlyphs8x16[uint8_t{'A'}]}, Case{3, 1, pc::kGlyphs8x14[uint8_t{'A'}]},
        Case{0, 7, pc::kGlyphs8x16[uint8_t{'A'}]}}) {
    SCOPED_TRACE(c.mode);
    Screen screen(c.mode);
    screen.text.Locate(3, 10);
    screen.text.Print("AB", false);
    EXPECT_EQ(screen.text.RowText(3).substr(8, 4), " AB ");
    EXPECT_EQ(screen.text.row(), 3);
    EXPECT_EQ(screen.text.column(), 12);
    EXPECT_TRUE(CellShows(screen, 3, 10, c.glyphA, c.foreground));
    screen.text.Print("C", true);
    EXPECT_EQ(screen.text.row(), 4);
    EXPECT_EQ(screen.text.column(), 1);
  }
}

TEST(TextPrint, IsOpaque) {
  Screen screen(12);
  screen.video.FilledBox(0, 0, 639, 479, 4);
  screen.text.Print(" ", false);
  EXPECT_TRUE(CellShows(screen, 1, 1, pc::kGlyphs8x16[uint8_t{' '}], 15));
  EXPECT_EQ(screen.video.Point(8, 0), 4);
}

TEST(TextPrint, WrapsAfterColumn80) {
  Screen screen(12);
  screen.text.Locate(1, 79);
  screen.text.Print("XYZ", false);
  EXPECT_EQ(screen.text.RowText(1).substr(78), "XY");
  EXPECT_EQ(screen.text.RowText(2), Padded("Z"));
  EXPECT_EQ(screen.text.row(), 2);
  EXPECT_EQ(screen.text.column(), 2);
}

TEST(TextPrint, LineEndAfterExactly80CharactersAdvancesOnce) {
  const std::string full(80, '#');
  for (const bool separateLineEnd : {false, true}) {
    Screen screen(12);
    screen.text.Locate(5, 1);
    if (separateLineEnd) {
      screen.text.Print(full, false);
      EXPECT_EQ(screen.text.row(), 5);  // pending until more text follows
      screen.text.Print("", true);
    } else {
      screen.text.Print(full, true);
    }
    EXPECT_EQ(screen.text.row(), 6);
    EXPECT_EQ(screen.text.column(), 1);
    screen.text.Print("next", false);
    EXPECT_EQ(screen.text.RowText(6), Padded("next"));
  }
}

TEST(TextPrint, CarriageReturnIsALineEndAndBellIsIgnored) {
  Screen screen(12);
  screen.text.Print("A\rB\aC", false);
  EXPECT_EQ(screen.text.RowText(1), Padded("A"));
  EXPECT_EQ(screen.text.RowText(2), Padded("BC"));
}

TEST(TextPrint, ScrollsAtTheBottomRow) {
  Screen screen(12);
  screen.text.Print("top", true);
  screen.text.Locate(30, 1);
  screen.text.Print("bottom", true);
  EXPECT_EQ(screen.text.row(), 30);
  EXPECT_EQ(screen.text.column(), 1);
  EXPECT_EQ(screen.text.RowText(29), Padded("bottom"));
  EXPECT_EQ(screen.text.RowText(30), Padded(""));
  EXPECT_EQ(screen.text.RowText(1), Padded(""));
  EXPECT_TRUE(CellShows(screen, 29, 1, pc::kGlyphs8x16[uint8_t{'b'}], 15));
  for (int x = 0; x < 640; ++x) ASSERT_EQ(screen.video.Point(x, 470), 0);
}

TEST(TextPrint, WrapOnTheBottomRowScrolls) {
  Screen screen(3);
  screen.text.Locate(25, 80);
  screen.text.Print("\xDB", false);
  EXPECT_EQ(screen.text.RowText(24), Padded(""));
  screen.text.Print("\xDB", false);
  EXPECT_EQ(screen.text.RowText(24).substr(79), "\xDB");
  EXPECT_EQ(screen.text.RowText(25), Padded("\xDB"));
  // Row 25 shows only 12 of its 14 pixel rows (336 to 347); scrolled up to
  // row 24 its block covers 322 to 333, and the two rows lost at the bottom
  // edge stay blank.
  EXPECT_EQ(screen.video.Point(79 * 9, 322), 1);
  EXPECT_EQ(screen.video.Point(79 * 9, 333), 1);
  EXPECT_EQ(screen.video.Point(79 * 9, 334), 0);
  EXPECT_EQ(screen.video.Point(79 * 9, 336), 0);
  EXPECT_EQ(screen.video.Point(0, 347), 1);
}

TEST(TextPrint, BoxDrawingSpansTheNineWideHerculesCell) {
  Screen screen(3);
  screen.text.Print("\xC4\xC4-", false);
  int fullRows = 0;
  for (int y = 0; y < 14; ++y) {
    bool full = true;
    for (int x = 0; x < 18; ++x) full = full && screen.video.Point(x, y) == 1;
    fullRows += full;
    EXPECT_EQ(screen.video.Point(18 + 8, y), 0);  // '-' leaves its ninth column blank
  }
  EXPECT_GE(fullRows, 1);
}

TEST(TextLocate, RefusesCellsOffTheGrid) {
  Screen vga(12);
  Screen hercules(3);
  EXPECT_EQ(ErrorNumberOf([&] { vga.text.Locate(30, 80); }), 0);
  EXPECT_EQ(ErrorNumberOf([&] { vga.text.Locate(31, 1); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { hercules.text.Locate(26, 1); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { vga.text.Locate(1, 81); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { vga.text.Locate(0, 1); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { vga.text.Locate(1, 0); }), 5);
}

TEST(TextEdit, EraseBackBlanksThePreviousCell) {
  Screen screen(12);
  screen.text.Print("AB", false);
  screen.text.EraseBack();
  EXPECT_EQ(screen.text.RowText(1), Padded("A"));
  EXPECT_EQ(screen.text.column(), 2);
  EXPECT_TRUE(CellShows(screen, 1, 2, pc::kGlyphs8x16[uint8_t{' '}], 15));
  screen.text.EraseBack();
  screen.text.EraseBack();  // not past column 1
  EXPECT_EQ(screen.text.column(), 1);
  EXPECT_EQ(screen.text.RowText(1), Padded(""));

  screen.text.Locate(2, 1);
  screen.text.Print(std::string(80, 'x'), false);
  screen.text.EraseBack();  // from just past column 80
  EXPECT_EQ(screen.text.RowText(2), std::string(79, 'x') + " ");
  EXPECT_EQ(screen.text.row(), 2);
  EXPECT_EQ(screen.text.column(), 80);

  // A line that wrapped onto row 4 is erased back across the row break.
  screen.text.Locate(3, 80);
  screen.text.Print("yz", false);
  screen.text.EraseBack();
  screen.text.EraseBack();
  EXPECT_EQ(screen.text.RowText(4), Padded(""));
  EXPECT_EQ(screen.text.RowText(3), Padded(""));
  EXPECT_EQ(screen.text.row(), 3);
  EXPECT_EQ(screen.text.column(), 80);
}

TEST(TextEdit, ClearBlanksTheShadowAndHomesTheCursor) {
  Screen screen(12);
  screen.text.Locate(10, 10);
  screen.text.Print("text", false);
  screen.video.Clear();
  screen.text.Clear();
  EXPECT_EQ(screen.text.RowText(10), Padded(""));
  EXPECT_EQ(screen.text.row(), 1);
  EXPECT_EQ(screen.text.column(), 1);
}

TEST(TextPages, EachHerculesPageHasItsShadow) {
  Screen hercules(3);
  hercules.text.Print("saved", false);
  hercules.video.CopyPage(0, 1);
  hercules.text.CopyPage(0, 1);
  hercules.video.Clear();
  hercules.text.Clear();
  EXPECT_EQ(hercules.text.RowText(1), Padded(""));
  EXPECT_EQ(hercules.text.RowText(1, 1), Padded("saved"));
  hercules.video.CopyPage(1, 0);
  hercules.text.CopyPage(1, 0);
  EXPECT_EQ(hercules.text.RowText(1), Padded("saved"));

  Screen vga(12);
  EXPECT_EQ(ErrorNumberOf([&] { vga.text.CopyPage(0, 1); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { vga.text.RowText(1, 1); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { vga.text.RowText(31); }), 5);
}

// A span of a row reads as the row does, graphics over a letter included;
// a span off the row is refused as a row off the grid is.
TEST(TextRead, ASpanOfCellsReadsAsItsRowDoes) {
  Screen screen(12);
  screen.text.Locate(5, 64);
  screen.text.Print("Check!", false);
  screen.video.FilledBox(520, 64, 527, 79, 4);  // graphics over column 66
  EXPECT_EQ(screen.text.CellsText(5, 64, 6), "Ch ck!");
  EXPECT_EQ(screen.text.CellsText(5, 64, 6), screen.text.RowText(5).substr(63, 6));
  EXPECT_EQ(screen.text.CellsText(5, 80, 1), " ");
  EXPECT_EQ(screen.text.CellsText(5, 1, 80), screen.text.RowText(5));
  EXPECT_EQ(ErrorNumberOf([&] { screen.text.CellsText(5, 75, 7); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { screen.text.CellsText(5, 0, 1); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { screen.text.CellsText(31, 1, 1); }), 5);
}

TEST(CodePage437, FrameCharacters) {
  const std::string frame = "\xDA\xC4\xBF\xB3\xC0\xD9";
  EXPECT_EQ(pc::Cp437ToUtf8(frame), "┌─┐│└┘");
  EXPECT_EQ(pc::Cp437ToUnicode(frame), U"┌─┐│└┘");
  EXPECT_EQ(pc::Utf8ToCp437("┌─┐│└┘"), frame);
}

TEST(CodePage437, KnownCharacters) {
  struct Case {
    uint8_t code;
    const char* utf8;
  };
  for (const Case& c : {Case{0x01, "☺"}, Case{0x03, "♥"}, Case{0x1F, "▼"}, Case{0x41, "A"},
                        Case{0x7F, "⌂"}, Case{0x80, "Ç"}, Case{0x9E, "₧"}, Case{0xB0, "░"},
                        Case{0xDB, "█"}, Case{0xE1, "ß"}, Case{0xFE, "■"}, Case{0xFF, "\u00A0"}}) {
    EXPECT_EQ(pc::Cp437ToUtf8(std::string(1, static_cast<char>(c.code))), c.utf8) << int(c.code);
  }
  EXPECT_EQ(pc::Cp437ToUtf8(std::string(1, '\0')), " ");
}

TEST(CodePage437, EveryCodeRoundTrips) {
  std::string all;
  for (int code = 1; code < 256; ++code) all += static_cast<char>(code);
  EXPECT_EQ(pc::Utf8ToCp437(pc::Cp437ToUtf8(all)), all);
  EXPECT_EQ(pc::Cp437ToUnicode(all).size(), 255u);
}

TEST(CodePage437, UnknownAndMalformedBecomeQuestionMarks) {
  EXPECT_EQ(pc::Utf8ToCp437("a€b"), "a?b");
  EXPECT_EQ(pc::Utf8ToCp437("x\xC3"), "x?");   // cut short
  EXPECT_EQ(pc::Utf8ToCp437("\xFFy"), "?y");   // not a lead byte
  EXPECT_EQ(pc::Utf8ToCp437("\r\n"), "\r\n");  // control codes pass through
}

}  // namespace

// The text read back is what the cells show: graphics over a letter blank
// it, and pixels put back over a written cell show their own letters again.
// Text drawn only where it changes a pixel: the same text again draws
// nothing (the frame counter stays), other text in the same cells does.
TEST(TextRedraw, TheSameTextAgainDrawsNothing) {
  for (const int mode : {12, 3, 0}) {
    SCOPED_TRACE(mode);
    Screen screen(mode);
    screen.text.Locate(5, 64);
    screen.text.Print("Check!", false);
    const auto drawn = screen.video.pixels();
    uint64_t frame = screen.video.frameCounter();
    screen.text.Locate(5, 64);
    screen.text.Print("Check!", false);
    EXPECT_EQ(screen.video.frameCounter(), frame);
    EXPECT_EQ(screen.text.column(), 70);
    screen.text.Locate(5, 64);
    screen.text.Print("      ", false);
    EXPECT_GT(screen.video.frameCounter(), frame);
    frame = screen.video.frameCounter();
    screen.text.Locate(5, 64);
    screen.text.Print("      ", false);
    EXPECT_EQ(screen.video.frameCounter(), frame);
    screen.text.Locate(5, 64);
    screen.text.Print("Check!", false);
    EXPECT_EQ(screen.video.pixels(), drawn);
    EXPECT_EQ(screen.text.RowText(5).substr(63, 6), "Check!");
  }
}

// Whatever graphics touch a written cell, the same text written again puts
// its glyphs back, pixel for pixel.
TEST(TextRedraw, CellsTouchedByGraphicsAreDrawnAgain) {
  // Each draws over some pixel of row 3, columns 10 to 12, and nothing else
  // of the row's text. Mode 12: cells of 8 x 16, the row at y 32 to 47.
  const std::vector<int16_t> picture = {2, 1, 0x00C0, 0x00C0};  // two pixels of colour 15
  struct Case {
    const char* name;
    std::function<void(pc::Video&)> draw;
  };
  const Case cases[] = {
      {"pset", [](pc::Video& v) { v.PSet(84, 40, 0); }},
      {"line", [](pc::Video& v) { v.Line(72, 0, 100, 479, 15); }},
      {"box", [](pc::Video& v) { v.Box(74, 30, 100, 50, 2); }},
      {"filled box", [](pc::Video& v) { v.FilledBox(90, 47, 95, 60, 15); }},
      {"circle", [](pc::Video& v) { v.Circle(86, 40, 5, 4); }},
      {"paint", [](pc::Video& v) { v.Paint(0, 0, 1, 15); }},
      {"picture", [&](pc::Video& v) { v.PutImage(94, 33, picture); }},
      {"clear", [](pc::Video& v) { v.Clear(); }},
  };
  Screen reference(12);
  reference.text.Locate(3, 10);
  reference.text.Print("abc", false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen(12);
    screen.text.Locate(3, 10);
    screen.text.Print("abc", false);
    c.draw(screen.video);
    screen.video.FilledBox(0, 0, 639, 31, 0);  // rows above: back to blank
    screen.video.FilledBox(0, 48, 639, 479, 0);
    screen.video.FilledBox(0, 32, 71, 47, 0);
    screen.video.FilledBox(96, 32, 639, 47, 0);
    const uint64_t frame = screen.video.frameCounter();
    screen.text.Locate(3, 10);
    screen.text.Print("abc", false);
    EXPECT_GT(screen.video.frameCounter(), frame);
    EXPECT_EQ(screen.video.pixels(), reference.video.pixels());
  }
}

// A page copied onto the visible one, a mode switch and a scroll change what
// the cells show without graphics primitives: each is drawn again.
TEST(TextRedraw, CopiedPagesModeSwitchesAndScrollsAreDrawnAgain) {
  Screen pages(3);
  pages.text.Locate(1, 1);
  pages.text.Print("AB", false);
  pages.video.CopyPage(1, 0);  // page 1 is blank
  pages.text.Locate(1, 1);
  pages.text.Print("AB", false);
  EXPECT_TRUE(CellShows(pages, 1, 1, pc::kGlyphs8x14[uint8_t{'A'}], 1));

  Screen modes(12);
  modes.text.Print("A", false);
  modes.video.SetMode(12);
  modes.text.Reset();
  modes.text.Print("A", false);
  EXPECT_TRUE(CellShows(modes, 1, 1, pc::kGlyphs8x16[uint8_t{'A'}], 15));

  // Mode 3 cuts the 25th row off after 12 of its 14 pixel rows: scrolled up,
  // the cell shows two blank rows where the full glyph has lit ones.
  Screen scrolled(3);
  scrolled.text.Locate(25, 1);
  scrolled.text.Print("\xB3", true);  // the vertical line: lit on every row
  scrolled.text.Locate(24, 1);
  scrolled.text.Print("\xB3", false);
  EXPECT_TRUE(CellShows(scrolled, 24, 1, pc::kGlyphs8x14[0xB3], 1));
}

TEST(TextRead, CellsAreReadAsTheyShow) {
  Screen screen(12);
  screen.text.Locate(1, 1);
  screen.text.Print("Red's Turn", false);
  std::vector<int16_t> strip(static_cast<std::size_t>(screen.video.ImageWords(80, 16)));
  screen.video.GetImage(0, 0, 79, 15, strip);
  screen.text.Locate(1, 1);
  screen.text.Print("(Q)uit", false);
  screen.video.FilledBox(56, 0, 63, 15, 1);  // graphics over column 8
  EXPECT_EQ(screen.text.RowText(1), Padded("(Q)uitT rn"));
  screen.video.PutImage(0, 0, strip);
  EXPECT_EQ(screen.text.RowText(1), Padded("Red's Turn"));
}

// In the Hercules mode every colour is lit: a lit area of graphics is not read
// as block characters.
TEST(TextRead, LitGraphicsReadAsBlanksInTheHerculesMode) {
  Screen screen(3);
  screen.video.FilledBox(0, 0, 300, 40, 1);
  EXPECT_EQ(screen.text.RowText(1), Padded(""));
  screen.text.Locate(1, 1);
  screen.text.Print("\xDB", false);  // a block written as text stays one
  EXPECT_EQ(screen.text.RowText(1), Padded("\xDB"));
}

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The display adapter: graphics modes 12 (VGA 640 x 480, 16 colours, one page)
// and 3 (Hercules 720 x 348, two colours, two pages), and text mode 0
// (720 x 400, the 80 x 25 text screen at exit). One byte per pixel holding the
// palette index; every primitive is clipped to the screen and has BASIC's
// semantics. Drawing goes to page 0, the visible page.

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace pc {

// A rectangle of pixels: left and top included, right and bottom excluded.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool empty() const { return left >= right || top >= bottom; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  // The smallest rectangle holding both (an empty one adds nothing).
  void Include(const PixelRect& other);
  bool operator==(const PixelRect&) const = default;
};

// Takes `area` into one of `areas` (the empty ones are free): into the one
// that grows by no more than `area` itself, else a free one; with none free,
// the two of them all whose union adds the fewest pixels become one.
void AddChangedArea(std::span<PixelRect> areas, const PixelRect& area);

// Told of every graphics primitive drawn on page 0, with the rectangle that
// holds its pixels, whether or not they changed (the text grid's own glyphs
// and scrolling are not graphics).
class GraphicsObserver {
 public:
  virtual void GraphicsDrawn(const PixelRect& area) = 0;

 protected:
  ~GraphicsObserver() = default;
};

class Video {
 public:
  Video(bool hasVga, bool hasHercules);

  // Switches to mode 0, 3 or 12 and clears every page. Throws PlatformError 5
  // for a mode whose display the machine lacks (or any other number).
  void SetMode(int mode);
  int mode() const { return mode_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  // 15 in mode 12 and mode 0, 1 in mode 3.
  int highestColour() const;

  // Page 0 to colour 0.
  void Clear();
  void PSet(int x, int y, int colour);
  // The colour at (x, y); -1 outside the screen.
  int Point(int x, int y) const;
  // Both end points drawn. Line and Circle take BASIC's 16-bit coordinates:
  // PlatformError 6 (overflow) beyond -32768..32767.
  void Line(int x1, int y1, int x2, int y2, int colour);
  void Box(int x1, int y1, int x2, int y2, int colour);
  void FilledBox(int x1, int y1, int x2, int y2, int colour);
  // BASIC's CIRCLE with the mode's default aspect (round in mode 12).
  void Circle(int cx, int cy, int radius, int colour);
  // 4-connected flood fill: every pixel connected to (x, y) that is not of
  // `border` becomes `fill`; nothing happens when (x, y) is of `border`.
  void Paint(int x, int y, int fill, int border);
  // PUT with PSET: words 0 and 1 are width and height; then the rows, each
  // four bit planes of ceil(width / 8) bytes (mode 12) or one plane (mode 3),
  // leftmost pixel in the most significant bit, words little-endian.
  // Throws PlatformError 5 when the image does not fit on the screen or the
  // buffer is too short.
  void PutImage(int x, int y, std::span<const int16_t> image);
  // GET of the rectangle into `image` in the same layout; throws
  // PlatformError 5 when the buffer is too small or the rectangle is off screen.
  void GetImage(int x1, int y1, int x2, int y2, std::span<int16_t> image) const;
  // Number of 16-bit words GetImage needs for a rectangle of w x h pixels.
  int ImageWords(int w, int h) const;
  // PCOPY: throws PlatformError 5 when either page does not exist.
  void CopyPage(int from, int to);

  // Paints one glyph cell of the text grid (opaque): `rows` are the glyph's
  // pixel rows, bit 7 leftmost; a 9-pixel cell repeats the eighth column for
  // the line-drawing codes C0h-DFh and leaves it blank otherwise.
  void DrawGlyph(int x, int y, const uint8_t* rows, int glyphHeight, int cellWidth, uint8_t code,
                 int foreground, int background);
  // Moves the pixels of rows [top + lines, bottom] up by `lines`; the freed
  // rows at the bottom become colour 0 (text scrolling).
  void ScrollUp(int top, int bottom, int lines);

  // Page `page`'s pixels, width() x height(), row by row.
  const std::vector<uint8_t>& pixels(int page = 0) const { return pages_[page]; }
  // RGB (0xRRGGBB) of each palette index in the current mode.
  const std::array<uint32_t, 16>& palette() const;
  // Goes up by one on every change to page 0, so that hosts present only a
  // changed frame.
  uint64_t frameCounter() const { return frameCounter_; }
  // At most this many rectangles hold what changed: a move's squares at one
  // end of the board and the banner at the other stay apart, so that a host
  // copies neither the board between them.
  static constexpr int kChangedRects = 4;
  using ChangedAreas = std::array<PixelRect, kChangedRects>;
  // The rectangles of page 0 that hold every pixel changed since the last
  // call (the unused ones empty), so that a host copies only those parts.
  ChangedAreas TakeChangedAreas();
  // The one rectangle that holds them all.
  PixelRect TakeChangedArea();
  // At most one observer; nullptr for none.
  void SetGraphicsObserver(GraphicsObserver* observer) { observer_ = observer; }

 private:
  // Records a change of page 0 inside `area` (clipped to the screen here);
  // `graphics` tells the observer.
  void Changed(PixelRect area, bool graphics);
  PixelRect Screen() const { return PixelRect{0, 0, width_, height_}; }
  uint8_t* Row(int y) { return pages_[0].data() + static_cast<size_t>(y) * width_; }
  bool hasVga_;
  bool hasHercules_;
  int mode_ = 0;
  int width_ = 720;
  int height_ = 400;
  std::vector<std::vector<uint8_t>> pages_;
  // PAINT's marks of the pixels it painted, one bit per pixel of page 0
  // (a byte each held a screen's worth more of memory for the window's
  // life), kept from fill to fill and all clear between fills: a fill
  // clears the rows it painted, so that it costs what it paints, not a
  // screen's worth of clearing (nor an allocation).
  std::vector<uint8_t> paintMarks_;
  // The fill's stack of seeds, kept between fills: a fresh one is an
  // allocation per fill, dear under AddressSanitizer.
  std::vector<std::pair<int, int>> paintSeeds_;
  uint64_t frameCounter_ = 0;
  ChangedAreas changedAreas_{};
  GraphicsObserver* observer_ = nullptr;
};

}  // namespace pc

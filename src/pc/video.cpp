// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The display adapter's pages and BASIC's graphics primitives over them.

#include "pc/video.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "pc/platform_error.h"

namespace pc {

namespace {

// The VGA's default 16-colour palette (the CGA colours).
constexpr std::array<uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// A monochrome monitor: dark, or the phosphor's white. Only 0 and 1 are ever
// stored in mode 3; the rest repeat 1 so that no index shows as garbage.
constexpr std::array<uint32_t, 16> kHerculesPalette = {
    0x000000, 0xE8E8E8, 0xE8E8E8, 0xE8E8E8, 0xE8E8E8, 0xE8E8E8, 0xE8E8E8, 0xE8E8E8,
    0xE8E8E8, 0xE8E8E8, 0xE8E8E8, 0xE8E8E8, 0xE8E8E8, 0xE8E8E8, 0xE8E8E8, 0xE8E8E8};

// BASIC's default CIRCLE aspect for SCREEN 3: 4/3 times height over width of
// the screen, so that a circle looks round on a 4:3 monitor.
constexpr double kHerculesAspect = 4.0 / 3.0 * 348.0 / 720.0;

// PAINT reads eight pixels (and their marks) in one word where it can: each
// read of the screen is checked under AddressSanitizer, and a fill reads
// every pixel it paints three times.
constexpr uint64_t kByteLowBits = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kByteHighBits = 0x8080808080808080ULL;
constexpr uint64_t kEachByteOne = 0x0101010101010101ULL;

static_assert(std::endian::native == std::endian::little, "pixel i is byte i of the word");

[[gnu::always_inline]] inline uint64_t EightBytes(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The high bit of each byte that differs from `value`, and no other bit.
[[gnu::always_inline]] inline uint64_t BytesDiffering(uint64_t word, uint8_t value) {
  const uint64_t x = word ^ (0x0101010101010101ULL * value);
  return (((x & kByteLowBits) + kByteLowBits) | x) & kByteHighBits;
}

// The high bit of byte i set for each bit i of a byte: eight of PAINT's marks
// (one bit a pixel) laid over eight pixels (one byte each).
constexpr std::array<uint64_t, 256> kMarkBytes = [] {
  std::array<uint64_t, 256> bytes{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int i = 0; i < 8; ++i) {
      if (bits & (1 << i)) bytes[bits] |= uint64_t{0x80} << (8 * i);
    }
  }
  return bytes;
}();

// The pixels open to a fill from `px` on: neither painted by it nor the
// border, one high bit a pixel in screen order (the word read as stored).
// The marks are bits, pixel i of the screen bit i % 8 of byte i / 8, so that
// a row's first pixel starts a byte (both modes' widths are multiples of 8).
class OpenPixels {
 public:
  OpenPixels(const uint8_t* row, const uint8_t* rowMarks, uint8_t border)
      : row_(row), marks_(rowMarks), border_(border) {}
  [[gnu::always_inline]] bool At(int px) const {
    return ((marks_[px >> 3] >> (px & 7)) & 1) == 0 && row_[px] != border_;
  }
  [[gnu::always_inline]] uint64_t EightFrom(int px) const {
    const unsigned pair = marks_[px >> 3] | unsigned{marks_[(px >> 3) + 1]} << 8;
    return ~kMarkBytes[(pair >> (px & 7)) & 0xFF] & BytesDiffering(EightBytes(row_ + px), border_);
  }

 private:
  const uint8_t* row_;
  const uint8_t* marks_;
  uint8_t border_;
};

// Sets the marks of pixels [first, last] of a row.
void MarkSpan(uint8_t* rowMarks, int first, int last) {
  const int firstByte = first >> 3;
  const int lastByte = last >> 3;
  const auto from = static_cast<uint8_t>(0xFF << (first & 7));
  const auto upTo = static_cast<uint8_t>(0xFF >> (7 - (last & 7)));
  if (firstByte == lastByte) {
    rowMarks[firstByte] |= from & upTo;
    return;
  }
  rowMarks[firstByte] |= from;
  std::fill(rowMarks + firstByte + 1, rowMarks + lastByte, uint8_t{0xFF});
  rowMarks[lastByte] |= upTo;
}

[[noreturn]] void Refuse(const std::string& what) {
  throw PlatformError(kIllegalFunctionCall, what);
}

// The palette index a colour argument stores: mode 3 has one bit per pixel,
// so every non-zero colour is lit; the 16-colour modes keep the low 4 bits.
uint8_t StoredColour(int mode, int colour) {
  if (mode == 3) return colour != 0 ? 1 : 0;
  return static_cast<uint8_t>(colour & 15);
}

int PlaneCount(int mode) {
  return mode == 3 ? 1 : 4;
}

// The bits of a glyph row by column, column 0 in bit 0 (the row's bit 7),
// so that a row is drawn by shifting rather than by masking per column.
constexpr std::array<uint16_t, 256> kColumnBits = [] {
  std::array<uint16_t, 256> bits{};
  for (int row = 0; row < 256; ++row) {
    for (int column = 0; column < 8; ++column) {
      if (row & (0x80 >> column)) bits[row] = static_cast<uint16_t>(bits[row] | 1 << column);
    }
  }
  return bits;
}();

// The bits of an image byte one to a pixel: bit 0 of byte `column` of the
// word is the column's bit (column 0 the byte's bit 7), so that PUT makes
// eight pixels' colours with one lookup per plane.
constexpr std::array<uint64_t, 256> kPixelBits = [] {
  std::array<uint64_t, 256> bits{};
  for (int byte = 0; byte < 256; ++byte) {
    for (int column = 0; column < 8; ++column) {
      if (byte & (0x80 >> column)) bits[byte] |= uint64_t{1} << (8 * column);
    }
  }
  return bits;
}();

// `count` pixels (eight, or fewer at a row's end) as the bytes of a word, the
// first pixel in the lowest byte; eight in one load or store.
uint64_t LoadPixels(const uint8_t* pixels, int count) {
  uint64_t colours = 0;
  if (count == 8 && std::endian::native == std::endian::little) {
    std::memcpy(&colours, pixels, 8);
    return colours;
  }
  for (int i = 0; i < count; ++i) colours |= uint64_t{pixels[i]} << (8 * i);
  return colours;
}

void StorePixels(uint8_t* pixels, uint64_t colours, int count) {
  if (count == 8 && std::endian::native == std::endian::little) {
    std::memcpy(pixels, &colours, 8);
    return;
  }
  for (int i = 0; i < count; ++i) pixels[i] = static_cast<uint8_t>(colours >> (8 * i));
}

int64_t Size(const PixelRect& area) {
  return area.empty() ? 0 : static_cast<int64_t>(area.width()) * area.height();
}

PixelRect Union(PixelRect a, const PixelRect& b) {
  a.Include(b);
  return a;
}

PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
  return PixelRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

// The rectangle from corner to corner, both included, whichever way round.
PixelRect Spanning(int x1, int y1, int x2, int y2) {
  return PixelRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
}

// Byte `k` of an image buffer of little-endian words.
uint8_t ImageByte(std::span<const int16_t> image, size_t k) {
  const auto word = static_cast<uint16_t>(image[k / 2]);
  return static_cast<uint8_t>(k % 2 == 0 ? word & 0xFF : word >> 8);
}

void OrImageByte(std::span<int16_t> image, size_t k, uint8_t bits) {
  auto word = static_cast<uint16_t>(image[k / 2]);
  word = static_cast<uint16_t>(word | (k % 2 == 0 ? bits : bits << 8));
  image[k / 2] = static_cast<int16_t>(word);
}

// Clipped pixel writes into one page.
// BASIC's graphics coordinates are 16-bit integers: beyond them, error 6.
void CheckCoordinate(int coordinate) {
  if (coordinate < -32768 || coordinate > 32767) {
    throw PlatformError(kOverflow,
                        "graphics coordinate " + std::to_string(coordinate) + " out of range");
  }
}

struct Canvas {
  std::vector<uint8_t>& pixels;
  int width;
  int height;
  void Plot(int x, int y, uint8_t colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<size_t>(y) * width + x] = colour;
  }
};

// Midpoint circle: the eight symmetric points of each step of one octant.
void DrawRoundCircle(Canvas& canvas, int cx, int cy, int radius, uint8_t colour) {
  int x = radius;
  int y = 0;
  int decision = 1 - radius;
  while (x >= y) {
    const std::pair<int, int> points[] = {{x, y},   {y, x},   {-y, x}, {-x, y},
                                          {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (const auto& [dx, dy] : points) canvas.Plot(cx + dx, cy + dy, colour);
    ++y;
    if (decision < 0) {
      decision += 2 * y + 1;
    } else {
      --x;
      decision += 2 * (y - x) + 1;
    }
  }
}

// Midpoint ellipse with radii rx, ry; decision values are kept times 4 so
// that the half-pixel offsets stay integral.
void DrawEllipse(Canvas& canvas, int cx, int cy, int rx, int ry, uint8_t colour) {
  if (ry == 0 || rx == 0) {
    for (int x = -rx; x <= rx; ++x) canvas.Plot(cx + x, cy, colour);
    for (int y = -ry; y <= ry; ++y) canvas.Plot(cx, cy + y, colour);
    return;
  }
  auto plot4 = [&](int64_t x, int64_t y) {
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    canvas.Plot(cx + ix, cy + iy, colour);
    canvas.Plot(cx - ix, cy + iy, colour);
    canvas.Plot(cx + ix, cy - iy, colour);
    canvas.Plot(cx - ix, cy - iy, colour);
  };
  const int64_t rx2 = static_cast<int64_t>(rx) * rx;
  const int64_t ry2 = static_cast<int64_t>(ry) * ry;
  int64_t x = 0;
  int64_t y = ry;
  // Region 1: the slope is flatter than -1, x steps every time.
  int64_t p = 4 * ry2 - 4 * rx2 * ry + rx2;
  while (ry2 * x < rx2 * y) {
    plot4(x, y);
    ++x;
    if (p < 0) {
      p += 4 * ry2 * (2 * x + 1);
    } else {
      --y;
      p += 4 * ry2 * (2 * x + 1) - 8 * rx2 * y;
    }
  }
  // Region 2: y steps every time.
  p = ry2 * (2 * x + 1) * (2 * x + 1) + 4 * rx2 * (y - 1) * (y - 1) - 4 * rx2 * ry2;
  while (y >= 0) {
    plot4(x, y);
    --y;
    if (p > 0) {
      p += 4 * rx2 * (1 - 2 * y);
    } else {
      ++x;
      p += 8 * ry2 * x + 4 * rx2 * (1 - 2 * y);
    }
  }
}

}  // namespace

void AddChangedArea(std::span<PixelRect> areas, const PixelRect& area) {
  if (area.empty()) return;
  // The rectangle that grows the least by taking `area` in: growing by no
  // more than `area` itself beats keeping it apart.
  PixelRect* best = nullptr;
  int64_t bestGrowth = 0;
  PixelRect* free = nullptr;
  for (PixelRect& held : areas) {
    if (held.empty()) {
      if (free == nullptr) free = &held;
      continue;
    }
    const int64_t growth = Size(Union(held, area)) - Size(held);
    if (best == nullptr || growth < bestGrowth) {
      best = &held;
      bestGrowth = growth;
    }
  }
  if (best != nullptr && bestGrowth <= Size(area)) {
    *best = Union(*best, area);
    return;
  }
  if (free != nullptr) {
    *free = area;
    return;
  }
  // All are in use: of them and `area`, the two whose union adds the fewest
  // pixels become one (the edges of one box, rather than the banner and a
  // square at the board's other end).
  const auto candidate = [&](size_t i) { return i < areas.size() ? areas[i] : area; };
  size_t first = 0;
  size_t second = 1;
  int64_t bestAdded = INT64_MAX;
  for (size_t i = 0; i <= areas.size(); ++i) {
    for (size_t j = i + 1; j <= areas.size(); ++j) {
      const int64_t added =
          Size(Union(candidate(i), candidate(j))) - Size(candidate(i)) - Size(candidate(j));
      if (added < bestAdded) {
        first = i;
        second = j;
        bestAdded = added;
      }
    }
  }
  const PixelRect merged = Union(candidate(first), candidate(second));
  const bool areaMerged = second == areas.size();
  areas[first] = merged;
  if (!areaMerged) areas[second] = PixelRect{};
  // Those the union now holds are free too.
  for (size_t k = 0; k < areas.size(); ++k) {
    if (k != first && !areas[k].empty() && Union(merged, areas[k]) == merged)
      areas[k] = PixelRect{};
  }
  if (areaMerged) return;
  for (PixelRect& held : areas) {
    if (held.empty()) {
      held = area;
      return;
    }
  }
}

void PixelRect::Include(const PixelRect& other) {
  if (other.empty()) return;
  if (empty()) {
    *this = other;
    return;
  }
  left = std::min(left, other.left);
  top = std::min(top, other.top);
  right = std::max(right, other.right);
  bottom = std::max(bottom, other.bottom);
}

namespace {

// The pixels of the largest page of any mode (VGA's): the first page is made
// that large once, so that a mode set clears it where it is rather than
// taking new memory (under AddressSanitizer every new page is a fresh
// mapping, and a new machine per run sets a mode or two).
constexpr std::size_t kLargestPage = std::size_t{640} * 480;

// `pages` as `count` black pages of `size` pixels, each cleared in place
// (copying one blank page into the others would move the bytes by memmove,
// which AddressSanitizer does one byte at a time).
void BlankPages(std::vector<std::vector<uint8_t>>& pages, int count, std::size_t size) {
  pages.resize(static_cast<std::size_t>(count));
  for (std::vector<uint8_t>& page : pages) page.assign(size, uint8_t{0});
}

}  // namespace

Video::Video(bool hasVga, bool hasHercules) : hasVga_(hasVga), hasHercules_(hasHercules) {
  pages_.emplace_back().reserve(kLargestPage);
  BlankPages(pages_, 1, static_cast<size_t>(width_) * height_);
}

void Video::SetMode(int mode) {
  int width = 0;
  int height = 0;
  int pages = 1;
  switch (mode) {
    case 0:
      width = 720;
      height = 400;
      break;
    case 12:
      if (!hasVga_) Refuse("SCREEN 12: this machine has no VGA display");
      width = 640;
      height = 480;
      break;
    case 3:
      if (!hasHercules_) Refuse("SCREEN 3: this machine has no Hercules display");
      width = 720;
      height = 348;
      pages = 2;
      break;
    default:
      Refuse("SCREEN " + std::to_string(mode) + ": no such video mode");
  }
  mode_ = mode;
  width_ = width;
  height_ = height;
  BlankPages(pages_, pages, static_cast<size_t>(width) * height);
  changedAreas_ = ChangedAreas{};
  Changed(Screen(), true);
}

Video::ChangedAreas Video::TakeChangedAreas() {
  return std::exchange(changedAreas_, ChangedAreas{});
}

PixelRect Video::TakeChangedArea() {
  PixelRect all;
  for (const PixelRect& area : TakeChangedAreas()) all.Include(area);
  return all;
}

void Video::Changed(PixelRect area, bool graphics) {
  area = Intersection(area, Screen());
  if (area.empty()) return;
  AddChangedArea(changedAreas_, area);
  ++frameCounter_;
  if (graphics && observer_ != nullptr) observer_->GraphicsDrawn(area);
}

int Video::highestColour() const {
  return mode_ == 3 ? 1 : 15;
}

const std::array<uint32_t, 16>& Video::palette() const {
  return mode_ == 3 ? kHerculesPalette : kVgaPalette;
}

void Video::Clear() {
  // One memset: an element loop costs a checked store a pixel under the sanitizers.
  std::memset(pages_[0].data(), 0, pages_[0].size());
  Changed(Screen(), true);
}

void Video::PSet(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Row(y)[x] = StoredColour(mode_, colour);
  Changed(PixelRect{x, y, x + 1, y + 1}, true);
}

int Video::Point(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return pages_[0][static_cast<size_t>(y) * width_ + x];
}

void Video::Line(int x1, int y1, int x2, int y2, int colour) {
  for (const int coordinate : {x1, y1, x2, y2}) CheckCoordinate(coordinate);
  const uint8_t stored = StoredColour(mode_, colour);
  // A line along a row or a column (the board's grid) is its clipped run of
  // pixels, filled at once: the walk below would give the same pixels.
  if (y1 == y2 || x1 == x2) {
    const PixelRect run = Intersection(Spanning(x1, y1, x2, y2), Screen());
    if (run.empty()) return;
    bool repainted = false;
    uint8_t* const first = Row(run.top) + run.left;
    for (int row = 0; row < run.height(); ++row) {
      uint8_t* const out = first + static_cast<size_t>(row) * width_;
      uint8_t* const end = out + run.width();
      if (std::find_if(out, end, [stored](uint8_t pixel) { return pixel != stored; }) == end) continue;
      std::fill(out, end, stored);
      repainted = true;
    }
    // Drawn again over itself (the cursor's box where it stands, a key held
    // at the board's edge), a line changes no pixel and makes no new frame;
    // the text cells under it still count as drawn over.
    if (repainted) {
      Changed(run, true);
    } else if (observer_ != nullptr) {
      observer_->GraphicsDrawn(run);
    }
    return;
  }
  // Bresenham over 64-bit error terms, so that far-off end points cannot
  // overflow; each pixel is clipped on its own.
  int64_t x = x1;
  int64_t y = y1;
  const int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1);
  const int64_t dy = -std::llabs(static_cast<int64_t>(y2) - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int64_t error = dx + dy;
  while (true) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
      pages_[0][static_cast<size_t>(y) * width_ + static_cast<size_t>(x)] = stored;
    }
    if (x == x2 && y == y2) break;
    const int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
  Changed(Spanning(x1, y1, x2, y2), true);
}

void Video::Box(int x1, int y1, int x2, int y2, int colour) {
  Line(x1, y1, x2, y1, colour);
  Line(x2, y1, x2, y2, colour);
  Line(x2, y2, x1, y2, colour);
  Line(x1, y2, x1, y1, colour);
}

void Video::FilledBox(int x1, int y1, int x2, int y2, int colour) {
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), width_ - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), height_ - 1);
  if (left > right || top > bottom) return;
  const uint8_t stored = StoredColour(mode_, colour);
  for (int y = top; y <= bottom; ++y) std::fill(Row(y) + left, Row(y) + right + 1, stored);
  Changed(PixelRect{left, top, right + 1, bottom + 1}, true);
}

void Video::Circle(int cx, int cy, int radius, int colour) {
  for (const int coordinate : {cx, cy, radius}) CheckCoordinate(coordinate);
  if (radius < 0) return;
  Canvas canvas{pages_[0], width_, height_};
  const uint8_t stored = StoredColour(mode_, colour);
  // BASIC's CIRCLE: with an aspect below 1 the radius is the horizontal one.
  const int ry = mode_ == 3 ? static_cast<int>(std::lround(radius * kHerculesAspect)) : radius;
  if (mode_ == 3) {
    DrawEllipse(canvas, cx, cy, radius, ry, stored);
  } else {
    DrawRoundCircle(canvas, cx, cy, radius, stored);
  }
  Changed(Spanning(cx - radius, cy - ry, cx + radius, cy + ry), true);
}

void Video::Paint(int x, int y, int fill, int border) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  auto& pixels = pages_[0];
  const uint8_t fillColour = StoredColour(mode_, fill);
  const uint8_t borderColour = StoredColour(mode_, border);
  const auto at = [&](int px, int py) { return static_cast<size_t>(py) * width_ + px; };
  if (pixels[at(x, y)] == borderColour) return;
  // Scanline fill with an explicit stack. The marks tell painted pixels, so
  // that a fill colour already on the screen does not stop the fill. A byte
  // beyond the screen's lets EightFrom read a pair at the last pixel.
  const size_t markBytes = pixels.size() / 8 + 1;
  if (paintMarks_.size() != markBytes) paintMarks_.assign(markBytes, 0);
  const auto rowMarks = [&](int py) { return paintMarks_.data() + at(0, py) / 8; };
  std::vector<std::pair<int, int>>& pending = paintSeeds_;
  pending.assign(1, {x, y});
  PixelRect painted;
  while (!pending.empty()) {
    const auto [sx, sy] = pending.back();
    pending.pop_back();
    uint8_t* row = pixels.data() + at(0, sy);
    uint8_t* marks = rowMarks(sy);
    const OpenPixels open(row, marks, borderColour);
    if (!open.At(sx)) continue;
    // The span reaches out eight pixels at a time; in the eight that holds
    // its end, the closed pixel nearest the span ends it.
    int left = sx;
    while (left >= 8) {
      const uint64_t closed = ~open.EightFrom(left - 8) & kByteHighBits;
      if (closed == 0) {
        left -= 8;
        continue;
      }
      left -= 7 - ((63 - std::countl_zero(closed)) >> 3);
      break;
    }
    while (left > 0 && open.At(left - 1)) --left;
    int right = sx;
    while (right + 8 < width_) {
      const uint64_t closed = ~open.EightFrom(right + 1) & kByteHighBits;
      if (closed == 0) {
        right += 8;
        continue;
      }
      right += std::countr_zero(closed) >> 3;
      break;
    }
    while (right < width_ - 1 && open.At(right + 1)) ++right;
    std::fill(row + left, row + right + 1, fillColour);
    MarkSpan(marks, left, right);
    painted.Include(PixelRect{left, sy, right + 1, sy + 1});
    // One seed for each run of open pixels above and below the span, from
    // left to right: an open pixel whose left neighbour is closed (or is the
    // span's first) starts one. Eight pixels at a time, the last few of the
    // span too where eight can be read within the row.
    for (const int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= height_) continue;
      const OpenPixels next(pixels.data() + at(0, ny), rowMarks(ny), borderColour);
      uint64_t before = 0;  // the high bit set when the pixel before is open
      for (int px = left; px <= right; px += 8) {
        const int count = std::min(8, right + 1 - px);
        uint64_t eight = 0;
        if (px + 8 <= width_) {
          eight = next.EightFrom(px);
          if (count < 8) eight &= (uint64_t{1} << (8 * count)) - 1;
        } else {
          for (int i = 0; i < count; ++i) {
            if (next.At(px + i)) eight |= uint64_t{0x80} << (8 * i);
          }
        }
        for (uint64_t starts = eight & ~((eight << 8) | before); starts != 0;
             starts &= starts - 1) {
          pending.emplace_back(px + (std::countr_zero(starts) >> 3), ny);
        }
        before = eight >> 56;
      }
    }
  }
  // Marks are left only in the rows painted: those are cleared for the next fill.
  if (!painted.empty()) {
    std::fill(rowMarks(painted.top), rowMarks(painted.bottom), uint8_t{0});
  }
  Changed(painted, true);
}

int Video::ImageWords(int w, int h) const {
  const int bytes = PlaneCount(mode_) * ((w + 7) / 8) * h;
  return 2 + (bytes + 1) / 2;
}

void Video::PutImage(int x, int y, std::span<const int16_t> image) {
  if (mode_ == 0) Refuse("PUT: no graphics in text mode");
  if (image.size() < 2) Refuse("PUT: the image buffer has no header");
  const int w = image[0];
  const int h = image[1];
  if (w <= 0 || h <= 0) Refuse("PUT: the image has no pixels");
  if (image.size() < static_cast<size_t>(ImageWords(w, h))) {
    Refuse("PUT: the image buffer is shorter than its picture");
  }
  if (x < 0 || y < 0 || int64_t{x} + w > width_ || int64_t{y} + h > height_) {
    Refuse("PUT: the image does not fit on the screen");
  }
  const int planes = PlaneCount(mode_);
  const size_t planeBytes = static_cast<size_t>((w + 7) / 8);
  for (int row = 0; row < h; ++row) {
    const size_t rowStart = 4 + static_cast<size_t>(row) * planes * planeBytes;
    uint8_t* out = Row(y + row) + x;
    // Eight pixels at a time: one byte of each plane spread over the eight
    // pixels' bytes. The colour so made is already what a pixel stores (at
    // most 15; 0 or 1 from mode 3's one plane).
    for (size_t group = 0; group < planeBytes; ++group) {
      uint64_t colours = 0;
      for (int plane = 0; plane < planes; ++plane) {
        colours |= kPixelBits[ImageByte(image, rowStart + plane * planeBytes + group)] << plane;
      }
      StorePixels(out + group * 8, colours, std::min(8, w - static_cast<int>(group) * 8));
    }
  }
  Changed(PixelRect{x, y, x + w, y + h}, true);
}

void Video::GetImage(int x1, int y1, int x2, int y2, std::span<int16_t> image) const {
  if (mode_ == 0) Refuse("GET: no graphics in text mode");
  const int left = std::min(x1, x2);
  const int right = std::max(x1, x2);
  const int top = std::min(y1, y2);
  const int bottom = std::max(y1, y2);
  if (left < 0 || top < 0 || right >= width_ || bottom >= height_) {
    Refuse("GET: the rectangle is off the screen");
  }
  const int w = right - left + 1;
  const int h = bottom - top + 1;
  const auto words = static_cast<size_t>(ImageWords(w, h));
  if (image.size() < words) Refuse("GET: the image buffer is too small");
  std::fill(image.begin(), image.begin() + static_cast<ptrdiff_t>(words), int16_t{0});
  image[0] = static_cast<int16_t>(w);
  image[1] = static_cast<int16_t>(h);
  const int planes = PlaneCount(mode_);
  const size_t planeBytes = static_cast<size_t>((w + 7) / 8);
  for (int row = 0; row < h; ++row) {
    const size_t rowStart = 4 + static_cast<size_t>(row) * planes * planeBytes;
    const uint8_t* in = pages_[0].data() + static_cast<size_t>(top + row) * width_ + left;
    // Eight pixels at a time, one to a byte of a word; each plane's bits are
    // gathered into an image byte by one multiplication (the leftmost pixel
    // into bit 7).
    for (size_t group = 0; group < planeBytes; ++group) {
      const uint64_t colours =
          LoadPixels(in + group * 8, std::min(8, w - static_cast<int>(group) * 8));
      for (int plane = 0; plane < planes; ++plane) {
        const uint64_t bits = (colours >> plane) & 0x0101010101010101;
        OrImageByte(image, rowStart + plane * planeBytes + group,
                    static_cast<uint8_t>((bits * 0x8040201008040201) >> 56));
      }
    }
  }
}

void Video::CopyPage(int from, int to) {
  if (from < 0 || to < 0 || from >= pageCount() || to >= pageCount()) {
    Refuse("PCOPY " + std::to_string(from) + ", " + std::to_string(to) +
           ": no such page in this mode");
  }
  if (from == to) return;
  // A plain copy: a vector's assignment moves its bytes by memmove, which
  // AddressSanitizer does one byte at a time (the pages of a mode are of one size).
  std::memcpy(pages_[to].data(), pages_[from].data(), pages_[from].size());
  if (to == 0) Changed(Screen(), true);
}

void Video::DrawGlyph(int x, int y, const uint8_t* rows, int glyphHeight, int cellWidth,
                      uint8_t code, int foreground, int background) {
  const PixelRect cell = Intersection(PixelRect{x, y, x + cellWidth, y + glyphHeight}, Screen());
  if (cell.empty()) return;
  const std::array<uint8_t, 2> colours = {StoredColour(mode_, background),
                                          StoredColour(mode_, foreground)};
  // The VGA's ninth column copies the eighth only for the line-drawing codes,
  // so that their lines join across cells.
  const bool extendsRight = code >= 0xC0 && code <= 0xDF;
  // A cell the screen does not cut on the left takes its first eight pixels
  // in one store: a byte of ink each, as PUT makes them.
  const bool eightInOne = cell.left == x && cell.right - x >= 8;
  for (int py = cell.top; py < cell.bottom; ++py) {
    const uint8_t glyphRow = rows[py - y];
    const unsigned bits = kColumnBits[glyphRow] | (extendsRight && (glyphRow & 1) ? 1u << 8 : 0u);
    uint8_t* out = Row(py);
    int px = cell.left;
    if (eightInOne) {
      const uint64_t ink = kPixelBits[glyphRow];
      StorePixels(out + x, ink * colours[1] + (ink ^ kEachByteOne) * colours[0], 8);
      px = x + 8;
    } else if (bits == 0) {
      // A blank row in one fill: most rows of a text are (all of a blank's).
      std::fill(out + cell.left, out + cell.right, colours[0]);
      continue;
    }
    for (; px < cell.right; ++px) out[px] = colours[(bits >> (px - x)) & 1];
  }
  Changed(cell, false);
}

void Video::ScrollUp(int top, int bottom, int lines) {
  top = std::max(top, 0);
  bottom = std::min(bottom, height_ - 1);
  if (lines <= 0 || top > bottom) return;
  auto& pixels = pages_[0];
  const auto rowAt = [&](int row) { return pixels.begin() + static_cast<ptrdiff_t>(row) * width_; };
  const int kept = std::max(bottom - top + 1 - lines, 0);
  if (kept > 0) std::copy(rowAt(top + lines), rowAt(top + lines + kept), rowAt(top));
  std::fill(rowAt(top + kept), rowAt(bottom + 1), 0);
  Changed(PixelRect{0, top, width_, bottom + 1}, false);
}

}  // namespace pc

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The display adapter's primitives, pixel by pixel.

#include "pc/video.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pc/platform_error.h"
#include "support/platform_errors.h"

namespace {

// The adapter is built with both displays present so that modes 12 and 3 can both be selected;
// SetMode refuses a mode whose display is absent. Each call returns a separate video, so a test
// starts on a blank screen of its own.
pc::Video InMode(int mode) {
  pc::Video video(true, true);
  video.SetMode(mode);
  return video;
}

// Counts over the whole of page 0. Tests pair it with a few Point checks: the points show that a
// shape is where it belongs, and the exact count shows that nothing was drawn elsewhere.
int CountColour(const pc::Video& video, int colour) {
  int count = 0;
  for (const uint8_t pixel : video.pixels()) count += pixel == colour;
  return count;
}

// Packs bytes into the little-endian words of an image buffer.
std::vector<int16_t> Words(int width, int height, const std::vector<uint8_t>& data) {
  // The buffer opens with width and height as 16-bit values, low byte first, and the pixel bytes
  // follow. A width of 26 gives the bytes 26 and 0, which become the first word, 26.
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                                static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8)};
  bytes.insert(bytes.end(), data.begin(), data.end());
  // An odd byte count is padded, because the loop below reads bytes in pairs and would otherwise
  // run past the end on the last one.
  if (bytes.size() % 2) bytes.push_back(0);
  std::vector<int16_t> words;
  for (size_t k = 0; k < bytes.size(); k += 2) {
    // The shift binds tighter than the OR, so the second byte is the high half. A pair above 32767
    // becomes a negative word with the same bits: 0xFF and 0xFF give -1.
    words.push_back(static_cast<int16_t>(bytes[k] | bytes[k + 1] << 8));
  }
  return words;
}

// The planar picture of `colourAt`: per row, planes 0 to 3 of ceil(w/8) bytes.
std::vector<int16_t> PlanarImage(int width, int height,
                                 const std::function<int(int, int)>& colourAt) {
  // Rounded up so that a part byte still gets its place: a width of 26 takes (26 + 7) / 8 = 4
  // bytes, the last holding two pixels and six unused bits.
  const int planeBytes = (width + 7) / 8;
  std::vector<uint8_t> data(static_cast<size_t>(4 * planeBytes * height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int plane = 0; plane < 4; ++plane) {
        if (colourAt(x, y) & (1 << plane)) {
          // The four planes of a row lie one after another before the next row starts, and the
          // leftmost pixel is the top bit of its byte. With 4 bytes a plane, x = 9, y = 1, plane 2
          // lands in byte (4 + 2) * 4 + 1 = 25 under mask 0x40.
          data[(y * 4 + plane) * planeBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
      }
    }
  }
  return Words(width, height, data);
}

// Mode 12 needs the VGA and mode 3 the Hercules, while mode 0 works with neither. An unknown mode
// is refused with the same error 5 as a missing display.
TEST(VideoMode, SwitchNeedsTheDisplay) {
  struct Case {
    bool hasVga, hasHercules;
    int mode;
    // An error of 0 means the switch succeeds; for refused modes the sizes are not looked at.
    int error, width, height, pages;
  };
  const Case cases[] = {
      {true, true, 12, 0, 640, 480, 1}, {true, true, 3, 0, 720, 348, 2},
      {true, true, 0, 0, 720, 400, 1},  {false, true, 12, 5, 0, 0, 0},
      {true, false, 3, 5, 0, 0, 0},     {false, false, 0, 0, 720, 400, 1},
      {true, true, 7, 5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    pc::Video video(c.hasVga, c.hasHercules);
    EXPECT_EQ(ErrorNumberOf([&] { video.SetMode(c.mode); }), c.error);
    if (c.error == 0) {
      EXPECT_EQ(video.mode(), c.mode);
      EXPECT_EQ(video.width(), c.width);
      EXPECT_EQ(video.height(), c.height);
      EXPECT_EQ(video.pageCount(), c.pages);
      // One byte is stored per pixel even in mode 3, where a pixel is only lit or dark.
      EXPECT_EQ(video.pixels().size(), static_cast<size_t>(c.width * c.height));
    } else {
      // A refused switch leaves the adapter in mode 0, with nothing half changed.
      EXPECT_EQ(video.mode(), 0);
    }
  }
}

TEST(VideoMode, HerculesStoresEveryNonZeroColourAsLit) {
  pc::Video video = InMode(3);
  video.PSet(3, 4, 15);
  video.PSet(5, 4, 0);
  EXPECT_EQ(video.Point(3, 4), 1);
  EXPECT_EQ(video.Point(5, 4), 0);
  EXPECT_EQ(video.highestColour(), 1);
  EXPECT_EQ(video.palette()[0], 0x000000u);
  EXPECT_NE(video.palette()[1], 0x000000u);
  // Palette entries hold red in the high byte, then green, then blue, so colour 4 is a pure dark
  // red.
  EXPECT_EQ(InMode(12).palette()[4], 0xAA0000u);
}

TEST(VideoPixels, PointAndPSetAreClipped) {
  pc::Video video = InMode(12);
  // Each point lies just one step past an edge, where a bounds check that is off by one would
  // show.
  for (const auto& [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 480}}) {
    video.PSet(x, y, 15);
    EXPECT_EQ(video.Point(x, y), -1);
  }
  // With rows stored one after another, an unclipped write to (640, 0) would land on (0, 1).
  // Counting the whole screen catches such a wrapped pixel, which Point at the requested place
  // cannot.
  EXPECT_EQ(CountColour(video, 15), 0);
  video.PSet(639, 479, 9);
  EXPECT_EQ(video.Point(639, 479), 9);
}

TEST(VideoLine, DrawsBothEndPointsAndOnePixelPerStep) {
  pc::Video video = InMode(12);
  // The line spans 20 columns and 30 rows, so it steps along y: 30 steps and, with both ends
  // included, 31 pixels.
  video.Line(30, 40, 10, 10, 4);  // steep, drawn backwards
  EXPECT_EQ(video.Point(30, 40), 4);
  EXPECT_EQ(video.Point(10, 10), 4);
  EXPECT_EQ(CountColour(video, 4), 31);  // one pixel on each of the 31 rows
  // The total of 31 alone would also fit a line with a gap on one row and two pixels on another,
  // so each row is counted by itself.
  for (int y = 10; y <= 40; ++y) {
    int onRow = 0;
    for (int x = 0; x < 640; ++x) onRow += video.Point(x, y) == 4;
    EXPECT_EQ(onRow, 1) << y;
  }
  video.Line(100, 100, 110, 110, 7);
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(video.Point(100 + i, 100 + i), 7);
  // A line of no length still draws its single point.
  video.Line(5, 200, 5, 200, 2);
  EXPECT_EQ(CountColour(video, 2), 1);
}

// The lines cross each other, so each colour is counted before a later line can paint over it: the
// diagonal in colour 6 takes (5, 5) from the row drawn in colour 3.
TEST(VideoLine, IsClippedAtTheScreenEdges) {
  pc::Video video = InMode(12);
  video.Line(-50, 5, 700, 5, 3);
  EXPECT_EQ(video.Point(0, 5), 3);
  EXPECT_EQ(video.Point(639, 5), 3);
  EXPECT_EQ(CountColour(video, 3), 640);
  video.Line(-10, -10, 10, 10, 6);  // enters the screen at the corner
  EXPECT_EQ(video.Point(0, 0), 6);
  // Of the 21 diagonal pixels from -10 to 10, the ten with negative coordinates are dropped and 0
  // to 10 remain. Clipping must not shift the line off the corner.
  EXPECT_EQ(CountColour(video, 6), 11);
  video.Line(-32768, 7, 32767, 7, 2);  // BASIC's widest coordinates
  EXPECT_EQ(CountColour(video, 2), 640);
  video.Line(20, 600, 20, -40, 5);  // a column, both ends off the screen
  EXPECT_EQ(CountColour(video, 5), 480);
  EXPECT_EQ(video.Point(20, 0), 5);
  EXPECT_EQ(video.Point(20, 479), 5);
  // Rows and columns wholly off the screen draw nothing.
  video.Line(-5, 0, -5, 479, 9);
  video.Line(0, 480, 639, 480, 9);
  video.Line(700, 3, 640, 3, 9);
  video.Line(3, -1, 3, -30, 9);
  EXPECT_EQ(CountColour(video, 9), 0);
  // Beyond 16 bits BASIC overflows rather than walking a line of billions.
  for (const int far : {-32769, 32768, 2000000000}) {
    try {
      video.Line(far, 5, 0, 5, 3);
      ADD_FAILURE() << far;
    } catch (const pc::PlatformError& error) {
      EXPECT_EQ(error.number(), pc::kOverflow);
    }
  }
}

TEST(VideoBox, OutlineAndFilledWithCornersInAnyOrder) {
  pc::Video outline = InMode(12);
  outline.Box(10, 20, 30, 40, 7);
  for (const auto& [x, y] : {std::pair{10, 20}, {30, 20}, {10, 40}, {30, 40}, {20, 20}, {10, 30}}) {
    EXPECT_EQ(outline.Point(x, y), 7);
  }
  EXPECT_EQ(outline.Point(20, 30), 0);
  // Both corners are part of the box. The horizontal edges hold 30 - 10 + 1 = 21 pixels each, and
  // the vertical ones add 19 each, since their ends are already counted as corners: 80 in all.
  EXPECT_EQ(CountColour(outline, 7), 2 * 21 + 2 * 19);

  pc::Video forward = InMode(12);
  pc::Video swapped = InMode(12);
  forward.FilledBox(10, 5, 30, 20, 4);
  swapped.FilledBox(30, 20, 10, 5, 4);
  // Comparing whole screens shows that the order of the corners has no effect on any pixel, not
  // just on the area covered.
  EXPECT_EQ(forward.pixels(), swapped.pixels());
  EXPECT_EQ(CountColour(forward, 4), 21 * 16);
  EXPECT_EQ(forward.Point(9, 5), 0);
  EXPECT_EQ(forward.Point(30, 21), 0);

  pc::Video clipped = InMode(12);
  clipped.FilledBox(-10, -10, 5, 5, 1);
  clipped.FilledBox(700, 10, 800, 20, 1);  // wholly off the screen
  // The first box is cut to columns 0 to 5 and rows 0 to 5, so 6 * 6 = 36 pixels remain, and the
  // second adds none.
  EXPECT_EQ(CountColour(clipped, 1), 36);
}

TEST(VideoCircle, IsRoundInMode12) {
  pc::Video video = InMode(12);
  const int cx = 200, cy = 150, r = 40;
  video.Circle(cx, cy, r, 15);
  // The four extreme points are checked by name because the distance scan below would pass on an
  // empty screen.
  for (const auto& [x, y] : {std::pair{cx + r, cy}, {cx - r, cy}, {cx, cy + r}, {cx, cy - r}}) {
    EXPECT_EQ(video.Point(x, y), 15) << x << "," << y;
  }
  EXPECT_EQ(video.Point(cx + r + 1, cy), 0);
  EXPECT_EQ(video.Point(cx, cy - r - 1), 0);
  EXPECT_EQ(video.Point(cx, cy), 0);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (video.Point(x, y) == 15) {
        // A whole-numbered pixel rarely lies exactly on the radius, so a deviation of under one
        // pixel is allowed. Scanning the full screen also catches stray pixels far from the ring.
        EXPECT_NEAR(std::hypot(x - cx, y - cy), r, 0.75);
      }
    }
  }
}

TEST(VideoCircle, IsSquashedByTheHerculesAspect) {
  pc::Video video = InMode(3);
  const int cx = 360, cy = 170, r = 50;
  // The horizontal radius stays as given and only the vertical one is scaled, which makes the
  // circle look round when 720 by 348 pixels fill a 4:3 screen.
  const int ry = 32;  // 50 * 4/3 * 348/720 = 32.2
  video.Circle(cx, cy, r, 1);
  for (const auto& [x, y] : {std::pair{cx + r, cy}, {cx - r, cy}, {cx, cy + ry}, {cx, cy - ry}}) {
    EXPECT_EQ(video.Point(x, y), 1) << x << "," << y;
  }
  EXPECT_EQ(video.Point(cx, cy - ry - 1), 0);
  EXPECT_EQ(video.Point(cx, cy + ry + 1), 0);
  EXPECT_EQ(video.Point(cx + r + 1, cy), 0);
}

TEST(VideoCircle, IsClippedAtTheEdge) {
  pc::Video video = InMode(12);
  // The centre is the screen's corner, so only a quarter of the ring is visible; the two points
  // checked are the ends of that quarter.
  video.Circle(0, 0, 10, 2);
  EXPECT_EQ(video.Point(10, 0), 2);
  EXPECT_EQ(video.Point(0, 10), 2);
}

TEST(VideoPaint, StopsAtTheBorderColour) {
  pc::Video video = InMode(12);
  video.Box(100, 100, 200, 150, 15);
  video.Line(120, 110, 180, 110, 7);  // another colour inside is painted over
  video.PSet(150, 140, 4);            // so is the fill colour itself
  video.Paint(150, 125, 4, 15);
  // The border itself is not painted: columns 101 to 199 and rows 101 to 149 give 99 * 49 = 4851
  // pixels. The count also includes the line and the dot that were inside before the fill.
  EXPECT_EQ(CountColour(video, 4), 99 * 49);
  EXPECT_EQ(video.Point(120, 110), 4);
  EXPECT_EQ(video.Point(100, 100), 15);
  EXPECT_EQ(video.Point(99, 125), 0);
  EXPECT_EQ(video.Point(201, 125), 0);
}

// The marks of painted pixels are kept from fill to fill and numbered; when
// the numbers run out they start again, and no fill may then take an old mark
// for its own (it would stop short of the pixels an earlier fill marked).
TEST(VideoPaint, EveryFillPaintsWholeAfterTheMarksStartAgain) {
  pc::Video video = InMode(12);
  video.Box(100, 100, 200, 150, 15);
  for (int fill = 0; fill < 600; ++fill) {
    // The colour alternates so that a fill that stops short is seen. With a single colour, pixels
    // left by the previous fill would count as painted and hide it.
    const int colour = 1 + fill % 2;
    video.Paint(150, 125, colour, 15);
    ASSERT_EQ(CountColour(video, colour), 99 * 49) << "fill " << fill;
  }
}

TEST(VideoPaint, StopsAtTheScreenEdge) {
  pc::Video video = InMode(12);
  video.Box(100, 100, 200, 150, 15);
  video.Paint(0, 0, 2, 15);  // the whole screen outside the box, 4-connected
  // The box, outline included, covers 101 * 51 = 5151 pixels, and all the others must be reached,
  // so the fill has to go round the box on every side.
  EXPECT_EQ(CountColour(video, 2), 640 * 480 - 101 * 51);
  EXPECT_EQ(video.Point(150, 125), 0);
  EXPECT_EQ(video.Point(639, 479), 2);
}

TEST(VideoPaint, IsFourConnected) {
  pc::Video video = InMode(12);
  video.Line(10, 10, 30, 30, 15);  // a diagonal wall has gaps for 8-connectivity
  video.Line(10, 11, 10, 479, 15);
  video.Line(11, 30, 639, 30, 15);
  // Cells such as (11, 12) and (12, 11) touch only at a corner between two wall pixels. A fill
  // that moved diagonally would slip through there and flood the area above.
  video.Paint(11, 29, 5, 15);  // the triangle below the diagonal
  EXPECT_EQ(video.Point(12, 29), 5);
  EXPECT_EQ(video.Point(28, 29), 5);
  // Row y is open from column 11 to y - 1, which is one pixel on row 12 and 18 on row 29; the sum
  // is 18 * 19 / 2 = 171.
  EXPECT_EQ(CountColour(video, 5), 171);  // 1 + 2 + ... + 18 pixels, rows 12 to 29
  EXPECT_EQ(video.Point(12, 10), 0);      // above the diagonal
  EXPECT_EQ(video.Point(11, 31), 0);
}

// The fill reads the screen eight pixels a word: on speckled screens, where
// runs start and stop at every place in a word and at the screen's edges, it
// paints exactly the 4-connected pixels that are not the border, the fill
// colour among them, as a plain search pixel by pixel finds them.
TEST(VideoPaint, PaintsWhatAPlainSearchFinds) {
  // The fixed seed gives the same screens on every run with a given standard library, so a failure
  // can be repeated.
  std::mt19937 random(20);
  // The share is the percentage of border pixels. A low one leaves long open runs, while a high
  // one breaks the screen into short runs and small pockets.
  for (const int borderShare : {5, 20, 35, 45}) {
    for (int round = 0; round < 4; ++round) {
      pc::Video video = InMode(12);
      const int border = 15;
      const int fill = 1 + round;
      // Other colours stop at 14 so that border pixels come only from the share above. They
      // include 1 to 4, the fill colours, so the fill meets its own colour before painting.
      std::uniform_int_distribution<int> percent(0, 99), colour(0, 14);
      for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
          video.PSet(x, y, percent(random) < borderShare ? border : colour(random));
        }
      }
      // The four rounds start at (0, 239), (637, 239), (0, 479) and (637, 479): the left edge,
      // inside the last eight pixels of a row, and the bottom row.
      const int seedX = round % 2 == 0 ? 0 : 637;
      const int seedY = round < 2 ? 239 : 479;
      // The random screen may have put a border pixel here, and then the fill would do nothing;
      // any colour but 15 serves.
      video.PSet(seedX, seedY, 3);
      std::vector<uint8_t> expected = video.pixels();
      std::vector<std::pair<int, int>> search{{seedX, seedY}};
      // Visited pixels need their own marks, because a pixel already in the fill colour looks
      // painted before the search has passed through it.
      std::vector<bool> seen(expected.size());
      while (!search.empty()) {
        // The pair is copied before the pop, since a reference to the last element would be left
        // dangling.
        const auto [x, y] = search.back();
        search.pop_back();
        // Neighbours are pushed without a check, so coordinates off the screen must be dropped
        // here, before an index is made from them.
        if (x < 0 || y < 0 || x >= 640 || y >= 480) continue;
        const size_t at = static_cast<size_t>(y) * 640 + x;
        // The video is not painted until the search ends, so it still shows the original borders;
        // only the expected copy is changed.
        if (seen[at] || video.pixels()[at] == border) continue;
        seen[at] = true;
        expected[at] = static_cast<uint8_t>(fill);
        search.insert(search.end(), {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}});
      }
      video.Paint(seedX, seedY, fill, border);
      ASSERT_EQ(video.pixels(), expected) << "border share " << borderShare << ", round " << round;
    }
  }
}

TEST(VideoPaint, SeedOnTheBorderDoesNothing) {
  pc::Video video = InMode(12);
  video.Box(100, 100, 200, 150, 15);
  const auto before = video.pixels();
  video.Paint(100, 120, 4, 15);
  EXPECT_EQ(video.pixels(), before);
  // A seed off the screen is ignored in the same way as one on the border, without an error.
  video.Paint(-1, 120, 4, 15);
  EXPECT_EQ(video.pixels(), before);
}

TEST(VideoPaint, HerculesComparesLitPixels) {
  pc::Video video = InMode(3);
  video.Box(10, 10, 50, 40, 1);
  video.Paint(30, 20, 2, 15);  // border 15 and fill 2 are both "lit"
  // The box's own outline is counted too, because fill and border are stored as the same value: 41
  // * 31 = 1271 lit pixels.
  EXPECT_EQ(CountColour(video, 1), 41 * 31);
  EXPECT_EQ(video.Point(9, 20), 0);
}

// Since 3 and 16 share no factor, any 16 neighbouring pixels of a row show all 16 colours, so each
// plane has both set and clear bits in every row of the picture.
int PieceColour(int x, int y) {
  return (x * 3 + y * 5) % 16;
}

TEST(VideoImage, DecodesThePlanarPiecePicture) {
  pc::Video video = InMode(12);
  const std::vector<int16_t> image = PlanarImage(26, 26, PieceColour);
  // Four header bytes and 4 planes * 4 bytes * 26 rows = 416 make 420 bytes, or 210 words.
  ASSERT_EQ(image.size(), 210u);  // the 420 bytes of a picture file
  EXPECT_EQ(video.ImageWords(26, 26), 210);
  video.PutImage(5, 7, image);
  for (int y = 0; y < 26; ++y) {
    for (int x = 0; x < 26; ++x) EXPECT_EQ(video.Point(5 + x, 7 + y), PieceColour(x, y));
  }
  EXPECT_EQ(video.Point(4, 7), 0);
  EXPECT_EQ(video.Point(31, 7), 0);
}

TEST(VideoImage, ReadsOnePlaneInHercules) {
  pc::Video video = InMode(3);
  const int width = 26, height = 30, planeBytes = 4;
  // Column 25 is lit on every row so that the last used bit of the part byte is always tested.
  const auto lit = [](int x, int y) { return (x * y) % 3 == 0 || x == 25; };
  std::vector<uint8_t> data(static_cast<size_t>(planeBytes * height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (lit(x, y)) data[y * planeBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  const std::vector<int16_t> image = Words(width, height, data);
  EXPECT_EQ(video.ImageWords(width, height), static_cast<int>(image.size()));
  // The left edge is column 674, which is not a multiple of eight, so the picture's bytes do not
  // line up with groups of eight screen pixels.
  video.PutImage(700 - width, 300, image);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) EXPECT_EQ(video.Point(700 - width + x, 300 + y), lit(x, y));
  }
}

TEST(VideoImage, GetThenPutRoundTrips) {
  for (const int mode : {12, 3}) {
    SCOPED_TRACE(mode);
    pc::Video video = InMode(mode);
    // The lines and the circle stay within columns 10 to 40 and rows 10 to 30, the area captured
    // below, so the picture is busy right across.
    for (int i = 0; i < 30; ++i) video.Line(10 + i, 10, 40, 30 - i % 7, i % 16);
    video.Circle(25, 20, 8, 9);
    // Both corners belong to the area, hence 40 - 10 + 1 = 31 by 30 - 10 + 1 = 21. GetImage does
    // not enlarge the buffer, so it must have its full size beforehand.
    std::vector<int16_t> image(video.ImageWords(31, 21));
    video.GetImage(40, 30, 10, 10, image);  // corners in any order
    EXPECT_EQ(image[0], 31);
    EXPECT_EQ(image[1], 21);
    const auto before = video.pixels();
    video.PutImage(100, 200, image);
    for (int y = 0; y < 21; ++y) {
      for (int x = 0; x < 31; ++x) {
        // The row length is taken from the video because it is 640 in mode 12 and 720 in mode 3.
        EXPECT_EQ(video.Point(100 + x, 200 + y), before[(10 + y) * video.width() + 10 + x]);
      }
    }
  }
}

TEST(VideoImage, RefusesWhatDoesNotFit) {
  pc::Video video = InMode(12);
  const std::vector<int16_t> image = PlanarImage(26, 26, PieceColour);
  const std::vector<int16_t> shortImage(image.begin(), image.end() - 1);
  std::vector<int16_t> small(10);
  std::vector<int16_t> enough(video.ImageWords(26, 26));
  const std::vector<int16_t> empty = {0, 5};
  // Pictures are refused rather than clipped, unlike lines and boxes: 620 + 26 = 646 passes the
  // right edge by six columns.
  EXPECT_EQ(ErrorNumberOf([&] { video.PutImage(620, 0, image); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { video.PutImage(-1, 0, image); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { video.PutImage(0, 0, shortImage); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { video.PutImage(0, 0, empty); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { video.GetImage(0, 0, 25, 25, small); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { video.GetImage(630, 0, 655, 25, enough); }), 5);
  // The refusals come before any drawing, so not even the part of a picture that would have fitted
  // appears.
  EXPECT_EQ(CountColour(video, 0), 640 * 480);
}

TEST(VideoPages, CopyNeedsBothPages) {
  pc::Video vga = InMode(12);
  EXPECT_EQ(ErrorNumberOf([&] { vga.CopyPage(0, 1); }), 5);

  pc::Video hercules = InMode(3);
  hercules.FilledBox(10, 10, 20, 20, 1);
  const auto drawn = hercules.pixels();
  hercules.CopyPage(0, 1);
  EXPECT_EQ(hercules.pixels(1), drawn);
  // Clear empties page 0 only. Page 1 must keep its copy, or the copy back below would have
  // nothing to restore.
  hercules.Clear();
  EXPECT_EQ(CountColour(hercules, 1), 0);
  const uint64_t frame = hercules.frameCounter();
  hercules.CopyPage(1, 0);
  EXPECT_EQ(hercules.pixels(), drawn);
  EXPECT_GT(hercules.frameCounter(), frame);
  // The pages are numbered 0 and 1, so 2 is the first number out of range.
  EXPECT_EQ(ErrorNumberOf([&] { hercules.CopyPage(2, 0); }), 5);
}

TEST(VideoPages, FrameCounterFollowsPageZero) {
  pc::Video video = InMode(3);
  uint64_t frame = video.frameCounter();
  video.PSet(1, 1, 1);
  EXPECT_GT(video.frameCounter(), frame);
  frame = video.frameCounter();
  video.CopyPage(0, 1);  // only page 1 changes
  EXPECT_EQ(video.frameCounter(), frame);
  video.Paint(100, 100, 1, 1);
  EXPECT_GT(video.frameCounter(), frame);
}

TEST(VideoGlyph, NinthColumnRepeatsOnlyForLineDrawing) {
  const uint8_t rows[2] = {0xFF, 0x81};
  // The repeated column belongs to codes 0xC0 to 0xDF. Both ends of that range are tried, and so
  // are 0xBF and 0xE0 just outside it.
  for (const auto& [code, ninthLit] : {std::pair<uint8_t, bool>{0xC4, true},
                                       {0xDF, true},
                                       {0xC0, true},
                                       {0xBF, false},
                                       {0xE0, false},
                                       {'-', false}}) {
    SCOPED_TRACE(static_cast<int>(code));
    pc::Video video = InMode(3);
    video.FilledBox(0, 0, 20, 5, 1);  // the glyph is opaque
    video.DrawGlyph(2, 1, rows, 2, 9, code, 1, 0);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(video.Point(2 + x, 1), 1);
    // The cell starts at column 2, so its ninth column is 10. Without the repeat it is drawn in
    // the background colour, which clears the lit box beneath.
    EXPECT_EQ(video.Point(10, 1), ninthLit ? 1 : 0);
    // The second row, 0x81, has its second bit clear, so the background must replace the lit pixel
    // here.
    EXPECT_EQ(video.Point(3, 2), 0);
    EXPECT_EQ(video.Point(11, 1), 1);  // outside the cell
  }
}

TEST(VideoGlyph, IsClippedAtTheBottom) {
  pc::Video video = InMode(3);
  const uint8_t rows[14] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  video.DrawGlyph(0, 336, rows, 14, 9, 0xDB, 1, 0);
  // Rows 336 to 347 are on the screen, so 12 of the 14 show. Code 0xDB repeats its eighth column,
  // which makes them nine pixels wide.
  EXPECT_EQ(CountColour(video, 1), 9 * 12);
}

// The glyph drawn by rows, clipped once, against the cell worked out pixel by
// pixel, at every edge of the screen and past it.
TEST(VideoGlyph, RowsMatchAPixelByPixelCellAtEveryEdge) {
  const uint8_t rows[14] = {0x81, 0xFF, 0x00, 0x3C, 0xA5, 0x5A, 0x01,
                            0x80, 0x18, 0xE7, 0x0F, 0xF0, 0x66, 0x99};
  // The places cover cells cut by each edge, cells wholly outside, such as (-9, 0) and (720, 0),
  // and one wholly inside. At (711, 340) the cell just fits in width but loses its last six rows.
  const std::pair<int, int> places[] = {{-5, 3},  {-9, 0},    {0, -10}, {715, 100}, {711, 340},
                                        {720, 0}, {300, 348}, {-3, -7}, {100, 100}};
  for (const auto& [x, y] : places) {
    for (const uint8_t code : {uint8_t{0xC4}, uint8_t{'A'}}) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " code " + std::to_string(code));
      pc::Video video = InMode(3);
      // The screen starts fully lit so that background pixels, written as 0, can be told from
      // pixels never touched.
      video.FilledBox(0, 0, 719, 347, 1);
      std::vector<uint8_t> expected = video.pixels();
      for (int row = 0; row < 14; ++row) {
        for (int column = 0; column < 9; ++column) {
          const int px = x + column;
          const int py = y + row;
          if (px < 0 || py < 0 || px >= 720 || py >= 348) continue;
          // The ninth column has no bit of its own: for 0xC4 it follows the lowest bit of the row,
          // and for 'A' it is background.
          const bool lit = column < 8 ? (rows[row] & (0x80 >> column)) != 0
                                      : code == 0xC4 && (rows[row] & 1) != 0;
          expected[static_cast<size_t>(py) * 720 + px] = lit ? 1 : 0;
        }
      }
      video.DrawGlyph(x, y, rows, 14, 9, code, 1, 0);
      EXPECT_EQ(video.pixels(), expected);
    }
  }
}

// The picture decoded eight pixels at a time against a decoding bit by bit,
// with a width that leaves a part byte at the end of each row.
TEST(VideoImage, PlanesDecodeAsPixelByPixel) {
  const int w = 13;
  const int h = 3;
  std::vector<uint8_t> data;
  // 13 pixels need two bytes per plane, so three rows of four planes take 24 bytes. The products
  // wrap at 256, giving a varied mix of bits.
  for (int i = 0; i < 4 * 2 * h; ++i) data.push_back(static_cast<uint8_t>(i * 37 + 11));
  pc::Video video = InMode(12);
  video.PutImage(600, 470, Words(w, h, data));
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) {
      int colour = 0;
      for (int plane = 0; plane < 4; ++plane) {
        const uint8_t bits = data[static_cast<size_t>((row * 4 + plane) * 2 + column / 8)];
        if (bits & (0x80 >> (column % 8))) colour |= 1 << plane;
      }
      EXPECT_EQ(video.Point(600 + column, 470 + row), colour) << column << "," << row;
    }
  }
}

// The changed area a host copies: what each primitive touched, clipped, the
// union of everything since the last call, and nothing for a draw off screen.
TEST(VideoChangedArea, HoldsWhatEachPrimitiveTouched) {
  struct Case {
    const char* name;
    std::function<void(pc::Video&)> draw;
    // The right and bottom edges are exclusive: a single pixel at (5, 6) is {5, 6, 6, 7}.
    pc::PixelRect area;
  };
  const std::vector<int16_t> picture = Words(3, 2, std::vector<uint8_t>(8, 0xFF));
  // The glyph is all background on a blank screen, yet its cell must still count as changed:
  // glyphs report the area they write, whether or not the pixels differ.
  const uint8_t glyph[16] = {};
  const Case cases[] = {
      {"pset", [](pc::Video& v) { v.PSet(5, 6, 3); }, {5, 6, 6, 7}},
      {"line", [](pc::Video& v) { v.Line(30, 20, 10, 25, 3); }, {10, 20, 31, 26}},
      {"line off the edge",
       [](pc::Video& v) { v.Line(-50, 470, 700, 490, 3); },
       {0, 470, 640, 480}},
      {"filled box", [](pc::Video& v) { v.FilledBox(630, 5, 700, 1, 3); }, {630, 1, 640, 6}},
      {"circle", [](pc::Video& v) { v.Circle(100, 100, 10, 3); }, {90, 90, 111, 111}},
      {"picture", [&](pc::Video& v) { v.PutImage(7, 8, picture); }, {7, 8, 10, 10}},
      {"glyph",
       [&](pc::Video& v) { v.DrawGlyph(636, 10, glyph, 16, 8, 'a', 15, 0); },
       {636, 10, 640, 26}},
      {"two",
       [](pc::Video& v) {
         v.PSet(1, 1, 3);
         v.PSet(9, 4, 3);
       },
       {1, 1, 10, 5}},
      {"off screen",
       [](pc::Video& v) {
         v.PSet(-1, 3, 3);
         v.Line(700, 0, 800, 10, 3);
       },
       {}},
      {"clear", [](pc::Video& v) { v.Clear(); }, {0, 0, 640, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::Video video = InMode(12);
    // The mode switch marks the whole screen. Taking that area here empties the record, so the
    // next take shows only what the case draws.
    EXPECT_EQ(video.TakeChangedArea(), (pc::PixelRect{0, 0, 640, 480}));  // the mode switch
    const uint64_t frame = video.frameCounter();
    c.draw(video);
    EXPECT_EQ(video.TakeChangedArea(), c.area);
    // Taking the area also resets it, so a second take without drawing is empty.
    EXPECT_EQ(video.TakeChangedArea(), pc::PixelRect{});
    // The frame counter moves exactly when there is something to copy, so a draw wholly off the
    // screen leaves it alone.
    EXPECT_EQ(video.frameCounter() > frame, !c.area.empty());
  }
}

// The cursor's box drawn again where it stands: no pixel and no frame
// changes, but the text under it still counts as drawn over. A line that
// changes one pixel of its run counts as changed along all of it.
TEST(VideoChangedArea, ALineDrawnAgainOverItselfChangesNoFrame) {
  // Declared before the video, the observer outlives it, so the pointer handed over stays valid
  // for the video's whole life.
  struct Seen : pc::GraphicsObserver {
    std::vector<pc::PixelRect> areas;
    void GraphicsDrawn(const pc::PixelRect& area) override { areas.push_back(area); }
  } seen;
  pc::Video video = InMode(12);
  video.SetGraphicsObserver(&seen);
  video.Box(10, 10, 20, 30, 15);
  // Clears what the mode switch and the first box left pending, so that the second box is judged
  // alone.
  video.TakeChangedAreas();
  uint64_t frame = video.frameCounter();
  const std::vector<uint8_t> before = video.pixels();
  seen.areas.clear();

  video.Box(10, 10, 20, 30, 15);
  EXPECT_EQ(video.frameCounter(), frame);
  EXPECT_EQ(video.TakeChangedArea(), pc::PixelRect{});
  EXPECT_EQ(video.pixels(), before);
  // The box reaches the observer as four separate lines in the order top, right, bottom, left,
  // with the corners shared. The observer is told even though no pixel changed.
  EXPECT_EQ(seen.areas, (std::vector<pc::PixelRect>{
                            {10, 10, 21, 11}, {20, 10, 21, 31}, {10, 30, 21, 31}, {10, 10, 11, 31}}));

  // Spoils one pixel of the right edge, so that redrawing that edge has a single real change to
  // make.
  video.PSet(20, 25, 1);
  video.TakeChangedAreas();
  frame = video.frameCounter();
  video.Line(20, 10, 20, 30, 15);
  EXPECT_GT(video.frameCounter(), frame);
  EXPECT_EQ(video.TakeChangedArea(), (pc::PixelRect{20, 10, 21, 31}));
  EXPECT_EQ(video.pixels(), before);
}

TEST(VideoScroll, MovesRowsUpAndBlanksTheFreedOnes) {
  pc::Video video = InMode(12);
  // The colours run from 1 to 15 and are never 0, so a blanked row stands out. Their period of 15
  // differs from the scroll of 16, so a row that failed to move shows the wrong colour.
  for (int y = 0; y < 480; ++y) video.PSet(5, y, y % 15 + 1);
  // The window includes rows 16 and 479. Row 32 moves to 16 and row 479 to 463, which frees the
  // last 16 rows.
  video.ScrollUp(16, 479, 16);
  EXPECT_EQ(video.Point(5, 0), 1);  // above the window: kept
  EXPECT_EQ(video.Point(5, 16), 32 % 15 + 1);
  EXPECT_EQ(video.Point(5, 463), 479 % 15 + 1);
  for (int y = 464; y < 480; ++y) EXPECT_EQ(video.Point(5, y), 0);
}

}  // namespace

// What a move draws with the link up: its squares near the bottom, the turn
// banner at the top, the move text at the side. Each case's areas are added
// in order to four free rectangles.
TEST(VideoChangedAreas, FarApartStayApartAndNearTogetherMerge) {
  using pc::PixelRect;
  using Areas = pc::Video::ChangedAreas;
  struct Case {
    const char* name;
    std::vector<PixelRect> added;
    Areas expected;
  };
  const PixelRect banner{500, 0, 640, 16};
  const PixelRect square{100, 400, 140, 440};
  const PixelRect nextSquare{140, 400, 180, 440};
  // Rectangles that share an edge merge, as no unchanged pixel is added. When all four places are
  // taken, the newcomer joins the one that grows least: {0, 20, 10, 30} turns {0, 0, 10, 10} into
  // {0, 0, 10, 30}, against a strip 390 rows high with the one at row 400.
  std::vector<Case> cases = {
      {"one", {square}, {square}},
      {"the same twice", {square, square}, {square}},
      {"touching squares merge", {square, nextSquare}, {PixelRect{100, 400, 180, 440}}},
      {"banner and square apart", {square, banner}, {square, banner}},
      {"inside one: nothing grows",
       {PixelRect{0, 0, 640, 480}, banner},
       {PixelRect{0, 0, 640, 480}}},
      {"empty adds nothing", {PixelRect{}, square, PixelRect{5, 5, 5, 9}}, {square}},
      {"a fifth far one joins the cheapest",
       {PixelRect{0, 0, 10, 10}, PixelRect{600, 0, 610, 10}, PixelRect{0, 400, 10, 410},
        PixelRect{600, 400, 610, 410}, PixelRect{0, 20, 10, 30}},
       {PixelRect{0, 0, 10, 30}, PixelRect{600, 0, 610, 10}, PixelRect{0, 400, 10, 410},
        PixelRect{600, 400, 610, 410}}},
  };
  // The cursor's box drawn as four lines, then the banner.
  cases.push_back({"a box's edges merge before the banner does",
                   {PixelRect{100, 400, 140, 401}, PixelRect{100, 439, 140, 440},
                    PixelRect{100, 400, 101, 440}, PixelRect{139, 400, 140, 440}, banner},
                   {PixelRect{100, 400, 140, 440}, banner}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All four places start empty. The expected lists are filled up with empty rectangles too, so
    // the comparison covers the unused places and the order.
    Areas areas{};
    for (const PixelRect& area : c.added) pc::AddChangedArea(areas, area);
    EXPECT_EQ(areas, c.expected);
  }
}

// The video keeps a square and the banner apart, and the bounding rectangle
// still holds both.
TEST(VideoChangedAreas, VideoKeepsTheBannerApartFromTheBoard) {
  pc::Video video = InMode(12);
  // Without this, the whole-screen area from the mode switch would contain both boxes and they
  // could not be seen apart.
  video.TakeChangedAreas();
  video.FilledBox(100, 400, 139, 439, 4);
  video.FilledBox(500, 0, 639, 15, 14);
  const pc::Video::ChangedAreas areas = video.TakeChangedAreas();
  EXPECT_EQ(areas[0], (pc::PixelRect{100, 400, 140, 440}));
  EXPECT_EQ(areas[1], (pc::PixelRect{500, 0, 640, 16}));
  EXPECT_TRUE(areas[2].empty());
  // Both ways of taking share one record, so taking the list leaves nothing for the bounding
  // rectangle.
  EXPECT_EQ(video.TakeChangedArea(), pc::PixelRect{});
  // The same boxes in the same colours are drawn again and still count as changed: unlike a line,
  // a filled box is not compared with what is already on the screen.
  video.FilledBox(100, 400, 139, 439, 4);
  video.FilledBox(500, 0, 639, 15, 14);
  EXPECT_EQ(video.TakeChangedArea(), (pc::PixelRect{100, 0, 640, 440}));
}

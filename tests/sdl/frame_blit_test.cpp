// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The frame copied into a window surface: the changed area only, scaled.

#include "host/sdl/frame_blit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::array<uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Surface {
  Surface(int w, int h, Uint32 format)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 0, format)) {}
  ~Surface() { SDL_FreeSurface(surface); }
  Uint32 At(int x, int y) const {
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    if (surface->format->BytesPerPixel == 2) return reinterpret_cast<const uint16_t*>(row)[x];
    return reinterpret_cast<const uint32_t*>(row)[x];
  }
  Uint32 Colour(int index) const {
    const uint32_t rgb = kPalette[index];
    return SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                      static_cast<Uint8>(rgb));
  }
  SDL_Surface* surface;
};

// A frame of 5 x 4 whose pixel (x, y) holds palette index (x + 4 * y) % 16.
std::vector<uint8_t> Pattern() {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) pixels.push_back(static_cast<uint8_t>((x + 4 * y) % 16));
  }
  return pixels;
}

TEST(FrameBlit, WholeMultiplesCentredAndShrunkKeepingTheAspect) {
  EXPECT_EQ(host::Letterbox(1280, 960, 640, 480).w, 1280);
  const SDL_Rect wide = host::Letterbox(1400, 1000, 640, 480);
  EXPECT_EQ((std::array{wide.x, wide.y, wide.w, wide.h}), (std::array{60, 20, 1280, 960}));
  const SDL_Rect small = host::Letterbox(320, 400, 640, 480);
  EXPECT_EQ((std::array{small.x, small.y, small.w, small.h}), (std::array{0, 80, 320, 240}));
}

// Only the output pixels that show the changed area are written, each with
// the colour of the frame pixel under it, in 4- and 2-byte formats, at whole
// multiples (1 and 2 write each frame pixel in turn, 3 looks each column up)
// and at a size that is none.
TEST(FrameBlit, WritesOnlyTheScaledChangedArea) {
  const std::vector<uint8_t> pixels = Pattern();
  const host::FrameView frame{5, 4, pixels.data(), &kPalette};
  const pc::PixelRect area{1, 2, 4, 3};
  struct Case {
    Uint32 format;
    SDL_Rect place;
  };
  for (const Case& c :
       {Case{SDL_PIXELFORMAT_XRGB8888, {3, 1, 10, 8}}, Case{SDL_PIXELFORMAT_RGB565, {0, 0, 15, 12}},
        Case{SDL_PIXELFORMAT_XRGB8888, {2, 2, 7, 6}}, Case{SDL_PIXELFORMAT_XRGB8888, {5, 3, 5, 4}},
        Case{SDL_PIXELFORMAT_RGB565, {1, 2, 10, 8}}}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(c.format) + std::to_string(c.place.w));
    Surface out(20, 16, c.format);
    const auto allBits = (uint64_t{1} << (8 * out.surface->format->BytesPerPixel)) - 1;
    const Uint32 untouched = 0x1234 & static_cast<Uint32>(allBits);
    SDL_FillRect(out.surface, nullptr, untouched);
    const SDL_Rect written = host::BlitArea(frame, area, out.surface, c.place);
    const SDL_Rect expected = host::ScaledArea(c.place, 5, 4, area);
    EXPECT_EQ((std::array{written.x, written.y, written.w, written.h}),
              (std::array{expected.x, expected.y, expected.w, expected.h}));
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 20; ++x) {
        const int fx = (x - c.place.x) * 5 / c.place.w;
        const int fy = (y - c.place.y) * 4 / c.place.h;
        const bool inside = x >= c.place.x && y >= c.place.y && fx >= area.left &&
                            fx < area.right && fy >= area.top && fy < area.bottom;
        EXPECT_EQ(out.At(x, y), inside ? out.Colour(pixels[fy * 5 + fx]) : untouched)
            << x << "," << y;
      }
    }
  }
}

// A blit tells whether it changed a pixel, so that drawing what is already
// shown sends nothing to the window: at a whole multiple (rows repeated),
// at one that is none, in both pixel sizes.
TEST(FrameBlit, TellsWhetherAnyPixelChanged) {
  std::vector<uint8_t> pixels = Pattern();
  const host::FrameView frame{5, 4, pixels.data(), &kPalette};
  for (const Uint32 format : {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_RGB565}) {
    for (const SDL_Rect place :
         {SDL_Rect{0, 0, 10, 8}, SDL_Rect{1, 1, 7, 6}, SDL_Rect{3, 2, 5, 4}}) {
      SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + " " + std::to_string(place.w));
      Surface out(12, 10, format);
      bool changed = false;
      host::BlitArea(frame, pc::PixelRect{0, 0, 5, 4}, out.surface, place, &changed);
      EXPECT_TRUE(changed);  // black before
      host::BlitArea(frame, pc::PixelRect{0, 0, 5, 4}, out.surface, place, &changed);
      EXPECT_FALSE(changed);
      pixels[2 * 5 + 3] = 9;  // in the last row of the area, not the first
      const SDL_Rect rows =
          host::BlitArea(frame, pc::PixelRect{1, 1, 5, 3}, out.surface, place, &changed);
      EXPECT_TRUE(changed);
      // Cut to the output rows that show frame row 2.
      const SDL_Rect row2 = host::ScaledArea(place, 5, 4, pc::PixelRect{1, 2, 5, 3});
      EXPECT_EQ((std::array{rows.x, rows.y, rows.w, rows.h}),
                (std::array{row2.x, row2.y, row2.w, row2.h}));
      pixels[2 * 5 + 3] = 0x0F & (3 + 4 * 2);
      host::BlitArea(frame, pc::PixelRect{1, 1, 5, 3}, out.surface, place, &changed);
      EXPECT_TRUE(changed);  // back to what it was
      host::BlitArea(frame, pc::PixelRect{1, 1, 5, 3}, out.surface, place, &changed);
      EXPECT_FALSE(changed);
    }
  }
}

}  // namespace

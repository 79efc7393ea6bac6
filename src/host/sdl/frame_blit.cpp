// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Scaled copies of the frame into the window's surface.

#include "host/sdl/frame_blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace host {
namespace {

// The first output pixel (from the start of `outSize`) that shows source
// pixel `source` or one after it: output pixel d shows floor(d * size / outSize).
int FirstShowing(int source, int size, int outSize) {
  return static_cast<int>((int64_t{source} * outSize + size - 1) / size);
}

// The output rows and columns of `out` with, for each output column, the
// frame column it shows.
// `repeat`: where the place is a whole multiple of the frame, how many output
// columns each frame column fills (0 otherwise).
struct Mapping {
  SDL_Rect out;
  std::vector<int> sourceColumn;
  int repeat = 0;
};

Mapping MapArea(const FrameView& frame, const pc::PixelRect& area, const SDL_Rect& place) {
  Mapping mapping{ScaledArea(place, frame.width, frame.height, area), {}};
  mapping.sourceColumn.resize(static_cast<size_t>(std::max(mapping.out.w, 0)));
  for (int i = 0; i < mapping.out.w; ++i) {
    const int64_t d = mapping.out.x + i - place.x;
    mapping.sourceColumn[i] = static_cast<int>(d * frame.width / place.w);
  }
  const int multiple = place.w / frame.width;
  if (multiple >= 1 && place.w == multiple * frame.width &&
      (mapping.out.x - place.x) % multiple == 0 && mapping.out.w % multiple == 0) {
    mapping.repeat = multiple;
  }
  return mapping;
}

// Writes one output row from frame row `in`; whether a pixel took a new value
// (with kTell; without, the row is only written: reading the window's fresh
// memory first cost the first frame 0.7 ms at scale 2). A whole multiple
// writes each frame pixel `repeat` times, with no look-up of its column: the
// window's first frame at scale 2 is 1.2 million pixels.
template <bool kTell, typename Pixel>
bool WriteRow(const uint8_t* in, const Mapping& mapping, Pixel* out,
              const std::array<Pixel, 16>& colours) {
  Pixel differ = 0;
  const auto put = [&](Pixel& at, Pixel colour) {
    if constexpr (kTell) differ |= at ^ colour;
    at = colour;
  };
  const int width = mapping.out.w;
  const uint8_t* from = in + (width > 0 ? mapping.sourceColumn[0] : 0);
  if (mapping.repeat == 1) {
    for (int i = 0; i < width; ++i) put(out[i], colours[from[i] & 0x0F]);
  } else if (mapping.repeat == 2) {
    for (int i = 0; i < width / 2; ++i) {
      const Pixel colour = colours[from[i] & 0x0F];
      put(out[2 * i], colour);
      put(out[2 * i + 1], colour);
    }
  } else {
    for (int i = 0; i < width; ++i) put(out[i], colours[in[mapping.sourceColumn[i]] & 0x0F]);
  }
  return !kTell || differ != 0;
}

// The output rows [first, end) holding every pixel that took a new value
// (first == end: none); a row that repeats the one above changes with it.
struct ChangedRows {
  int first = 0;
  int end = 0;
};

template <bool kTell, typename Pixel>
ChangedRows WriteRows(const FrameView& frame, const Mapping& mapping, SDL_Surface* surface,
                      const SDL_Rect& place, const std::array<Pixel, 16>& colours) {
  ChangedRows rows{mapping.out.y, mapping.out.y};
  bool rowChanged = false;
  auto* base = static_cast<uint8_t*>(surface->pixels);
  const size_t rowBytes = sizeof(Pixel) * static_cast<size_t>(mapping.out.w);
  int previousSource = -1;
  const Pixel* previousRow = nullptr;
  for (int y = mapping.out.y; y < mapping.out.y + mapping.out.h; ++y) {
    auto* out =
        reinterpret_cast<Pixel*>(base + static_cast<ptrdiff_t>(y) * surface->pitch) + mapping.out.x;
    const int source = static_cast<int>(int64_t{y - place.y} * frame.height / place.h);
    if (source == previousSource) {
      // A whole multiple repeats each frame row: copy the output row above.
      std::memcpy(out, previousRow, rowBytes);
    } else {
      const uint8_t* in = frame.pixels + static_cast<size_t>(source) * frame.width;
      rowChanged = WriteRow<kTell>(in, mapping, out, colours);
      previousSource = source;
      previousRow = out;
    }
    if (rowChanged) {
      if (rows.first == rows.end) rows.first = y;
      rows.end = y + 1;
    }
  }
  return rows;
}

template <typename Pixel>
std::array<Pixel, 16> MappedPalette(const FrameView& frame, const SDL_PixelFormat* format) {
  std::array<Pixel, 16> colours{};
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = (*frame.palette)[i];
    colours[i] =
        static_cast<Pixel>(SDL_MapRGB(format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  }
  return colours;
}

// Any other surface format: one pixel at a time through SDL itself.
void FillPixels(const FrameView& frame, const Mapping& mapping, SDL_Surface* surface,
                const SDL_Rect& place) {
  const auto colours = MappedPalette<uint32_t>(frame, surface->format);
  for (int y = mapping.out.y; y < mapping.out.y + mapping.out.h; ++y) {
    const int source = static_cast<int>(int64_t{y - place.y} * frame.height / place.h);
    const uint8_t* in = frame.pixels + static_cast<size_t>(source) * frame.width;
    for (int i = 0; i < mapping.out.w; ++i) {
      SDL_Rect dot{mapping.out.x + i, y, 1, 1};
      SDL_FillRect(surface, &dot, colours[in[mapping.sourceColumn[i]] & 0x0F]);
    }
  }
}

}  // namespace

SDL_Rect Letterbox(int outWidth, int outHeight, int width, int height) {
  const int multiple = std::min(outWidth / width, outHeight / height);
  int w = width * multiple;
  int h = height * multiple;
  if (multiple < 1) {
    if (outWidth * height <= outHeight * width) {
      w = outWidth;
      h = outWidth * height / width;
    } else {
      h = outHeight;
      w = outHeight * width / height;
    }
  }
  return SDL_Rect{(outWidth - w) / 2, (outHeight - h) / 2, std::max(w, 1), std::max(h, 1)};
}

SDL_Rect ScaledArea(const SDL_Rect& place, int width, int height, const pc::PixelRect& area) {
  const int left = FirstShowing(area.left, width, place.w);
  const int top = FirstShowing(area.top, height, place.h);
  const int right = FirstShowing(area.right, width, place.w);
  const int bottom = FirstShowing(area.bottom, height, place.h);
  return SDL_Rect{place.x + left, place.y + top, right - left, bottom - top};
}

SDL_Rect BlitArea(const FrameView& frame, const pc::PixelRect& area, SDL_Surface* surface,
                  const SDL_Rect& place, bool* changed) {
  if (changed != nullptr) *changed = false;
  const Mapping mapping = MapArea(frame, area, place);
  if (mapping.out.w <= 0 || mapping.out.h <= 0) return mapping.out;
  const int bytes = surface->format->BytesPerPixel;
  if (bytes != 4 && bytes != 2) {
    FillPixels(frame, mapping, surface, place);
    if (changed != nullptr) *changed = true;
    return mapping.out;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return SDL_Rect{0, 0, 0, 0};
  if (changed == nullptr) {
    if (bytes == 4) {
      WriteRows<false>(frame, mapping, surface, place,
                       MappedPalette<uint32_t>(frame, surface->format));
    } else {
      WriteRows<false>(frame, mapping, surface, place,
                       MappedPalette<uint16_t>(frame, surface->format));
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return mapping.out;
  }
  const ChangedRows rows = bytes == 4
                               ? WriteRows<true>(frame, mapping, surface, place,
                                                 MappedPalette<uint32_t>(frame, surface->format))
                               : WriteRows<true>(frame, mapping, surface, place,
                                                 MappedPalette<uint16_t>(frame, surface->format));
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  *changed = rows.first != rows.end;
  return SDL_Rect{mapping.out.x, rows.first, mapping.out.w, rows.end - rows.first};
}

}  // namespace host

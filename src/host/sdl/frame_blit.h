// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The machine's frame into the window's own surface: where it goes (whole
// pixels, centred) and the copy of a changed area, scaled, in the surface's
// pixel format. No renderer and no texture: the surface is what the window
// shows, so that a small change costs a small copy and a small update.

#include <SDL.h>

#include <array>
#include <cstdint>

#include "pc/video.h"

namespace host {

// A frame of palette indices, row by row, and the palette's RGB (0xRRGGBB).
struct FrameView {
  int width = 0;
  int height = 0;
  const uint8_t* pixels = nullptr;
  const std::array<uint32_t, 16>* palette = nullptr;
};

// Where a frame of width x height goes in an output of outWidth x outHeight:
// the largest whole multiple that fits, centred; when not even one pixel per
// pixel fits, the largest rectangle of the same aspect.
SDL_Rect Letterbox(int outWidth, int outHeight, int width, int height);

// The output pixels that show `area` of the frame when the frame fills
// `place` (each output pixel shows the frame pixel under it, nearest).
SDL_Rect ScaledArea(const SDL_Rect& place, int width, int height, const pc::PixelRect& area);

// Writes `area` of the frame into `surface` (2 or 4 bytes a pixel; other
// formats through SDL_FillRect), scaled into `place`; returns the output
// rectangle written. `changed`, when given, tells whether any pixel there
// took a new value, and the rectangle returned is then cut to the rows that
// did: a primitive that drew what was already there (the cursor drawn again
// on its square after the edge's beep, a full redraw after a loaded game)
// needs little or nothing sent to the window.
SDL_Rect BlitArea(const FrameView& frame, const pc::PixelRect& area, SDL_Surface* surface,
                  const SDL_Rect& place, bool* changed = nullptr);

}  // namespace host

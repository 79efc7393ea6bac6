// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Code page 437 glyphs, generated at build time from Debian's console fonts
// (tools/fontgen.cpp): bit 7 of each row byte is the leftmost pixel.

#include <cstdint>

namespace pc {

extern const uint8_t kGlyphs8x16[256][16];
extern const uint8_t kGlyphs8x14[256][14];

}  // namespace pc

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The window's icon, made at build time from a piece picture (tools/icongen.cpp).

#include <cstdint>

namespace host {

extern const int kIconSizePx;
// kIconSizePx x kIconSizePx pixels, row by row, 0xAARRGGBB.
extern const uint32_t kIconArgb[];

}  // namespace host

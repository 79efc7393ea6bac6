// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The registers of an interrupt 33h call: the function number in AX, its
// arguments and results in AX to DX.

#include <cstdint>

namespace pc {

struct MouseRegisters {
  int16_t ax = 0;
  int16_t bx = 0;
  int16_t cx = 0;
  int16_t dx = 0;
};

}  // namespace pc

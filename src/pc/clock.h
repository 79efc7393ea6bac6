// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The BIOS clock: the timer chip's channel 0 divides 1193182 Hz by 65536, so
// the BIOS counts about 18.2065 ticks a second, one every ~54.925 ms.

#include <cmath>
#include <cstdint>

namespace pc {

inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
inline constexpr double kMsPerTick = 1000.0 / kTicksPerSecond;

// Whole ticks elapsed at machine time `ms` (a time exactly on a tick boundary
// counts that tick even after rounding).
inline uint32_t TicksAt(double ms) {
  return static_cast<uint32_t>(std::floor(ms / kMsPerTick + 1e-7));
}

// The first tick boundary strictly after `ms`.
inline double NextTickMs(double ms) {
  return (TicksAt(ms) + 1.0) * kMsPerTick;
}

}  // namespace pc

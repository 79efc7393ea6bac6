// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Segment 0 of the PC's memory: the interrupt-vector table (0000:0000-03FF)
// and the BIOS data area (0000:0400 onward), byte-addressed.

#include <array>
#include <cstdint>

namespace pc {

class LowMemory {
 public:
  LowMemory();  // power-on contents: BIOS data area set up, vector 1Bh at a DOS handler
  uint8_t Peek(uint16_t offset) const { return bytes_[offset]; }
  void Poke(uint16_t offset, uint8_t value) { bytes_[offset] = value; }
  uint16_t PeekWord(uint16_t offset) const;
  void PokeWord(uint16_t offset, uint16_t value);

 private:
  std::array<uint8_t, 65536> bytes_{};
};

// The interrupt-1Bh (Ctrl-Break) vector lives at 0000:006C, offset then segment.
inline constexpr uint16_t kCtrlBreakVector = 0x006C;
// F000:FF53, the BIOS's return-only handler (IRET).
inline constexpr uint16_t kBiosIretSegment = 0xF000;
inline constexpr uint16_t kBiosIretOffset = 0xFF53;

}  // namespace pc

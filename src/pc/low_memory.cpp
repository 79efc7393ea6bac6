// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/low_memory.h"

#include "pc/serial/serial_ports.h"

namespace pc {

namespace {

// Where DOS's own Ctrl-Break handler sits in our machine: inside the DOS
// kernel's segment, as on a machine freshly booted into DOS.
constexpr uint16_t kDosBreakSegment = 0x0070;
constexpr uint16_t kDosBreakOffset = 0x0147;

// BIOS data area fields (offsets in segment 0).
constexpr uint16_t kComBaseAddresses = 0x0400;  // four words: I/O bases of COM1..COM4
constexpr uint16_t kKeyboardHead = 0x041A;
constexpr uint16_t kKeyboardTail = 0x041C;
constexpr uint16_t kKeyboardBufferStart = 0x0480;
constexpr uint16_t kKeyboardBufferEnd = 0x0482;

}  // namespace

LowMemory::LowMemory() {
  PokeWord(kCtrlBreakVector, kDosBreakOffset);
  PokeWord(kCtrlBreakVector + 2, kDosBreakSegment);

  for (uint16_t i = 0; i < kComPortCount; ++i)
    PokeWord(static_cast<uint16_t>(kComBaseAddresses + 2 * i), kComBases[i]);

  // The type-ahead buffer: 16 slots from 40:001E to 40:003D, empty.
  PokeWord(kKeyboardBufferStart, 0x001E);
  PokeWord(kKeyboardBufferEnd, 0x003E);
  PokeWord(kKeyboardHead, 0x001E);
  PokeWord(kKeyboardTail, 0x001E);
}

uint16_t LowMemory::PeekWord(uint16_t offset) const {
  // Words are little-endian and wrap at the end of the segment, as on the 8086.
  uint16_t high = bytes_[static_cast<uint16_t>(offset + 1)];
  return static_cast<uint16_t>(bytes_[offset] | high << 8);
}

void LowMemory::PokeWord(uint16_t offset, uint16_t value) {
  bytes_[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes_[static_cast<uint16_t>(offset + 1)] = static_cast<uint8_t>(value >> 8);
}

}  // namespace pc

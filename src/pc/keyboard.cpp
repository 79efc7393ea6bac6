// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/keyboard.h"

#include "pc/low_memory.h"

namespace pc {

namespace {

constexpr uint16_t kHead = 0x041A;
constexpr uint16_t kTail = 0x041C;
constexpr uint16_t kBufferStart = 0x0480;
constexpr uint16_t kBufferEnd = 0x0482;
// The pointers are offsets from segment 40h, i.e. from 0000:0400.
constexpr uint16_t kBiosDataSegmentBase = 0x0400;

}  // namespace

BiosKeyboard::BiosKeyboard(LowMemory& memory) : memory_(memory) {
  uint16_t start = memory_.PeekWord(kBufferStart);
  memory_.PokeWord(kHead, start);
  memory_.PokeWord(kTail, start);
}

// The slot after `pointer`, wrapping from the buffer's end to its start as the
// BIOS does (a pointer at or past the end also wraps, so a damaged pointer
// cannot walk through all of memory).
static uint16_t NextSlot(const LowMemory& memory, uint16_t pointer) {
  auto next = static_cast<uint16_t>(pointer + 2);
  if (next >= memory.PeekWord(kBufferEnd)) next = memory.PeekWord(kBufferStart);
  return next;
}

bool BiosKeyboard::Push(KeyWord key) {
  uint16_t tail = memory_.PeekWord(kTail);
  uint16_t next = NextSlot(memory_, tail);
  if (next == memory_.PeekWord(kHead)) return false;
  memory_.PokeWord(static_cast<uint16_t>(kBiosDataSegmentBase + tail),
                   static_cast<uint16_t>(key.character | key.scanCode << 8));
  memory_.PokeWord(kTail, next);
  return true;
}

std::optional<KeyWord> BiosKeyboard::Pop() {
  uint16_t head = memory_.PeekWord(kHead);
  if (head == memory_.PeekWord(kTail)) return std::nullopt;
  uint16_t word = memory_.PeekWord(static_cast<uint16_t>(kBiosDataSegmentBase + head));
  memory_.PokeWord(kHead, NextSlot(memory_, head));
  return KeyWord{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}

bool BiosKeyboard::Empty() const {
  return memory_.PeekWord(kHead) == memory_.PeekWord(kTail);
}

}  // namespace pc

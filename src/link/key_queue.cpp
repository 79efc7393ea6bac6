// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Key queueing through the BIOS type-ahead buffer in the BIOS data area.

#include "link/key_queue.h"

#include <algorithm>
#include <cstdint>

#include "pc/pc.h"

namespace {

constexpr uint16_t kHeadPointer = 0x041A;  // low byte of the head offset from segment 40h
constexpr uint16_t kTailPointer = 0x041C;  // low byte of the tail offset
constexpr uint16_t kFirstSlot = 0x041E;    // character byte of slot 1; slots are words
constexpr uint8_t kBufferStart = 0x1E;     // the head offset of an empty buffer
constexpr std::size_t kMostKeys = 15;      // 16 slots, one always free

}  // namespace

// Rewrites head and tail so that the buffer holds exactly the queued keys:
// whatever was pending is dropped. Only the character bytes are written.
void QueueKeys(const std::string& text) {
  const std::size_t count = std::min(text.size(), kMostKeys);
  pc::Poke(0, kHeadPointer, kBufferStart);
  pc::Poke(0, kTailPointer, static_cast<uint8_t>(kBufferStart + 2 * count));
  for (std::size_t i = 0; i < count; ++i) {
    pc::Poke(0, static_cast<uint16_t>(kFirstSlot + 2 * i), static_cast<uint8_t>(text[i]));
  }
}

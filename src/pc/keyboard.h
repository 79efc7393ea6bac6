// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The BIOS type-ahead buffer in low memory: 16 word slots at 0000:041E-043D,
// each the character in the low byte and the scan code in the high byte; the
// head (next to read) at 0000:041A and the tail (next free) at 0000:041C hold
// offsets from segment 40h (001Eh-003Ch). Head equal to tail means empty, so
// the buffer holds 15 keys. Every key read goes through here.

#include <cstdint>
#include <optional>

namespace pc {

class LowMemory;

struct KeyWord {
  uint8_t character;
  uint8_t scanCode;
};

class BiosKeyboard {
 public:
  explicit BiosKeyboard(LowMemory& memory);  // sets the pointers to an empty buffer

  // Stores a key at the tail, as the keyboard interrupt does; false (key lost)
  // when the buffer is full.
  bool Push(KeyWord key);
  // Takes the key at the head, following whatever the pointers say.
  std::optional<KeyWord> Pop();
  bool Empty() const;

 private:
  LowMemory& memory_;
};

}  // namespace pc

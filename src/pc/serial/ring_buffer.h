// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A fixed-capacity first-in first-out queue in a ring, without allocation.
// Not locked: its owner guards it.

#include <array>
#include <cstddef>
#include <optional>

namespace pc {

template <typename T, std::size_t kCapacity>
class RingBuffer {
  static_assert(kCapacity > 0, "a ring buffer holds at least one element");

 public:
  static constexpr std::size_t capacity() { return kCapacity; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == kCapacity; }

  // Appends `value` at the back; false (and nothing stored) when full.
  bool Push(const T& value) {
    if (full()) return false;
    slots_[(head_ + size_) % kCapacity] = value;
    ++size_;
    return true;
  }

  // Removes and returns the oldest element; nothing when empty.
  std::optional<T> Pop() {
    if (empty()) return std::nullopt;
    T value = slots_[head_];
    head_ = (head_ + 1) % kCapacity;
    --size_;
    return value;
  }

  // The oldest element, left in place; nothing when empty.
  std::optional<T> Front() const {
    if (empty()) return std::nullopt;
    return slots_[head_];
  }

  void Clear() {
    head_ = 0;
    size_ = 0;
  }

 private:
  std::array<T, kCapacity> slots_{};
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

}  // namespace pc

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/serial/ring_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace pc {
namespace {

TEST(RingBuffer, KeepsOrderAcrossTheWrapAndRefusesWhenFull) {
  // With four slots and two already used and freed, 10 to 13 have to run past the end and reuse
  // the first two.
  RingBuffer<uint8_t, 4> ring;
  // Advance the head so that the next pushes wrap around the end.
  ASSERT_TRUE(ring.Push(1));
  ASSERT_TRUE(ring.Push(2));
  EXPECT_EQ(ring.Pop(), 1);
  EXPECT_EQ(ring.Pop(), 2);
  for (uint8_t value = 10; value < 14; ++value) EXPECT_TRUE(ring.Push(value));
  EXPECT_TRUE(ring.full());
  // A refused push must change nothing: the size stays 4 and the oldest value is still 10, not
  // overwritten by 99.
  EXPECT_FALSE(ring.Push(99));
  EXPECT_EQ(ring.size(), 4u);
  EXPECT_EQ(ring.Front(), 10);
  for (uint8_t value = 10; value < 14; ++value) EXPECT_EQ(ring.Pop(), value);
  EXPECT_TRUE(ring.empty());
  EXPECT_EQ(ring.Pop(), std::nullopt);
  EXPECT_EQ(ring.Front(), std::nullopt);
}

TEST(RingBuffer, ClearEmptiesAndLeavesItUsable) {
  RingBuffer<int, 3> ring;
  ring.Push(1);
  ring.Push(2);
  // One value is still held when Clear runs, with the head moved on. Three pushes fitting
  // afterwards shows that the whole capacity came back.
  ring.Pop();
  ring.Clear();
  EXPECT_TRUE(ring.empty());
  for (int value = 5; value < 8; ++value) EXPECT_TRUE(ring.Push(value));
  EXPECT_FALSE(ring.Push(8));
  for (int value = 5; value < 8; ++value) EXPECT_EQ(ring.Pop(), value);
}

}  // namespace
}  // namespace pc

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Key queueing through the BIOS keyboard buffer.

#include "link/key_queue.h"

#include <gtest/gtest.h>

#include "play_fixture.h"

namespace play_test {
namespace {

class KeyQueueTest : public GameTest {};

TEST_F(KeyQueueTest, WritesPointersAndCharacterBytesOnly) {
  Start(12);
  pc::Poke(0, 0x041F, 0x77);  // the scan-code byte of slot 1
  pc::Poke(0, 0x041B, 0x00);
  QueueKeys("MN");
  EXPECT_EQ(pc::Peek(0, 0x041A), 0x1E);
  EXPECT_EQ(pc::Peek(0, 0x041C), 0x1E + 4);
  EXPECT_EQ(pc::Peek(0, 0x041E), 'M');
  EXPECT_EQ(pc::Peek(0, 0x0420), 'N');
  EXPECT_EQ(pc::Peek(0, 0x041F), 0x77);
}

TEST_F(KeyQueueTest, PendingKeysAreLostAndOnlyFifteenAreQueued) {
  Start(12);
  machine().PressKey('z', 0x2C);
  QueueKeys("ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(TakeQueuedKeys(), "ABCDEFGHIJKLMNO");
  QueueKeys("1200\r");
  EXPECT_EQ(pc::InKey(), "1");
  EXPECT_EQ(TakeQueuedKeys(), "200\r");
}

}  // namespace
}  // namespace play_test

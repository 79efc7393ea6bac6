// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include "pc/low_memory.h"

namespace pc {
namespace {

TEST(LowMemoryTest, PowerOnHasDosBreakHandlerAndEmptyKeyBuffer) {
  LowMemory memory;
  uint16_t offset = memory.PeekWord(kCtrlBreakVector);
  uint16_t segment = memory.PeekWord(kCtrlBreakVector + 2);
  EXPECT_FALSE(segment == kBiosIretSegment && offset == kBiosIretOffset);
  EXPECT_NE(segment, 0);
  EXPECT_EQ(memory.PeekWord(0x0480), 0x001E);
  EXPECT_EQ(memory.PeekWord(0x0482), 0x003E);
  EXPECT_EQ(memory.PeekWord(0x041A), 0x001E);
  EXPECT_EQ(memory.PeekWord(0x041C), 0x001E);
}

TEST(LowMemoryTest, WordsAreLittleEndian) {
  LowMemory memory;
  memory.PokeWord(0x0500, 0x1234);
  EXPECT_EQ(memory.Peek(0x0500), 0x34);
  EXPECT_EQ(memory.Peek(0x0501), 0x12);
  memory.Poke(0x0502, 0xCD);
  memory.Poke(0x0503, 0xAB);
  EXPECT_EQ(memory.PeekWord(0x0502), 0xABCD);
}

TEST(BiosKeyboardTest, KeysComeOutInOrderWithCharacterAndScanCode) {
  LowMemory memory;
  BiosKeyboard keyboard(memory);
  EXPECT_TRUE(keyboard.Empty());
  EXPECT_TRUE(keyboard.Push({'a', 0x1E}));
  EXPECT_TRUE(keyboard.Push({0, 0x48}));
  EXPECT_FALSE(keyboard.Empty());
  // The slot holds the character in the low byte and the scan code in the high one.
  EXPECT_EQ(memory.PeekWord(0x041E), 0x1E61);
  auto first = keyboard.Pop();
  auto second = keyboard.Pop();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->character, 'a');
  EXPECT_EQ(first->scanCode, 0x1E);
  EXPECT_EQ(second->character, 0);
  EXPECT_EQ(second->scanCode, 0x48);
  EXPECT_FALSE(keyboard.Pop());
}

TEST(BiosKeyboardTest, HoldsFifteenKeysAndLosesTheSixteenth) {
  LowMemory memory;
  BiosKeyboard keyboard(memory);
  for (int i = 0; i < 15; ++i) {
    EXPECT_TRUE(keyboard.Push({static_cast<uint8_t>('a' + i), 0})) << "key " << i;
  }
  EXPECT_FALSE(keyboard.Push({'z', 0}));
  for (int i = 0; i < 15; ++i) {
    auto key = keyboard.Pop();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->character, 'a' + i);
  }
  EXPECT_TRUE(keyboard.Empty());
}

TEST(BiosKeyboardTest, WrapsAroundTheEndOfTheBuffer) {
  LowMemory memory;
  BiosKeyboard keyboard(memory);
  // Forty keys in and out, one at a time, pass the end of the 16 slots twice.
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(keyboard.Push({static_cast<uint8_t>(i), 0}));
    auto key = keyboard.Pop();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->character, i);
    EXPECT_GE(memory.PeekWord(0x041A), 0x001E);
    EXPECT_LT(memory.PeekWord(0x041A), 0x003E);
  }
}

// What a program does to queue keys itself: only the low bytes of the
// pointers and the character bytes of the slots are written.
TEST(BiosKeyboardTest, ReadsBackWhatAProgramWroteIntoTheBuffer) {
  LowMemory memory;
  BiosKeyboard keyboard(memory);
  keyboard.Push({'x', 0x2D});  // pending before: lost
  keyboard.Push({'y', 0x15});
  const std::string text = "M1200\r";
  memory.Poke(0x041A, 0x1E);
  memory.Poke(0x041C, static_cast<uint8_t>(0x1E + 2 * text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) {
    memory.Poke(static_cast<uint16_t>(0x041E + 2 * i), static_cast<uint8_t>(text[i]));
  }
  std::string read;
  while (auto key = keyboard.Pop()) read.push_back(static_cast<char>(key->character));
  EXPECT_EQ(read, text);
}

TEST(BiosKeyboardTest, FifteenKeysWrittenDirectlyAreAllRead) {
  LowMemory memory;
  BiosKeyboard keyboard(memory);
  memory.Poke(0x041A, 0x1E);
  memory.Poke(0x041C, 0x1E + 30);
  for (int i = 0; i < 15; ++i)
    memory.Poke(static_cast<uint16_t>(0x041E + 2 * i), static_cast<uint8_t>('A' + i));
  int count = 0;
  while (auto key = keyboard.Pop()) {
    EXPECT_EQ(key->character, 'A' + count);
    ++count;
  }
  EXPECT_EQ(count, 15);
}

}  // namespace
}  // namespace pc

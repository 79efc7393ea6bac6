// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's keys as the PC's BIOS stores them: set-1 scan codes and
// characters.

#include "host/sdl/key_map.h"

#include <gtest/gtest.h>

#include "pc/scan_codes.h"

namespace host {
namespace {

// Checks the two routes from the window's keyboard to the PC: keys that type nothing become a
// character and scan code directly, while typed text is converted by character. A text key must
// give no word on the first route. Modifiers can decide the route: keypad 8 acts as Up without Num
// Lock and is left to text input with it.
TEST(KeyMapTest, KeysWithoutTextHaveTheBiosCodes) {
  const struct {
    const char* name;
    SDL_Scancode key;
    Uint16 modifiers;
    uint8_t character;
    uint8_t scanCode;
  } keys[] = {
      {"Enter", SDL_SCANCODE_RETURN, 0, 13, 0x1C},
      {"Esc", SDL_SCANCODE_ESCAPE, 0, 27, 0x01},
      {"Backspace", SDL_SCANCODE_BACKSPACE, 0, 8, 0x0E},
      {"Up", SDL_SCANCODE_UP, 0, 0, 0x48},
      {"PgDn", SDL_SCANCODE_PAGEDOWN, 0, 0, 0x51},
      {"F10", SDL_SCANCODE_F10, 0, 0, 0x44},
      {"Shift+F1", SDL_SCANCODE_F1, KMOD_LSHIFT, 0, 0x54},
      {"Ctrl+A", SDL_SCANCODE_A, KMOD_LCTRL, 1, 0x1E},
      {"Alt+Q", SDL_SCANCODE_Q, KMOD_LALT, 0, 0x10},
      {"Ctrl+Left", SDL_SCANCODE_LEFT, KMOD_LCTRL, 0, 0x73},
      {"Ctrl+PgUp", SDL_SCANCODE_PAGEUP, KMOD_LCTRL, 0, 0x84},
      {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, 0, 0, 0x48},
      {"keypad ., Num Lock off", SDL_SCANCODE_KP_PERIOD, 0, 0, 0x53},
  };
  for (const auto& key : keys) {
    const std::optional<pc::KeyWord> word = NonTextKey(key.key, key.modifiers);
    // Ends the test at the first key without a word, because the next lines dereference it.
    ASSERT_TRUE(word.has_value()) << key.name;
    EXPECT_EQ(word->character, key.character) << key.name;
    EXPECT_EQ(word->scanCode, key.scanCode) << key.name;
  }
  // Keys that type text come through text input instead.
  EXPECT_FALSE(NonTextKey(SDL_SCANCODE_A, 0).has_value());
  EXPECT_FALSE(NonTextKey(SDL_SCANCODE_KP_8, KMOD_NUM).has_value());
}

// Scan codes belong to keys, not characters, so q and Q share 0x10. The conversion reads UTF-8:
// six bytes make three characters and come out as three bytes.
TEST(KeyMapTest, TextHasItsUsScanCodesAndCodePage437) {
  EXPECT_EQ(pc::UsScanCode('q'), 0x10);
  EXPECT_EQ(pc::UsScanCode('Q'), 0x10);
  EXPECT_EQ(pc::UsScanCode('?'), 0x35);
  EXPECT_EQ(pc::UsScanCode(' '), 0x39);
  EXPECT_EQ(ToCodePage437("a\xC3\xA9\xE2\x94\x80"), "a\x82\xC4");  // a, é, ─
}

}  // namespace
}  // namespace host

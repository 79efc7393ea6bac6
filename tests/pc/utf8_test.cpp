// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// UTF-8 decoding into code page 437: only the shortest form of a Unicode
// scalar value is a character; every other byte is one "?" of its own.

#include <gtest/gtest.h>

#include <string>

#include "pc/code_page_437.h"

namespace {

TEST(Utf8Decoding, RefusesOverlongSurrogateAndOutOfRangeForms) {
  const struct {
    const char* utf8;
    std::string cp437;
  } cases[] = {
      {"\xC3\xA9", "\x82"},          // é, two bytes
      {"\xE2\x94\x80", "\xC4"},      // ─, three bytes
      {"\xF0\x9F\x98\x80", "?"},     // a four-byte character code page 437 lacks
      {"\xC0\x80", "??"},            // NUL written in two bytes
      {"\xC1\xBF", "??"},            // DEL written in two bytes
      {"\xE0\x80\x8D", "???"},       // CR written in three bytes
      {"\xE0\x9F\xBF", "???"},       // U+07FF written in three bytes
      {"\xF0\x8F\xBF\xBF", "????"},  // U+FFFF written in four bytes
      {"\xED\xA0\x80", "???"},       // the surrogate U+D800
      {"\xED\xBF\xBF", "???"},       // the surrogate U+DFFF
      {"\xF4\x90\x80\x80", "????"},  // U+110000, beyond Unicode
      {"\xF4\x8F\xBF\xBFz", "?z"},   // U+10FFFF, the last character
      {"\xED\x9F\xBF", "?"},         // U+D7FF, just below the surrogates
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::Utf8ToCp437(c.utf8), c.cp437) << testing::PrintToString(std::string(c.utf8));
  }
}

}  // namespace

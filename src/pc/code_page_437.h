// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The Unicode character of each code page 437 byte: the IBM PC's glyphs for
// the control codes 01h-1Fh and 7Fh (☺ ☻ ♥ … ⌂), the standard page above 7Fh.
// Code 00h is U+0000 here; it shows as a blank cell.

#include <string>
#include <string_view>

namespace pc {

extern const char32_t kCodePage437[256];

// Code page 437 to Unicode, for text dumps and tests.
std::u32string Cp437ToUnicode(std::string_view cp437);
std::string Cp437ToUtf8(std::string_view cp437);
// Unicode (UTF-8) to code page 437; characters the page lacks become '?', or
// are left out with `dropMissing`.
std::string Utf8ToCp437(std::string_view utf8, bool dropMissing = false);

}  // namespace pc

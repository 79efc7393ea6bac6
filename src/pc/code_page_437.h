#pragma once
// The Unicode character of each code page 437 byte: the IBM PC's glyphs for
// the control codes 01h-1Fh and 7Fh (☺ ☻ ♥ … ⌂), the standard page above 7Fh.
// Code 00h is U+0000 here; it shows as a blank cell.

namespace pc {

extern const char32_t kCodePage437[256];

}  // namespace pc

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The PC keyboard's scan codes (set 1, as the BIOS reports them): the one
// table of them for both hosts and the program.

#include <array>
#include <cstdint>
#include <string_view>

namespace pc {

inline constexpr uint8_t kScanEsc = 0x01;
inline constexpr uint8_t kScanBackspace = 0x0E;
inline constexpr uint8_t kScanTab = 0x0F;
inline constexpr uint8_t kScanEnter = 0x1C;
inline constexpr uint8_t kScanSpace = 0x39;
inline constexpr uint8_t kScanF1 = 0x3B;  // F1 to F10 follow one another
inline constexpr uint8_t kScanF10 = 0x44;
inline constexpr uint8_t kScanHome = 0x47;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanPgUp = 0x49;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanEnd = 0x4F;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanPgDn = 0x51;
inline constexpr uint8_t kScanInsert = 0x52;
inline constexpr uint8_t kScanDelete = 0x53;
inline constexpr uint8_t kScanF11 = 0x85;
inline constexpr uint8_t kScanF12 = 0x86;

// The BIOS gives the navigation keys other codes with Ctrl held.
struct CtrlScanCode {
  uint8_t scanCode;
  uint8_t withCtrl;
};
inline constexpr std::array<CtrlScanCode, 6> kCtrlNavigation = {{
    {kScanLeft, 0x73},
    {kScanRight, 0x74},
    {kScanHome, 0x77},
    {kScanEnd, 0x75},
    {kScanPgUp, 0x84},
    {kScanPgDn, 0x76},
}};

// The rows of printable keys of the US layout: the scan code of the first
// key, and what the row types without and with Shift.
struct LayoutRow {
  uint8_t firstScanCode;
  std::string_view plain;
  std::string_view shifted;
};
inline constexpr std::array<LayoutRow, 4> kLayoutRows = {{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
}};

// The scan code of the US-layout key that types the printable `character`
// (with or without Shift); 0 for any other character.
constexpr uint8_t UsScanCode(uint8_t character) {
  if (character == ' ') return kScanSpace;
  for (const LayoutRow& row : kLayoutRows) {
    for (std::string_view keys : {row.plain, row.shifted}) {
      const std::size_t at = keys.find(static_cast<char>(character));
      if (at != std::string_view::npos) return static_cast<uint8_t>(row.firstScanCode + at);
    }
  }
  return 0;
}

}  // namespace pc

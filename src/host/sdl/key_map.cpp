// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The PC keyboard's scan codes (set 1, as the BIOS reports them) for the keys
// of the window's keyboard.

#include "host/sdl/key_map.h"

#include <array>
#include <string_view>

#include "pc/code_page_437.h"
#include "pc/scan_codes.h"
#include "pc/text_screen.h"

namespace host {
namespace {

// Turns an SDL key press into the character and scan code the BIOS would store. NonTextKey tries
// function keys first, then letters held with Ctrl or Alt, then kSpecialKeys, and the first match
// decides. An empty result stores no key, and typed text takes the other path, through
// ToCodePage437. Nothing here keeps state between calls.
struct SpecialKey {
  SDL_Scancode key;
  uint8_t scanCode;
  uint8_t character;  // 0: an extended key
};

// The size must equal the number of rows: a spare row would be all zeros and match
// SDL_SCANCODE_UNKNOWN, which is 0.
constexpr std::array<SpecialKey, 27> kSpecialKeys = {{
    {SDL_SCANCODE_RETURN, pc::kScanEnter, 13},
    {SDL_SCANCODE_KP_ENTER, pc::kScanEnter, 13},
    {SDL_SCANCODE_ESCAPE, pc::kScanEsc, 27},
    {SDL_SCANCODE_BACKSPACE, pc::kScanBackspace, 8},
    {SDL_SCANCODE_TAB, pc::kScanTab, 9},
    {SDL_SCANCODE_UP, pc::kScanUp, 0},
    {SDL_SCANCODE_DOWN, pc::kScanDown, 0},
    {SDL_SCANCODE_LEFT, pc::kScanLeft, 0},
    {SDL_SCANCODE_RIGHT, pc::kScanRight, 0},
    {SDL_SCANCODE_HOME, pc::kScanHome, 0},
    {SDL_SCANCODE_END, pc::kScanEnd, 0},
    {SDL_SCANCODE_PAGEUP, pc::kScanPgUp, 0},
    {SDL_SCANCODE_PAGEDOWN, pc::kScanPgDn, 0},
    {SDL_SCANCODE_INSERT, pc::kScanInsert, 0},
    {SDL_SCANCODE_DELETE, pc::kScanDelete, 0},
    {SDL_SCANCODE_F11, pc::kScanF11, 0},
    {SDL_SCANCODE_F12, pc::kScanF12, 0},
    // The keypad's navigation keys, which SDL reports as such with Num Lock off.
    {SDL_SCANCODE_KP_8, pc::kScanUp, 0},
    {SDL_SCANCODE_KP_2, pc::kScanDown, 0},
    {SDL_SCANCODE_KP_4, pc::kScanLeft, 0},
    {SDL_SCANCODE_KP_6, pc::kScanRight, 0},
    {SDL_SCANCODE_KP_7, pc::kScanHome, 0},
    {SDL_SCANCODE_KP_1, pc::kScanEnd, 0},
    {SDL_SCANCODE_KP_9, pc::kScanPgUp, 0},
    {SDL_SCANCODE_KP_3, pc::kScanPgDn, 0},
    {SDL_SCANCODE_KP_0, pc::kScanInsert, 0},
    {SDL_SCANCODE_KP_PERIOD, pc::kScanDelete, 0},
}};

// A key with no entry in the table keeps its plain scan code under Ctrl.
uint8_t WithCtrl(uint8_t scanCode) {
  for (const pc::CtrlScanCode& key : pc::kCtrlNavigation) {
    if (key.scanCode == scanCode) return key.withCtrl;
  }
  return scanCode;
}

// F1-F10 with Shift, Ctrl or Alt: each a block of ten codes.
constexpr uint8_t kShiftF1ScanCode = 0x54;
// Shift's block ends at 0x54 + 9 = 0x5D, so Ctrl's starts right after it, and Alt's follows Ctrl's
// last code, 0x67.
constexpr uint8_t kCtrlF1ScanCode = 0x5E;
constexpr uint8_t kAltF1ScanCode = 0x68;

bool IsLetter(SDL_Scancode key) {
  return key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z;
}

// Needs IsLetter(key) first; SDL numbers A to Z without gaps, so the offset gives the letter.
char LetterOf(SDL_Scancode key) {
  return static_cast<char>('a' + (key - SDL_SCANCODE_A));
}

// With several modifiers held, Alt wins over Ctrl and Ctrl over Shift. Alt+F3 has index 2 and
// gives 0x68 + 2 = 0x6A. F11 and F12 lie outside these blocks and come from kSpecialKeys.
std::optional<pc::KeyWord> FunctionKey(SDL_Scancode key, Uint16 modifiers) {
  if (key < SDL_SCANCODE_F1 || key > SDL_SCANCODE_F10) return std::nullopt;
  const int index = key - SDL_SCANCODE_F1;
  uint8_t base = pc::kScanF1;
  if (modifiers & KMOD_ALT) {
    base = kAltF1ScanCode;
  } else if (modifiers & KMOD_CTRL) {
    base = kCtrlF1ScanCode;
  } else if (modifiers & KMOD_SHIFT) {
    base = kShiftF1ScanCode;
  }
  return pc::KeyWord{0, static_cast<uint8_t>(base + index)};
}

bool IsKeypadDigit(SDL_Scancode key) {
  // SDL places KP_0 after KP_9, so this range holds all ten digits.
  return (key >= SDL_SCANCODE_KP_1 && key <= SDL_SCANCODE_KP_0) || key == SDL_SCANCODE_KP_PERIOD;
}

}  // namespace

std::optional<pc::KeyWord> NonTextKey(SDL_Scancode key, Uint16 modifiers) {
  const bool ctrl = modifiers & KMOD_CTRL;
  const bool alt = modifiers & KMOD_ALT;
  if (auto function = FunctionKey(key, modifiers)) return function;
  // Ctrl+C gives 3 - 'c' is two past 'a', plus 1 - while Ctrl+Alt+C counts as Alt and gives 0.
  if (IsLetter(key) && (ctrl || alt)) {
    const char letter = LetterOf(key);
    const uint8_t scanCode = pc::UsScanCode(static_cast<uint8_t>(letter));
    // Alt+letter is an extended key; Ctrl+A to Ctrl+Z are characters 1 to 26.
    return pc::KeyWord{alt ? uint8_t{0} : static_cast<uint8_t>(letter - 'a' + 1), scanCode};
  }
  // Must come before the table, or a digit typed with Num Lock on would also act as a navigation
  // key.
  if (IsKeypadDigit(key) && (modifiers & KMOD_NUM)) return std::nullopt;
  for (const SpecialKey& special : kSpecialKeys) {
    if (special.key != key) continue;
    uint8_t character = special.character;
    if (key == SDL_SCANCODE_TAB && (modifiers & KMOD_SHIFT)) character = 0;  // Shift+Tab
    // Testing the character rather than the key covers both Enter keys.
    if (character == 13 && ctrl) character = 10;                             // Ctrl+Enter
    if (key == SDL_SCANCODE_BACKSPACE && ctrl) character = 0x7F;
    return pc::KeyWord{character, ctrl ? WithCtrl(special.scanCode) : special.scanCode};
  }
  return std::nullopt;
}

std::string ToCodePage437(const char* utf8) {
  return pc::Utf8ToCp437(utf8, true);
}

}  // namespace host

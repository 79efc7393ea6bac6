// The PC keyboard's scan codes (set 1, as the BIOS reports them) for the keys
// of the window's keyboard.

#include "host/sdl/key_map.h"

#include <array>
#include <string_view>

#include "pc/text_screen.h"

namespace host {
namespace {

struct SpecialKey {
  SDL_Scancode key;
  uint8_t scanCode;
  uint8_t character;  // 0: an extended key
};

constexpr std::array<SpecialKey, 27> kSpecialKeys = {{
    {SDL_SCANCODE_RETURN, 0x1C, 13},
    {SDL_SCANCODE_KP_ENTER, 0x1C, 13},
    {SDL_SCANCODE_ESCAPE, 0x01, 27},
    {SDL_SCANCODE_BACKSPACE, 0x0E, 8},
    {SDL_SCANCODE_TAB, 0x0F, 9},
    {SDL_SCANCODE_UP, 0x48, 0},
    {SDL_SCANCODE_DOWN, 0x50, 0},
    {SDL_SCANCODE_LEFT, 0x4B, 0},
    {SDL_SCANCODE_RIGHT, 0x4D, 0},
    {SDL_SCANCODE_HOME, 0x47, 0},
    {SDL_SCANCODE_END, 0x4F, 0},
    {SDL_SCANCODE_PAGEUP, 0x49, 0},
    {SDL_SCANCODE_PAGEDOWN, 0x51, 0},
    {SDL_SCANCODE_INSERT, 0x52, 0},
    {SDL_SCANCODE_DELETE, 0x53, 0},
    {SDL_SCANCODE_F11, 0x85, 0},
    {SDL_SCANCODE_F12, 0x86, 0},
    // The keypad's navigation keys, which SDL reports as such with Num Lock off.
    {SDL_SCANCODE_KP_8, 0x48, 0},
    {SDL_SCANCODE_KP_2, 0x50, 0},
    {SDL_SCANCODE_KP_4, 0x4B, 0},
    {SDL_SCANCODE_KP_6, 0x4D, 0},
    {SDL_SCANCODE_KP_7, 0x47, 0},
    {SDL_SCANCODE_KP_1, 0x4F, 0},
    {SDL_SCANCODE_KP_9, 0x49, 0},
    {SDL_SCANCODE_KP_3, 0x51, 0},
    {SDL_SCANCODE_KP_0, 0x52, 0},
    {SDL_SCANCODE_KP_PERIOD, 0x53, 0},
}};

// The BIOS gives the navigation keys other codes with Ctrl held.
struct CtrlKey {
  uint8_t scanCode;
  uint8_t ctrlScanCode;
};
constexpr std::array<CtrlKey, 6> kCtrlNavigation = {{
    {0x4B, 0x73},  // Left
    {0x4D, 0x74},  // Right
    {0x47, 0x77},  // Home
    {0x4F, 0x75},  // End
    {0x49, 0x84},  // PgUp
    {0x51, 0x76},  // PgDn
}};

uint8_t WithCtrl(uint8_t scanCode) {
  for (const CtrlKey& key : kCtrlNavigation) {
    if (key.scanCode == scanCode) return key.ctrlScanCode;
  }
  return scanCode;
}

// Rows of the US layout from the scan code of their first key.
struct LayoutRow {
  uint8_t firstScanCode;
  std::string_view plain;
  std::string_view shifted;
};

constexpr std::array<LayoutRow, 4> kLayoutRows = {{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
}};

constexpr uint8_t kSpaceScanCode = 0x39;
constexpr uint8_t kF1ScanCode = 0x3B;
// F1-F10 with Shift, Ctrl or Alt: each a block of ten codes.
constexpr uint8_t kShiftF1ScanCode = 0x54;
constexpr uint8_t kCtrlF1ScanCode = 0x5E;
constexpr uint8_t kAltF1ScanCode = 0x68;

bool IsLetter(SDL_Scancode key) {
  return key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z;
}

char LetterOf(SDL_Scancode key) {
  return static_cast<char>('a' + (key - SDL_SCANCODE_A));
}

std::optional<pc::KeyWord> FunctionKey(SDL_Scancode key, Uint16 modifiers) {
  if (key < SDL_SCANCODE_F1 || key > SDL_SCANCODE_F10) return std::nullopt;
  const int index = key - SDL_SCANCODE_F1;
  uint8_t base = kF1ScanCode;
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
  return (key >= SDL_SCANCODE_KP_1 && key <= SDL_SCANCODE_KP_0) || key == SDL_SCANCODE_KP_PERIOD;
}

}  // namespace

std::optional<pc::KeyWord> NonTextKey(SDL_Scancode key, Uint16 modifiers) {
  const bool ctrl = modifiers & KMOD_CTRL;
  const bool alt = modifiers & KMOD_ALT;
  if (auto function = FunctionKey(key, modifiers)) return function;
  if (IsLetter(key) && (ctrl || alt)) {
    const char letter = LetterOf(key);
    const uint8_t scanCode = UsScanCode(static_cast<uint8_t>(letter));
    // Alt+letter is an extended key; Ctrl+A to Ctrl+Z are characters 1 to 26.
    return pc::KeyWord{alt ? uint8_t{0} : static_cast<uint8_t>(letter - 'a' + 1), scanCode};
  }
  if (IsKeypadDigit(key) && (modifiers & KMOD_NUM)) return std::nullopt;
  for (const SpecialKey& special : kSpecialKeys) {
    if (special.key != key) continue;
    uint8_t character = special.character;
    if (key == SDL_SCANCODE_TAB && (modifiers & KMOD_SHIFT)) character = 0;  // Shift+Tab
    if (character == 13 && ctrl) character = 10;                             // Ctrl+Enter
    if (key == SDL_SCANCODE_BACKSPACE && ctrl) character = 0x7F;
    return pc::KeyWord{character, ctrl ? WithCtrl(special.scanCode) : special.scanCode};
  }
  return std::nullopt;
}

uint8_t UsScanCode(uint8_t character) {
  if (character == ' ') return kSpaceScanCode;
  for (const LayoutRow& row : kLayoutRows) {
    for (std::string_view keys : {row.plain, row.shifted}) {
      const size_t at = keys.find(static_cast<char>(character));
      if (at != std::string_view::npos) return static_cast<uint8_t>(row.firstScanCode + at);
    }
  }
  return 0;
}

std::string ToCodePage437(const char* utf8) {
  return pc::Utf8ToCp437(utf8, true);
}

}  // namespace host

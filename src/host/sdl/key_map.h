// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// From the window's keyboard to the PC's: scan codes of the US layout and the
// characters the BIOS would store for each key.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>

#include "pc/keyboard.h"

namespace host {

// A key that types no text (Enter, Esc, arrows, function keys, Ctrl+letter,
// Alt+letter...) as the BIOS stores it; nothing for a key whose character
// comes through text input, or for a key the PC keyboard lacks.
std::optional<pc::KeyWord> NonTextKey(SDL_Scancode key, Uint16 modifiers);

// The code page 437 bytes for UTF-8 text; characters the code page lacks are
// left out.
std::string ToCodePage437(const char* utf8);

}  // namespace host

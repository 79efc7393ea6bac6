// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The descriptor of the window's X connection, for a wait that polls it
// itself; apart from the host, as Xlib's macros (Status, None, ...) would
// clash with its names.

#include <SDL.h>

namespace host {

// -1 when the window is not on X11.
int DisplayConnection(SDL_Window* window);

}  // namespace host

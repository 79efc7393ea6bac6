// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Keys as the program reads them: text of one character, or a zero byte and
// a scan code.

#include <string>

// BASIC's UCASE$: the letters a-z of `text` made upper case, every other
// byte (a scan code too) as it is.
std::string UpperCase(std::string text);

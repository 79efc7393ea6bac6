// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The modem use toggle: the set-up of the serial link while it is down, the
// quit-modem question while it is up.

#include <string>

// The M command.
void ModemUseToggle();

// The number an answer starts with, as the set-up reads it: leading blanks
// skipped, an optional sign, digits with an optional fraction; 0 when it does
// not start with a number.
double LeadingNumber(const std::string& answer);
// Whether the port and speed answers are acceptable, and the port or speed
// they name ("0" is acceptable and is the default port; blank answers are
// acceptable and name nothing).
bool IsAcceptablePort(const std::string& answer);
bool IsAcceptableSpeed(const std::string& answer);

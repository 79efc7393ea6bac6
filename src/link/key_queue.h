// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Makes the next key reads return the characters of a text, as if typed, by
// writing the BIOS keyboard buffer directly (at most 15 characters).

#include <string>

void QueueKeys(const std::string& text);

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The message area: text rows 15 to the last, columns 64 to 79, where
// questions, notices and the other side's text are written.

inline constexpr int kMessageTop = 15;
inline constexpr int kMessageLeft = 64;
inline constexpr int kMessageWidth = 16;

// Writes 16 blanks at column 64 of every row of the area.
void ClearMessageArea();

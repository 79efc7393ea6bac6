// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the main loop takes from the link: text from the other side is shown
// in the message area as it comes; a command byte is handed back.

#include <optional>

// Text for the message area: 32 to 127, backspace (8) and line end (13).
bool IsLinkText(int byte);
// Takes one waiting byte while the link is up (a check point for the carrier
// first); the line feed after a line end is dropped whenever it comes, and
// then nothing is returned.
std::optional<int> TakeLinkByte();

// One poll of the link: takes one waiting byte while the link is up (a check
// point for the carrier first). Text (32 to 127), backspace and line end are
// shown; the line feed after a line end is dropped whenever it comes. Returns
// any other byte, for the receive dispatch.
std::optional<int> PollLink();

// Where the other side's text goes next, and whether a line feed is due.
struct LinkTextMemory {
  bool lineFeedDue = false;  // a carriage return came without its line feed
};
extern LinkTextMemory LinkText;

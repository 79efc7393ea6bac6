// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Chat mode and message entry: the two ways the players write to each other,
// and to their modems, while the link is up.

// Chat mode, until Esc: typed keys go to the chat area (rows 3 to 10) and
// out key by key; text from the other side goes to the message area at
// (messageRow, messageColumn), which it moves. Nothing waiting is thrown away:
// a command byte that arrives is carried out by the receive dispatch at once;
// when the dispatch leaves a command for the main loop (a take-back, a new
// game), chat takes no more bytes until it ends, so that the other side's
// commands keep their order. Does nothing while the link is down.
void ChatMode(int& messageRow, int& messageColumn);

// Message entry: one line typed on a blank screen, sent key by key and ended
// by a line end at Enter or Esc. While the link is down it only shows the
// pointer.
void SendMessages();

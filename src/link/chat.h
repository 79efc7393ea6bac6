// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Chat mode and message entry: the two ways the players write to each other,
// and to their modems, while the link is up.

// Chat mode, until Esc: typed keys go to the chat area (rows 3 to 10) and
// out key by key; text from the other side goes to the message area at
// (messageRow, messageColumn), which it moves, every byte that is no message
// shown as a character. Nothing waiting is thrown away and nothing draws over
// the chat: a move is applied and drawn as soon as its body has come (its
// "Check!" field written when chat ends), the disconnect and the link test
// request act at once, and a take-back, new game, give-up, game transfer or
// a move still arriving when chat ends is held for the main loop
// (LinkProtocol.heldMessage), after which chat takes no more bytes until it
// ends, so that the other side's messages keep their order. Does nothing
// while the link is down.
void ChatMode(int& messageRow, int& messageColumn);

// Message entry: one line typed on a blank screen, sent key by key and ended
// by a line end at Enter or Esc. While the link is down it only shows the
// pointer.
void SendMessages();

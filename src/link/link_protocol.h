// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The receiving side of the link protocol: what a command byte from the
// other side does here, and the byte wait of a message body.

#include <cstddef>
#include <optional>
#include <string>

// Carries out one command byte from the other side (any byte PollLink hands
// back: not 32 to 127, 8 or 13). Returns the command code for the main loop:
// 84 after 129 (fromRemote set), 78 after 130 (fromRemote set) and after 131
// (its notice shown, fromRemote clear), 255 after every other byte. Does not
// return for a move the rules refuse ("Big Problem!!!").
int ReceiveDispatch(int byte);

// The next byte of a message body, waiting as long as the link is up: nothing
// when the link went down meanwhile, or when a key was pressed here, which
// gives the message up ("Transmit Error", the receive buffer emptied). A
// carrier check point.
std::optional<int> ReadLinkByte();
// The same for the rest of a body: appends to `body` until it holds `length`
// bytes, taking in one read what already waits (never more than the body);
// false when the wait ended first, as ReadLinkByte says.
bool ReadLinkBytes(std::string& body, std::size_t length);

// Whether the whole body of a move whose first byte has been read waits in
// the receive buffer, so that ReceiveDispatch applies it without waiting.
bool MoveBodyWaiting();

// Whether chat mode leaves a message with this first byte for the main loop:
// those that change the whole game or draw over the panel (take-back, new
// game, give-up, game transfer).
bool IsHeldDuringChat(int byte);

// One message that waited in the receive buffer: text on the way is shown,
// the first command byte is carried out by ReceiveDispatch and its code
// handed back; nothing once no byte waits. The confirmed commands take what
// waits this way before they act, since it was sent before the other side
// knew of them. Called once DataWaiting has found a byte.
std::optional<int> DispatchWaitingMessage();

// The first byte of a message that chat mode left for the main loop, which
// dispatches it as soon as chat mode has returned. While it is set chat mode
// takes no more bytes from the link (they wait in the receive buffer), so that
// the other side's messages are carried out here in the order they came.
struct LinkProtocolMemory {
  std::optional<int> heldMessage;
};
extern LinkProtocolMemory LinkProtocol;

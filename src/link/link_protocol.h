// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The receiving side of the link protocol: what a command byte from the
// other side does here, and the byte wait of a message body.

#include <optional>

// Carries out one command byte from the other side (any byte PollLink hands
// back: not 32 to 127, 8 or 13). Returns the command code for the main loop:
// 84 after 129 (fromRemote set), 78 after 130 (fromRemote set) and after 131
// (its notice shown, fromRemote clear), 255 after every other byte. Does not
// return for a move the rules refuse ("Big Problem!!!").
int ReceiveDispatch(int byte);

// The next byte of a message body: nothing when the link went down meanwhile,
// or after 5 s without a byte ("Transmit Error", the receive buffer emptied).
// A carrier check point.
std::optional<int> ReadLinkByte();

// A code other than 255 that ReceiveDispatch gave inside a command (chat
// mode, message entry), for the main loop to carry out right after that
// command returns. While it is set, that command takes no more bytes from the
// link (they wait in the receive buffer), so that the other side's commands
// are carried out here in the order they came.
struct LinkProtocolMemory {
  std::optional<int> deferredCommand;
};
extern LinkProtocolMemory LinkProtocol;

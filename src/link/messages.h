// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one-byte link messages sent by the confirmed commands and the game
// files. Each sends only while LinkUp; with the link down it does nothing.

#include "rules/board.h"

// The first bytes of the command messages; every other byte from 32 to 127
// is text, and 8 and 13 are its backspace and line end.
inline constexpr int kMoveMessage = 128;
inline constexpr int kTakeBackMessage = 129;
inline constexpr int kNewGameMessage = 130;
inline constexpr int kGiveUpMessage = 131;
inline constexpr int kDisconnectMessage = 132;
inline constexpr int kGameTransferMessage = 133;
inline constexpr int kLinkTestRequest = 255;

// The byte 128 and the six characters of the record just stored.
void SendMoveMessage(const MoveRecord& record);
// The byte 129: a move was taken back here.
void SendTakeBackMessage();
// The byte 130: "New Game :" was answered yes here.
void SendNewGameMessage();
// The byte 131: "Give Up :" was answered yes here.
void SendGiveUpMessage();
// The byte 132: this side stops using the link.
void SendDisconnectMessage();
// The byte 132, then the port is closed: the program is about to end.
void SendDisconnectAndClose();
// The byte 133 with the move count as " <digits>", then every record of the
// MoveList from slot 1 up to and including the end marker, one write each.
// A game of no moves goes as the new-game message instead.
void SendGameTransfer();
// The byte 255: the key "1" asks the other side for its screen test.
void SendLinkTestRequest();

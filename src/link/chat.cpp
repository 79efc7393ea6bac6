// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/chat.h"

#include <string>

#include "display/board_drawing.h"
#include "display/geometry.h"
#include "display/message_area.h"
#include "link/carrier_loss.h"
#include "link/link_protocol.h"
#include "link/link_state.h"
#include "link/link_text.h"
#include "link/messages.h"
#include "link/serial_kit.h"
#include "mouse/mouse.h"
#include "pc/pc.h"
#include "rules/legality.h"
#include "trap/error_trap.h"

namespace {

constexpr int kChatTop = 3;
constexpr int kChatBottom = 10;
constexpr int kChatLeft = 64;
constexpr int kRowEnd = 80;  // the column past the last of a row
constexpr int kChatToneHz = 900;
constexpr double kChatToneTicks = 1;
constexpr char kBackspace = 8;
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kEsc = 27;
const std::string kInputMark = "_";

void ClearChatArea() {
  for (int row = kChatTop; row <= kChatBottom; ++row) {
    pc::PrintAt(row, kChatLeft, std::string(kMessageWidth, ' '));
  }
}

void SoundChatTone() {
  pc::Sound(kChatToneHz, kChatToneTicks);
}

// Whether the carrier is present now.
bool HasCarrier() {
  return NoCarrier() == 0;
}

// The end of a typed line: the line end goes out, and when it is the line
// that brought the carrier up, the loss of that carrier is watched from now on.
void SendLineEnd(bool hadCarrier) {
  WriteText(LineEnd);
  if (HasCarrier() && !hadCarrier) SetCarrierWatch(2);
}

// Where the next typed character of chat mode goes.
struct ChatPosition {
  int row = kChatTop;
  int column = kChatLeft;
};

// Text of the other side in the message area, as chat mode shows it: it may
// use the bottom text row.
void ShowChatText(int byte, int& row, int& column) {
  const int bottom = ScreenGeometry.TextRows;
  if (byte == kBackspace) {
    if (column > kMessageLeft + 1) {
      --column;
    } else if (row > kMessageTop) {
      --row;  // the column stays: the blank goes one row up
    } else {
      return;
    }
    pc::PrintAt(row, column, " ");
    return;
  }
  if (byte == kCarriageReturn) {
    if (row < bottom) {
      ++row;
      column = kMessageLeft;
    } else {
      row = kMessageTop;
      column = kMessageLeft;
      ClearMessageArea();
    }
    return;
  }
  if (column >= kRowEnd) {
    column = kMessageLeft;
    if (row < bottom) {
      ++row;
    } else {
      row = kMessageTop;
      ClearMessageArea();
    }
  }
  pc::PrintAt(row, column, std::string(1, static_cast<char>(byte)));
  ++column;
}

// What chat mode does with a byte of the other side.
enum class ChatByte { kText, kHeld, kCarriedOut };

// A move goes to the board as soon as its body has come (its "Check!" field,
// which lies in the chat area, is written when chat mode ends), and the
// disconnect and the link test request act at once; messages that would
// change the whole game or draw over the panel wait for the main loop; every
// other byte, control bytes included, is text to show.
ChatByte ChatByteKind(int byte) {
  if (IsHeldDuringChat(byte)) return ChatByte::kHeld;
  if (byte == kMoveMessage || byte == kDisconnectMessage || byte == kLinkTestRequest) {
    return ChatByte::kCarriedOut;
  }
  return ChatByte::kText;
}

// A move is held until its whole body waits, then applied: the player types
// on meanwhile, and a key typed while the rest is late (a network that
// retransmits) is chat's, never one that gives the move up. A move still
// held when chat ends is the main loop's, which waits for its body.
void ApplyMoveOnceWhole() {
  if (!MoveBodyWaiting()) return;
  LinkProtocol.heldMessage.reset();
  ReceiveDispatch(kMoveMessage);
}

// One byte from the link, if one waits, and the line feed of a line end when
// it has come with it (a later one is shown as a character). Nothing is read
// while a message is held for the main loop.
void TakeChatByte(int& messageRow, int& messageColumn) {
  if (LinkProtocol.heldMessage == kMoveMessage) return ApplyMoveOnceWhole();
  if (LinkProtocol.heldMessage || !DataWaiting()) return;
  int byte = ReadByte();
  while (byte == kCarriageReturn) {
    ShowChatText(byte, messageRow, messageColumn);
    if (!DataWaiting()) return;
    byte = ReadByte();
    if (byte == kLineFeed) return;
  }
  switch (ChatByteKind(byte)) {
    case ChatByte::kText:
      return ShowChatText(byte, messageRow, messageColumn);
    case ChatByte::kHeld:
      LinkProtocol.heldMessage = byte;
      return;
    case ChatByte::kCarriedOut:
      if (byte != kMoveMessage) {
        ReceiveDispatch(byte);
        return;
      }
      LinkProtocol.heldMessage = byte;
      return ApplyMoveOnceWhole();
  }
}

// Waits for a key of chat mode, showing the other side's bytes meanwhile.
// While a message is held the port stays open whatever the carrier does:
// the main loop carries the message out first (its body waits in the
// receive buffer), then its next check point brings the link down.
std::string ChatKey(int& messageRow, int& messageColumn) {
  for (;;) {
    const std::string key = pc::InKey();
    TakeChatByte(messageRow, messageColumn);
    if (!LinkProtocol.heldMessage) CheckCarrier();
    if (!key.empty()) return key;
  }
}

void ChatBackspace(ChatPosition& at) {
  WriteText(std::string(1, kBackspace));
  if (at.column > kChatLeft + 1) {
    --at.column;
  } else if (at.row > kChatTop) {
    --at.row;
    at.column = kRowEnd;
  } else {
    return;
  }
  pc::PrintAt(at.row, at.column, " ");
}

// Column 64 of the next row, or of row 3 of the cleared area after row 10.
void NextChatRow(ChatPosition& at) {
  at.column = kChatLeft;
  if (at.row < kChatBottom) {
    ++at.row;
  } else {
    at.row = kChatTop;
    ClearChatArea();
  }
}

void ChatLineEnd(ChatPosition& at, bool hadCarrier) {
  SendLineEnd(hadCarrier);
  NextChatRow(at);
  pc::Locate(at.row, at.column);
}

// A typed character, or an extended key (both bytes written and sent as one key).
void ChatCharacter(ChatPosition& at, const std::string& key) {
  if (at.column == kRowEnd) NextChatRow(at);
  pc::PrintAt(at.row, at.column, key);
  WriteText(key);
  ++at.column;
}

// Echoes a key of message entry at the text cursor. Backspace takes back the
// character before it on the screen (the other side's display does the same);
// an extended key shows nothing.
void EchoMessageKey(const std::string& key) {
  if (key.size() != 1) return;
  if (key[0] != kBackspace) {
    pc::Print(key, false);
  } else if (pc::CursorColumn() > 1) {
    const int column = pc::CursorColumn() - 1;
    pc::PrintAt(pc::CursorRow(), column, " ");
    pc::Locate(pc::CursorRow(), column);
  }
}

// Waits for a key of message entry; the carrier is checked meanwhile.
std::string MessageKey() {
  for (;;) {
    CheckCarrier();
    const std::string key = pc::InKey();
    if (!key.empty()) return key;
  }
}

}  // namespace

void ChatMode(int& messageRow, int& messageColumn) {
  if (!LinkUp) return;
  const bool hadCarrier = HasCarrier();
  ChatPosition at;
  ClearChatArea();
  HoldCheckField();
  // A line feed still due in the main loop's text is chat's to show now.
  LinkText.lineFeedDue = false;
  SoundChatTone();
  for (;;) {
    pc::PrintAt(at.row, at.column, kInputMark);
    const std::string key = ChatKey(messageRow, messageColumn);
    pc::PrintAt(at.row, at.column, " ");
    if (key.size() == 1 && key[0] == kEsc) break;
    if (key.size() == 1 && key[0] == kBackspace) {
      ChatBackspace(at);
    } else if (key.size() == 1 && key[0] == kCarriageReturn) {
      ChatLineEnd(at, hadCarrier);
    } else {
      ChatCharacter(at, key);
    }
  }
  SoundChatTone();
  ClearChatArea();
  ClearMessageArea();
  ReleaseCheckField();
}

void SendMessages() {
  if (!LinkUp) {
    MouseShow();
    return;
  }
  SaveScreen();
  MouseHide();
  const bool hadCarrier = HasCarrier();
  pc::Cls();
  pc::PrintAt(1, 1, "Enter message : ");
  for (;;) {
    const std::string key = MessageKey();
    if (key.size() == 1 && (key[0] == kCarriageReturn || key[0] == kEsc)) {
      SendLineEnd(hadCarrier);
      RestoreScreen();
      break;
    }
    EchoMessageKey(key);
    WriteText(key);
  }
  MouseShow();
}

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/link_text.h"

#include <string>

#include "display/geometry.h"
#include "display/message_area.h"
#include "link/carrier_loss.h"
#include "link/link_state.h"
#include "link/serial_kit.h"
#include "mouse/mouse.h"
#include "pc/pc.h"
#include "state/play_state.h"

LinkTextMemory LinkText;

namespace {

constexpr int kBackspace = 8;
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;

// Back to the top of the cleared message area.
void StartAreaAgain() {
  ClearMessageArea();
  PlayState.messageRow = kMessageTop;
  PlayState.messageColumn = kMessageLeft;
}

// A character of text, 16 a row; the area starts again when the next one
// would go below the bottom text row.
void ShowCharacter(int byte) {
  int& row = PlayState.messageRow;
  int& column = PlayState.messageColumn;
  MouseHide();
  // Chat mode can leave the position past the end of a row, or on the
  // bottom row, which this display does not use.
  if (column >= 80) {
    ++row;
    column = kMessageLeft;
  }
  if (row >= ScreenGeometry.TextRows) StartAreaAgain();
  pc::PrintAt(row, column, std::string(1, static_cast<char>(byte)));
  if (++column == 80) {
    ++row;
    column = kMessageLeft;
  }
  if (row == ScreenGeometry.TextRows) StartAreaAgain();
  MouseShow();
}

// One place back, over a row's start too but not above the area, and blank.
void ShowBackspace() {
  int& row = PlayState.messageRow;
  int& column = PlayState.messageColumn;
  if (column > kMessageLeft) {
    --column;
  } else if (row > kMessageTop) {
    --row;
  } else {
    return;
  }
  pc::PrintAt(row, column, " ");
}

// The start of the next row, or of the area again from the bottom row. The
// line feed that follows is dropped when it comes (TakeLinkByte), whether it
// has already arrived or comes later.
void ShowLineEnd() {
  if (PlayState.messageRow < ScreenGeometry.TextRows) {
    ++PlayState.messageRow;
    PlayState.messageColumn = kMessageLeft;
  } else {
    StartAreaAgain();
  }
}

void ShowLinkText(int byte) {
  if (byte == kBackspace) {
    ShowBackspace();
  } else if (byte == kCarriageReturn) {
    ShowLineEnd();
  } else {
    ShowCharacter(byte);
  }
}

}  // namespace

bool IsLinkText(int byte) {
  return (byte >= 32 && byte <= 127) || byte == kBackspace || byte == kCarriageReturn;
}

std::optional<int> TakeLinkByte() {
  const bool byteWaiting = DataWaiting();
  CheckCarrier();  // DataWaiting may have found the carrier lost
  if (!byteWaiting || !LinkUp) return std::nullopt;
  const int byte = ReadByte();
  const bool lineFeedOfCarriageReturn = byte == kLineFeed && LinkText.lineFeedDue;
  LinkText.lineFeedDue = byte == kCarriageReturn;
  if (lineFeedOfCarriageReturn) return std::nullopt;  // shown already as the line end
  return byte;
}

std::optional<int> PollLink() {
  const std::optional<int> byte = TakeLinkByte();
  if (!byte || !IsLinkText(*byte)) return byte;
  ShowLinkText(*byte);
  return std::nullopt;
}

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

// Text from the other side: shown in the message area, 16 characters a row.
void ShowLinkText(int byte) {
  int& row = PlayState.messageRow;
  int& column = PlayState.messageColumn;
  if (byte >= 32 && byte <= 127) {
    MouseHide();
    // Chat mode can leave the position past the end of a row, or on the
    // bottom row, which this display does not use.
    if (column >= 80) {
      ++row;
      column = kMessageLeft;
    }
    if (row >= ScreenGeometry.TextRows) {
      ClearMessageArea();
      row = kMessageTop;
      column = kMessageLeft;
    }
    pc::PrintAt(row, column, std::string(1, static_cast<char>(byte)));
    if (++column == 80) {
      ++row;
      column = kMessageLeft;
    }
    if (row == ScreenGeometry.TextRows) {
      ClearMessageArea();
      row = kMessageTop;
      column = kMessageLeft;
    }
    MouseShow();
  } else if (byte == kBackspace) {
    if (column > kMessageLeft) {
      --column;
    } else if (row > kMessageTop) {
      --row;
    } else {
      return;
    }
    pc::PrintAt(row, column, " ");
  } else if (byte == kCarriageReturn) {
    // The line feed that follows is dropped when it comes (TakeLinkByte),
    // whether it has already arrived or comes later.
    if (row < ScreenGeometry.TextRows) {
      ++row;
      column = kMessageLeft;
    } else {
      ClearMessageArea();
      row = kMessageTop;
      column = kMessageLeft;
    }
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

// Senders of the link messages that the confirmed commands and the game files
// start. LinkUp is read again just before each send: a lost carrier may have
// closed the port in between.

#include "link/messages.h"

#include <string>

#include "link/link_state.h"
#include "link/serial_kit.h"
#include "rules/board.h"

namespace {

// The first byte of a message as the text WriteMessage sends.
std::string Byte(int code) {
  return std::string(1, static_cast<char>(code));
}

void SendByte(int code) {
  if (LinkUp) WriteMessage(Byte(code));
}

}  // namespace

void SendMoveMessage(const MoveRecord& record) {
  if (LinkUp) WriteMessage(Byte(kMoveMessage) + record);
}

void SendTakeBackMessage() {
  SendByte(kTakeBackMessage);
}

void SendNewGameMessage() {
  SendByte(kNewGameMessage);
}

void SendGiveUpMessage() {
  SendByte(kGiveUpMessage);
}

void SendDisconnectMessage() {
  SendByte(kDisconnectMessage);
}

void SendDisconnectAndClose() {
  if (!LinkUp) return;
  SendDisconnectMessage();
  ClosePort();
}

void SendGameTransfer() {
  if (!LinkUp) return;
  // A count of 0 would run into the digits of the end marker: a game of no
  // moves is the starting position, which the new-game message gives.
  if (NextMoveIndex == 1) return SendNewGameMessage();
  const int moves = NextMoveIndex - 1;
  // The count as BASIC prints a non-negative number: a blank, then the digits.
  WriteMessage(Byte(kGameTransferMessage) + " " + std::to_string(moves));
  for (int slot = 1; slot <= NextMoveIndex && LinkUp; ++slot) WriteMessage(MoveList[slot]);
}

void SendLinkTestRequest() {
  SendByte(kLinkTestRequest);
}

// Senders of the link messages that the confirmed commands and the game files
// start. LinkUp is read again just before each send: a lost carrier may have
// closed the port in between.

#include "link/messages.h"

#include <string>

#include "link/link_state.h"
#include "link/serial_kit.h"
#include "rules/board.h"

namespace {

constexpr char kMoveMessage = static_cast<char>(128);
constexpr char kTakeBackMessage = static_cast<char>(129);
constexpr char kNewGameMessage = static_cast<char>(130);
constexpr char kGiveUpMessage = static_cast<char>(131);
constexpr char kDisconnectMessage = static_cast<char>(132);
constexpr char kGameTransferMessage = static_cast<char>(133);
constexpr char kLinkTestRequest = static_cast<char>(255);

void SendByte(char byte) {
  if (LinkUp) WriteText(std::string(1, byte));
}

}  // namespace

void SendMoveMessage(const MoveRecord& record) {
  if (LinkUp) WriteText(std::string(1, kMoveMessage) + record);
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
  WriteText(std::string(1, kGameTransferMessage) + " " + std::to_string(moves));
  for (int slot = 1; slot <= NextMoveIndex && LinkUp; ++slot) WriteText(MoveList[slot]);
}

void SendLinkTestRequest() {
  SendByte(kLinkTestRequest);
}

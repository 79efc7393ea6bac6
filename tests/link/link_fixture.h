#pragma once
// A game at its start with the link up on COM1 to a scripted device (the
// other side), carrier present and watched.

#include <memory>
#include <string>
#include <vector>

#include "link/carrier_loss.h"
#include "link/link_protocol.h"
#include "link/link_state.h"
#include "link/serial_kit.h"
#include "pc/machine.h"
#include "pc/serial/scripted_device.h"
#include "pc/serial/serial_ports.h"
#include "play/play_fixture.h"

namespace link_test {

// The link as the program starts: port closed, nothing watched or raised.
inline void BringLinkDown() {
  ClosePort();
  SetCarrierWatch(0);
  TakeCarrierLossNotification();
  LinkUp = false;
}

// The other side, which also notes the machine time each byte was sent at.
class OtherSide : public pc::ScriptedDevice {
 public:
  void TransmitByte(uint8_t byte) override {
    pc::ScriptedDevice::TransmitByte(byte);
    sentAtMs.push_back(pc::CurrentMachine().NowMs());
  }
  std::vector<double> sentAtMs;
};

class LinkTest : public play_test::GameTest {
 protected:
  void SetUp() override {
    Start(12);
    LineEnd = "\r\n";
    auto device = std::make_unique<OtherSide>();
    other = device.get();
    machine().serial().Attach(1, std::move(device));
    other->SetCarrier(true);
    OpenPort(1, 0, 8, 0, 1200, 0);
    SetCarrierWatch(2);
    LinkUp = true;
    PlayState.localColour = "R";
    LinkProtocol = LinkProtocolMemory{};
  }
  void TearDown() override {
    BringLinkDown();
    GameTest::TearDown();
  }

  // The other side sends `bytes`; the first goes to the dispatch as the main
  // loop's poll hands it over.
  int Receive(const std::string& bytes) {
    other->Send(bytes);
    return ReceiveDispatch(ReadByte());
  }
  // What waits in COM1's receive buffer, read off the UART: a poll of the
  // program's would count as the program's own.
  std::size_t Waiting() { return machine().serial().UartAt(0x3F8)->BufferedCount(); }
  // The other side sends `bytes` as fast as this side makes room for them:
  // what fits now, the rest whenever the program waits for a byte (a timed
  // wait, or a wait for input: the byte wait reads no clock).
  void Stream(const std::string& bytes) {
    auto rest = std::make_shared<std::string>(bytes);
    auto topUp = [this, rest] {
      const std::size_t room = pc::kReceiveBufferBytes - Waiting();
      other->Send(rest->substr(0, room));
      rest->erase(0, std::min(room, rest->size()));
    };
    topUp();
    host().WhileWaiting(topUp);
    for (std::size_t sent = 0; sent <= bytes.size(); sent += pc::kReceiveBufferBytes) {
      Then([topUp](pc::Machine&) { topUp(); });
    }
  }
  std::string MessageRow(int row) { return Text(row, 64, 16); }

  OtherSide* other = nullptr;
};

}  // namespace link_test

/*
 * Runs the serial link functions against a scripted device on port 1 of an emulated machine and
 * checks both ends: the UART registers, and the lines and bytes the device sees. Input goes in
 * through the device's Send and comes back through DataWaiting and ReadByte; output is read from
 * Sent or TakeSent. The open port, the carrier watch mode and the pending loss notification
 * outlive a test, so each must be put back at its end. Most cases therefore open the port, set the
 * mode, act, take the notification and close again.
 */
#include "link/serial_kit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/serial/scripted_device.h"
#include "pc/serial/serial_ports.h"
#include "support/test_host.h"

namespace {

using testing_support::InstalledMachine;

// A device that drops the carrier once the program has sent `bytesBeforeDrop` bytes.
class CarrierDroppingDevice : public pc::ScriptedDevice {
 public:
  explicit CarrierDroppingDevice(std::size_t bytesBeforeDrop) : bytesBeforeDrop_(bytesBeforeDrop) {}
  // The base class records the byte first, so the count includes it: with 2, "he" has gone out
  // when the carrier falls. The test for equality drops it at that byte alone.
  void TransmitByte(uint8_t byte) override {
    pc::ScriptedDevice::TransmitByte(byte);
    if (Sent().size() == bytesBeforeDrop_) SetCarrier(false);
  }

 private:
  std::size_t bytesBeforeDrop_;
};

class SerialKitTest : public ::testing::Test {
 protected:
  SerialKitTest() { Attach(std::make_unique<pc::ScriptedDevice>()); }
  // This body runs before the members are destroyed, so the machine is still installed while
  // ClosePort restores its registers. Taking the notification lowers one that a test left raised.
  ~SerialKitTest() override {
    ClosePort();
    SetCarrierWatch(0);
    TakeCarrierLossNotification();
  }

  // The raw pointer has to be taken before the move empties the owner. A second call puts a new
  // device on port 1 and points `device` at it.
  void Attach(std::unique_ptr<pc::ScriptedDevice> owned) {
    device = owned.get();
    pc.machine.serial().Attach(1, std::move(owned));
  }
  void OpenCom1() { OpenPort(1, 0, 8, 0, 1200, 0); }

  // The member shares its name with the namespace. Before `::` only namespaces and types are
  // looked up, so pc::Inp still works beside pc.machine.
  InstalledMachine pc;
  pc::ScriptedDevice* device = nullptr;
};

TEST_F(SerialKitTest, OpenPortProgramsTheUartAsTheLinkNeedsIt) {
  device->SetCarrier(true);
  OpenPort(1, 0, 8, 0, 2400, 0);
  EXPECT_EQ(device->lineSettings(), (pc::LineSettings{2400, 8, 1, 'N'}));
  EXPECT_TRUE(device->dtr());
  EXPECT_TRUE(device->rts());
  // 0x3FC is the modem control register; on a PC, OUT2 lets the UART's interrupt through to the
  // interrupt controller.
  EXPECT_EQ(pc::Inp(0x3FC), pc::kMcrDtr | pc::kMcrRts | pc::kMcrOut2);
  EXPECT_EQ(pc::Inp(0x3F9), pc::kIerReceivedData);
  EXPECT_EQ(NoCarrier(), 0);
  device->SetCarrier(false);
  EXPECT_EQ(NoCarrier(), 1);
}

TEST_F(SerialKitTest, ClosePortPutsBackWhatOpenPortFound) {
  // Before: 9600 bits per second, 7E1, DTR low and RTS high, no interrupts.
  pc::Out(0x3FB, 0x1A | pc::kLcrDivisorLatch);
  // With the divisor latch open, 0x3F8 and 0x3F9 hold the low and high divisor bytes: 115200 / 12
  // = 9600.
  pc::Out(0x3F8, 12);
  pc::Out(0x3F9, 0);
  // Writing the line control again without the latch bit makes 0x3F9 the interrupt enable register
  // once more, which the last checks read.
  pc::Out(0x3FB, 0x1A);
  pc::Out(0x3FC, pc::kMcrRts);
  const pc::LineSettings before = device->lineSettings();
  OpenCom1();
  EXPECT_TRUE(device->dtr());
  ClosePort();
  EXPECT_FALSE(device->dtr());
  EXPECT_TRUE(device->rts());
  EXPECT_EQ(device->lineSettings(), before);
  EXPECT_EQ(pc::Inp(0x3FB), 0x1A);
  EXPECT_EQ(pc::Inp(0x3FC), pc::kMcrRts);
  EXPECT_EQ(pc::Inp(0x3F9), 0);
  ClosePort();  // harmless once closed
  EXPECT_FALSE(device->dtr());
}

TEST_F(SerialKitTest, BytesArriveInOrderAndReadByteNeverWaits) {
  OpenCom1();
  EXPECT_FALSE(DataWaiting());
  // An empty buffer reads as 0, the same as a received zero byte, so callers must ask DataWaiting
  // first.
  EXPECT_EQ(ReadByte(), 0);
  // The literal is split because a hex escape takes every hex digit after it: "\x80ab" would be
  // one escape, not three characters.
  device->Send(
      "\x80"
      "ab\xff");
  std::string read;
  while (DataWaiting()) read.push_back(static_cast<char>(ReadByte()));
  EXPECT_EQ(read,
            "\x80"
            "ab\xff");
  EXPECT_EQ(ReadByte(), 0);
}

TEST_F(SerialKitTest, NothingIsLostWhileTheProgramIsBusyUpToTheBufferSize) {
  OpenCom1();
  std::string burst;
  for (std::size_t i = 0; i < pc::kReceiveBufferBytes + 1; ++i) {
    burst.push_back(static_cast<char>('A' + i % 26));
  }
  device->Send(burst);  // all of it arrives before the next poll
  std::string read;
  while (DataWaiting()) read.push_back(static_cast<char>(ReadByte()));
  // The burst is one byte too long. The newest byte is the one dropped; those already buffered
  // stay intact and in order.
  EXPECT_EQ(read, burst.substr(0, pc::kReceiveBufferBytes));
}

TEST_F(SerialKitTest, FlushInputDiscardsWhatWaits) {
  OpenCom1();
  device->Send("stale");
  FlushInput();
  EXPECT_FALSE(DataWaiting());
  device->Send("n");
  EXPECT_EQ(ReadByte(), 'n');
}

TEST_F(SerialKitTest, OpenPortStartsWithAnEmptyBuffer) {
  OpenCom1();
  device->Send("old");
  // Opened again without a close between, so it is OpenPort itself that empties the buffer.
  OpenCom1();
  EXPECT_FALSE(DataWaiting());
}

// Mode 1 sends typed text without a carrier: the commands typed to an idle
// modem must reach it. A byte already buffered is read in every mode.
TEST_F(SerialKitTest, WithoutCarrierOnlyModeTwoDropsAndNotifies) {
  struct Case {
    int mode;
    const char* sent;
    bool notified;
  };
  const Case cases[] = {{0, "ATD", false}, {1, "ATD", false}, {2, "", true}};
  for (const Case& c : cases) {
    OpenCom1();
    device->TakeSent();
    SetCarrierWatch(c.mode);
    device->Send("x");
    EXPECT_TRUE(DataWaiting()) << "mode " << c.mode;
    EXPECT_EQ(ReadByte(), 'x') << "mode " << c.mode;
    EXPECT_FALSE(TakeCarrierLossNotification()) << "not while a byte waits, mode " << c.mode;
    EXPECT_FALSE(DataWaiting()) << "mode " << c.mode;
    WriteText("ATD");
    EXPECT_EQ(device->TakeSent(), c.sent) << "mode " << c.mode;
    EXPECT_EQ(TakeCarrierLossNotification(), c.notified) << "mode " << c.mode;
    EXPECT_FALSE(TakeCarrierLossNotification()) << "taking it lowers it";
    ClosePort();
  }
}

// What the far copy sent just before it hung up (its move and its 132) is
// read before the loss is raised.
TEST_F(SerialKitTest, BytesBeforeAHangUpAreReadBeforeTheLossIsRaised) {
  const std::string last = "\x80Gegef \x84";
  device->SetCarrier(true);
  OpenCom1();
  SetCarrierWatch(2);
  device->Send(last);
  device->SetCarrier(false);
  std::string read;
  // The read that empties the buffer raises nothing; the DataWaiting call that then finds it empty
  // does. Here eight bytes are read without a notification, and the ninth call returns false and
  // raises it.
  while (DataWaiting()) {
    EXPECT_FALSE(TakeCarrierLossNotification()) << "raised with " << read.size() << " read";
    read.push_back(static_cast<char>(ReadByte()));
  }
  EXPECT_EQ(read, last);
  EXPECT_TRUE(TakeCarrierLossNotification()) << "raised once the buffer is empty";
}

// The link messages go only over a call: a modem with none would echo them.
TEST_F(SerialKitTest, LinkMessagesGoOnlyWhileTheCarrierIsPresent) {
  struct Case {
    int mode;
    bool carrier;
    const char* sent;
    bool notified;
  };
  // In mode 1 without a carrier the typed text goes out and the message is dropped silently. In
  // mode 2 both are dropped and the loss is notified.
  const Case cases[] = {
      {1, false, "ATD", false},
      {2, false, "", true},
      {1, true, "ATD\x80Gegef ", false},
      {2, true, "ATD\x80Gegef ", false},
  };
  for (const Case& c : cases) {
    device->SetCarrier(c.carrier);
    OpenCom1();
    device->TakeSent();
    SetCarrierWatch(c.mode);
    WriteText("ATD");
    WriteMessage("\x80Gegef ");
    EXPECT_EQ(device->TakeSent(), c.sent) << "mode " << c.mode << ", carrier " << c.carrier;
    EXPECT_EQ(TakeCarrierLossNotification(), c.notified)
        << "mode " << c.mode << ", carrier " << c.carrier;
    ClosePort();
  }
}

// A device that notes whether DTR was still up when it was asked to let what
// it holds leave.
class DrainedDevice : public pc::ScriptedDevice {
 public:
  // Records DTR at the moment of the call, so the vector shows both how often the device was
  // flushed and in what order with the fall of DTR.
  void Flush(double limitMs) override {
    flushes.push_back(dtr());
    limit = limitMs;
  }
  std::vector<bool> flushes;
  double limit = 0;
};

TEST_F(SerialKitTest, ClosePortLetsWhatWasSentLeaveBeforeDtrFalls) {
  auto owned = std::make_unique<DrainedDevice>();
  // Kept because `device` has the base type, which does not offer `flushes` or `limit`.
  DrainedDevice& drained = *owned;
  Attach(std::move(owned));
  device->SetCarrier(true);
  OpenCom1();
  WriteMessage("\x84");
  ClosePort();
  EXPECT_EQ(drained.flushes, std::vector<bool>{true}) << "once, with DTR still up";
  // The wait must be bounded: a device that cannot empty itself may hold up the close for a second
  // at most.
  EXPECT_GT(drained.limit, 0);
  EXPECT_LE(drained.limit, 1000);
  EXPECT_FALSE(drained.dtr());
  EXPECT_EQ(drained.Sent(), "\x84");
}

TEST_F(SerialKitTest, WithCarrierEveryModeSendsAllAndNothingIsNotified) {
  device->SetCarrier(true);
  for (int mode : {0, 1, 2}) {
    OpenCom1();
    device->TakeSent();
    SetCarrierWatch(mode);
    // This byte stays unread on purpose: waiting input must not hold back output. The next
    // OpenCom1 discards it.
    device->Send("y");
    EXPECT_TRUE(DataWaiting());
    WriteText(
        "\x80"
        "a0a1\r\n");
    EXPECT_EQ(device->TakeSent(),
              "\x80"
              "a0a1\r\n")
        << "mode " << mode;
    EXPECT_FALSE(TakeCarrierLossNotification()) << "mode " << mode;
    ClosePort();
  }
}

TEST_F(SerialKitTest, CarrierLostInTheMiddleOfASend) {
  struct Case {
    int mode;
    const char* sent;
    bool notified;
  };
  // Mode 2 looks at the carrier before each byte, so the drop after "he" stops the first "l" and
  // all that follows.
  const Case cases[] = {{0, "hello", false}, {1, "hello", false}, {2, "he", true}};
  for (const Case& c : cases) {
    // A new device for each case starts its sent count at zero, so the drop again comes after the
    // second byte.
    Attach(std::make_unique<CarrierDroppingDevice>(2));
    device->SetCarrier(true);
    OpenCom1();
    SetCarrierWatch(c.mode);
    WriteText("hello");
    EXPECT_EQ(device->Sent(), c.sent) << "mode " << c.mode;
    EXPECT_EQ(TakeCarrierLossNotification(), c.notified) << "mode " << c.mode;
    ClosePort();
  }
}

TEST_F(SerialKitTest, AClosedPortSendsNothingAndHasNothing) {
  device->SetCarrier(true);
  device->Send("z");
  WriteText("lost");
  EXPECT_EQ(device->Sent(), "");
  EXPECT_FALSE(DataWaiting());
  EXPECT_EQ(ReadByte(), 0);
}

TEST(SerialKitWithNothingAttached, TheLinkCountsAsUpButNothingMoves) {
  InstalledMachine pc;  // every port has nothing attached
  // With nothing attached the modem status registers of both ports read 0. The carrier bit is
  // therefore clear, and NoCarrier gives 1.
  EXPECT_EQ(pc::Inp(0x3FE), 0);
  EXPECT_EQ(pc::Inp(0x2FE), 0);
  OpenPort(2, 0, 8, 0, 1200, 0);
  EXPECT_EQ(NoCarrier(), 1);
  SetCarrierWatch(1);
  WriteText("anyone there?");
  EXPECT_FALSE(DataWaiting());
  EXPECT_EQ(ReadByte(), 0);
  EXPECT_FALSE(TakeCarrierLossNotification());
  // There is no fixture here, so the shared port and watch state are put back by hand.
  ClosePort();
  SetCarrierWatch(0);
}

}  // namespace

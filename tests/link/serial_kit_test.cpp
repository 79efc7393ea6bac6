// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/serial_kit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
  ~SerialKitTest() override {
    ClosePort();
    SetCarrierWatch(0);
    TakeCarrierLossNotification();
  }

  void Attach(std::unique_ptr<pc::ScriptedDevice> owned) {
    device = owned.get();
    pc.machine.serial().Attach(1, std::move(owned));
  }
  void OpenCom1() { OpenPort(1, 0, 8, 0, 1200, 0); }

  InstalledMachine pc;
  pc::ScriptedDevice* device = nullptr;
};

TEST_F(SerialKitTest, OpenPortProgramsTheUartAsTheLinkNeedsIt) {
  device->SetCarrier(true);
  OpenPort(1, 0, 8, 0, 2400, 0);
  EXPECT_EQ(device->lineSettings(), (pc::LineSettings{2400, 8, 1, 'N'}));
  EXPECT_TRUE(device->dtr());
  EXPECT_TRUE(device->rts());
  EXPECT_EQ(pc::Inp(0x3FC), pc::kMcrDtr | pc::kMcrRts | pc::kMcrOut2);
  EXPECT_EQ(pc::Inp(0x3F9), pc::kIerReceivedData);
  EXPECT_EQ(NoCarrier(), 0);
  device->SetCarrier(false);
  EXPECT_EQ(NoCarrier(), 1);
}

TEST_F(SerialKitTest, ClosePortPutsBackWhatOpenPortFound) {
  // Before: 9600 bits per second, 7E1, DTR low and RTS high, no interrupts.
  pc::Out(0x3FB, 0x1A | pc::kLcrDivisorLatch);
  pc::Out(0x3F8, 12);
  pc::Out(0x3F9, 0);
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
  EXPECT_EQ(ReadByte(), 0);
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
  OpenCom1();
  EXPECT_FALSE(DataWaiting());
}

// Mode 1 sends without a carrier: the commands typed to an idle modem must reach it.
TEST_F(SerialKitTest, WithoutCarrierOnlyModeTwoDropsAndNotifies) {
  struct Case {
    int mode;
    const char* sent;
    bool dataWaiting;
    bool notified;
  };
  const Case cases[] = {{0, "move", true, false}, {1, "move", true, false}, {2, "", false, true}};
  for (const Case& c : cases) {
    OpenCom1();
    device->TakeSent();
    SetCarrierWatch(c.mode);
    device->Send("x");
    EXPECT_EQ(DataWaiting(), c.dataWaiting) << "mode " << c.mode;
    WriteText("move");
    EXPECT_EQ(device->TakeSent(), c.sent) << "mode " << c.mode;
    EXPECT_EQ(TakeCarrierLossNotification(), c.notified) << "mode " << c.mode;
    EXPECT_FALSE(TakeCarrierLossNotification()) << "taking it lowers it";
    ClosePort();
  }
}

TEST_F(SerialKitTest, WithCarrierEveryModeSendsAllAndNothingIsNotified) {
  device->SetCarrier(true);
  for (int mode : {0, 1, 2}) {
    OpenCom1();
    device->TakeSent();
    SetCarrierWatch(mode);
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
  const Case cases[] = {{0, "hello", false}, {1, "hello", false}, {2, "he", true}};
  for (const Case& c : cases) {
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
  EXPECT_EQ(pc::Inp(0x3FE), 0);
  EXPECT_EQ(pc::Inp(0x2FE), 0);
  OpenPort(2, 0, 8, 0, 1200, 0);
  EXPECT_EQ(NoCarrier(), 1);
  SetCarrierWatch(1);
  WriteText("anyone there?");
  EXPECT_FALSE(DataWaiting());
  EXPECT_EQ(ReadByte(), 0);
  EXPECT_FALSE(TakeCarrierLossNotification());
  ClosePort();
  SetCarrierWatch(0);
}

}  // namespace

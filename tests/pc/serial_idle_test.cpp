// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A program loop that polls only the serial receive buffer idles on the host
// like an empty keyboard poll, and wakes for a byte or a device's deadline.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/program_stop.h"
#include "pc/serial/scripted_device.h"
#include "pc/serial/serial_ports.h"
#include "pc/serial/uart.h"

namespace pc {
namespace {

// Counts the waits; each one delivers the next queued event, and a wait
// with nothing left to deliver switches the machine off.
class EventHost : public Host {
 public:
  double NowMs() override { return nowMs; }
  void Wait(std::optional<double> deadlineMs) override {
    ++waits;
    deadlines.push_back(deadlineMs);
    if (deadlineMs) nowMs = std::max(nowMs, *deadlineMs);
    if (events.empty()) {
      if (deadlineMs) return;
      throw PowerOff{};
    }
    auto event = std::move(events.front());
    events.pop_front();
    event();
  }
  void Note(double, int, double) override {}
  void Wake() override {}

  std::deque<std::function<void()>> events;
  std::vector<std::optional<double>> deadlines;
  int waits = 0;
  double nowMs = 0;
};

// A device that wants the time at `deadlineMs` and says when it was pumped.
class TimedDevice : public ScriptedDevice {
 public:
  std::optional<double> NextDeadlineMs() const override { return deadlineMs; }
  bool Pumped() const override { return true; }
  void Pump(double nowMs) override {
    if (deadlineMs && nowMs >= *deadlineMs) {
      deadlineMs.reset();
      Send("T");  // what the device does at its deadline
    }
  }
  std::optional<double> deadlineMs;
};

class SerialIdleTest : public ::testing::Test {
 protected:
  SerialIdleTest() : machine_(host_, MachineSettings{}, "/tmp", "/tmp") {
    InstallMachine(&machine_);
  }
  ~SerialIdleTest() override { InstallMachine(nullptr); }

  template <typename Device>
  Device& Plug() {
    auto owned = std::make_unique<Device>();
    Device& device = *owned;
    machine_.serial().Attach(1, std::move(owned));
    Out(0x3F8 + kUartModemControl, kMcrDtr | kMcrRts | kMcrOut2);
    Out(0x3F8 + kUartInterruptEnable, kIerReceivedData);
    return device;
  }

  // Polls the receive buffer as DataWaiting does, up to a bound a spinning
  // loop reaches at once.
  int PollsUntilAByte() {
    int polls = 0;
    while (SerialBufferedCount(0x3F8) == 0 && polls < 100000) ++polls;
    return polls;
  }

  EventHost host_;
  Machine machine_;
};

TEST_F(SerialIdleTest, ALoopPollingOnlyTheBufferWaitsAndWakesOnAByte) {
  ScriptedDevice& device = Plug<ScriptedDevice>();
  host_.events.push_back([&] { device.Send("a"); });
  EXPECT_LE(PollsUntilAByte(), 2);
  EXPECT_EQ(host_.waits, 1);
  EXPECT_EQ(host_.deadlines[0], std::nullopt);
  EXPECT_EQ(SerialTakeBuffered(0x3F8), 'a');
}

TEST_F(SerialIdleTest, ALoopPollingAnEmptyBufferDoesNotSpin) {
  Plug<ScriptedDevice>();
  EXPECT_THROW(PollsUntilAByte(), PowerOff);  // it waited, and nothing came
  EXPECT_EQ(host_.waits, 1);
}

TEST_F(SerialIdleTest, ABufferNobodyEmptiesIsNoProgressEither) {
  ScriptedDevice& device = Plug<ScriptedDevice>();
  device.Send("zz");
  int polls = 0;
  EXPECT_THROW(
      while (polls < 100000) {
        SerialBufferedCount(0x3F8);
        ++polls;
      },
      PowerOff);
  EXPECT_LE(polls, 3);
}

TEST_F(SerialIdleTest, TheWaitEndsAtADevicesDeadline) {
  TimedDevice& device = Plug<TimedDevice>();
  device.deadlineMs = 250;
  EXPECT_LE(PollsUntilAByte(), 2);
  ASSERT_EQ(host_.waits, 1);
  EXPECT_EQ(host_.deadlines[0], std::optional<double>(250));
  EXPECT_EQ(SerialTakeBuffered(0x3F8), 'T');
}

TEST_F(SerialIdleTest, AKeyLoopWaitsForTheEarlierOfTheTickAndTheDeadline) {
  TimedDevice& device = Plug<TimedDevice>();
  device.deadlineMs = 20;
  EXPECT_EQ(InKey(), "");  // once round the loop: nothing found yet
  BiosTicks();             // the program reads the clock: the next tick is due at ~54.9 ms
  EXPECT_EQ(InKey(), "");
  ASSERT_EQ(host_.waits, 1);
  EXPECT_EQ(host_.deadlines[0], std::optional<double>(20));
}

}  // namespace
}  // namespace pc

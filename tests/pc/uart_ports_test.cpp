// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>

#include "pc/serial/device_factory.h"
#include "pc/serial/io_loop.h"
#include "pc/serial/scripted_device.h"
#include "pc/serial/serial_ports.h"
#include "support/test_host.h"

namespace pc {
namespace {

using testing_support::TestHost;

// Checks the way from an I/O address through SerialPorts to a UART and its device, the factory
// that turns a parsed setting into a device, and the IoLoop thread. A register access goes by
// address to one UART and on to the device attached there; a byte from the device comes back the
// same way and wakes the host. Loop tasks run on another thread, so the tests wait on a promise,
// on Call or on Stop before they look at what a task left behind.
TEST(SerialPorts, HandlesTheEightRegistersOfEachPortAndNothingElse) {
  TestHost host;
  SerialPorts ports(host, MachineSettings{});
  for (const uint16_t base : kComBases) {
    EXPECT_TRUE(ports.Handles(base));
    EXPECT_TRUE(ports.Handles(base + 7));
    EXPECT_FALSE(ports.Handles(base + 8)) << std::hex << base;
  }
  // 0x3F7 lies just below the block at 0x3F8, so this tests the lower edge, where the loop tests
  // the upper one.
  EXPECT_FALSE(ports.Handles(0x3F7));
  EXPECT_FALSE(ports.Handles(0x21));
  // An address outside the ports reads as all ones and raises no error.
  EXPECT_EQ(ports.Read(0x21), 0xFF);
}

TEST(SerialPorts, ModemStatusOfComOneAndTwoIsZeroWithNothingAttached) {
  TestHost host;
  SerialPorts ports(host, MachineSettings{});
  // 0x3FE is base 0x3F8 plus 6, the modem status register.
  EXPECT_EQ(ports.Read(0x3FE), 0);
  EXPECT_EQ(ports.Read(0x2FE), 0);
}

TEST(SerialPorts, AnAttachedDeviceAnswersAtItsPortAlone) {
  TestHost host;
  SerialPorts ports(host, MachineSettings{});
  auto owned = std::make_unique<ScriptedDevice>();
  // Taken before ownership moves into ports. The move hands over the pointer and leaves the object
  // where it is, so the reference stays good while ports keeps the device.
  ScriptedDevice& device = *owned;
  ports.Attach(2, std::move(owned));
  device.SetCarrier(true);
  EXPECT_EQ(ports.Read(0x2FE) & kMsrDcd, kMsrDcd);
  EXPECT_EQ(ports.Read(0x3FE), 0);
  ports.Write(0x2F8, 'k');
  EXPECT_EQ(device.Sent(), "k");
  EXPECT_EQ(&ports.device(2), &device);
  EXPECT_EQ(ports.UartAt(0x2F8), &ports.uart(2));
  // UartAt answers to a base address alone: one register further on it gives null.
  EXPECT_EQ(ports.UartAt(0x2F9), nullptr);
  EXPECT_EQ(ports.uart(2).irq(), 3);
  // A byte arriving wakes the machine's idle wait.
  const int wakesBefore = host.wakes();
  device.Send("x");
  EXPECT_GT(host.wakes(), wakesBefore);
}

TEST(SerialPorts, ADeviceThatCannotStartNamesItsVariable) {
  TestHost host;
  MachineSettings first;
  // Port 0 lets the system choose a free port, and ListenAddress then tells which. The object
  // taken must stay alive through the loop, because the first two cases fail only while it holds
  // that address.
  first.com[0] = ParseSerialSetting(1, "listen:127.0.0.1:0");
  SerialPorts taken(host, first);
  const std::string address = *taken.device(1).ListenAddress();
  struct Case {
    std::string value;
    std::string named;
  };
  const Case cases[] = {{"listen:" + address, address},
                        {"modem:listen=" + address, address},
                        {"modem:listen=0,phonebook=/nonexistent/book", "/nonexistent/book"},
                        {"/dev/nonexistent-port", "/dev/nonexistent-port"}};
  for (const Case& c : cases) {
    MachineSettings settings;
    // The third port is number 3 to the parser and index 2 in com; the error has to name it as
    // PALACE_COM3.
    settings.com[2] = ParseSerialSetting(3, c.value);
    try {
      SerialPorts ports(host, settings);
      ADD_FAILURE() << c.value << " started";
    } catch (const SettingsError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("PALACE_COM3"), std::string::npos) << message;
      EXPECT_NE(message.find(c.named), std::string::npos) << message;
    }
  }
}

TEST(SerialDeviceFactory, MakesTheDeviceEachKindNames) {
  TestHost host;
  SerialPorts ports(host, MachineSettings{});
  struct Case {
    const char* value;
    bool listens;
  };
  const Case cases[] = {{"none", false},
                        {"modem:listen=0", true},
                        {"modem:listen=off", false},
                        {"listen:0", true},
                        {"tcp:127.0.0.1:9", false}};
  for (const Case& c : cases) {
    std::unique_ptr<SerialDevice> device =
        MakeSerialDevice(ParseSerialSetting(2, c.value), ports.Context(2));
    // Even "none" yields a device object, so callers get no null for an empty port.
    ASSERT_NE(device, nullptr) << c.value;
    const std::optional<std::string> address = device->ListenAddress();
    EXPECT_EQ(address.has_value(), c.listens) << c.value;
    if (address) {
      // A setting with a port but no host listens on the loopback address.
      EXPECT_TRUE(address->starts_with("127.0.0.1:")) << *address;
    }
  }
}

TEST(IoLoop, RunsPostedTasksInOrderOnItsOwnThread) {
  IoLoop loop;
  std::string order;
  std::promise<bool> onLoopThread;
  loop.Post([&] { order += "a"; });
  loop.Post([&] {
    order += "b";
    // Set last, after the append, so once get() returns the test may read order without a lock.
    onLoopThread.set_value(loop.OnIoThread());
  });
  EXPECT_TRUE(onLoopThread.get_future().get());
  EXPECT_EQ(order, "ab");
  EXPECT_FALSE(loop.OnIoThread());
}

TEST(IoLoop, CallsAWatchWhenItsDescriptorIsReadyAndNotAfterUnwatch) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  IoLoop loop;
  std::promise<char> received;
  int calls = 0;
  loop.Watch(pipeEnds[0], POLLIN, [&](short) {
    char byte = 0;
    // Reading the byte empties the pipe, or poll would report it ready again at once. The count
    // guards the promise, which throws if it is set twice.
    if (read(pipeEnds[0], &byte, 1) == 1 && ++calls == 1) received.set_value(byte);
  });
  ASSERT_EQ(write(pipeEnds[1], "m", 1), 1);
  EXPECT_EQ(received.get_future().get(), 'm');
  loop.Unwatch(pipeEnds[0]);
  ASSERT_EQ(write(pipeEnds[1], "n", 1), 1);
  // A task posted after the write runs after the poll that saw it.
  std::promise<void> drained;
  loop.Post([&] { drained.set_value(); });
  drained.get_future().get();
  std::promise<void> again;
  // A second round trip puts one more pass of the loop between the write and the check, giving a
  // watch wrongly left in place another chance to fire.
  loop.Post([&] { again.set_value(); });
  again.get_future().get();
  EXPECT_EQ(calls, 1);
  // Stopped before the closes, so the loop's thread is done before the descriptor numbers become
  // free for reuse.
  loop.Stop();
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

TEST(IoLoop, StopDropsLaterWork) {
  IoLoop loop;
  loop.Stop();
  bool ran = false;
  loop.Post([&] { ran = true; });
  // A second Stop must be harmless.
  loop.Stop();
  EXPECT_FALSE(ran);
}


TEST(IoLoop, TimersRunInTheOrderOfTheirTimesAndCallWaitsForItsTask) {
  IoLoop loop;
  std::mutex mutex;
  std::string order;
  std::promise<void> last;
  // Asked for first but due last: the order comes from the due times, not from the order of the
  // calls.
  loop.After(40, [&] {
    std::lock_guard lock(mutex);
    order += "late";
    last.set_value();
  });
  loop.After(0, [&] {
    std::lock_guard lock(mutex);
    order += "soon,";
  });
  bool ran = false;
  // Call returns only after the task has run, so a plain bool is enough here.
  loop.Call([&] { ran = loop.OnIoThread(); });
  EXPECT_TRUE(ran);
  // The wait has a limit, so a lost timer fails the test and does not hang it.
  ASSERT_EQ(last.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  std::lock_guard lock(mutex);
  EXPECT_EQ(order, "soon,late");
}

TEST(IoLoop, SlowWorkRunsOffTheLoopAndHandsItsResultBack) {
  IoLoop loop;
  std::promise<bool> result;
  for (int i = 0; i < 3; ++i) {
    loop.OffThread([&loop, &result, i] {
      const bool offLoop = !loop.OnIoThread();
      // Only the third job reports, so the promise is set once. The thread is checked before Post,
      // as the posted task itself runs on the loop.
      if (i == 2) loop.Post([&result, offLoop] { result.set_value(offLoop); });
    });
  }
  auto answer = result.get_future();
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(answer.get());
  loop.Stop();
  bool afterStop = false;
  loop.Call([&] { afterStop = true; });  // a stopped loop runs it here
  EXPECT_TRUE(afterStop);
}

}  // namespace
}  // namespace pc

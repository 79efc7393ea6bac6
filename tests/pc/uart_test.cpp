// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/serial/uart.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pc/serial/no_device.h"
#include "pc/serial/scripted_device.h"

namespace pc {
namespace {

// Drives a Uart by register writes and reads while a scripted or recording device plays the far
// end of the line. A received byte goes one of two ways: with the received-data interrupt enabled
// and OUT2 raised it joins a buffer that TakeBuffered empties; otherwise it sits in the one-byte
// receiver register, where the next byte replaces it. The fixture connects its device at
// construction, and tests that attach a device to a Uart of their own detach it again before
// either is destroyed.
class UartTest : public ::testing::Test {
 protected:
  UartTest() : uart(0x3F8, 4, [this] { ++wakes; }) { uart.Connect(&device); }

  // Both bits are needed before bytes are buffered: the enable bit alone is not routed while OUT2
  // is low. A byte already held in the receiver moves to the buffer by the time this returns.
  void EnableReceiveInterrupt() {
    uart.Write(kUartModemControl, kMcrDtr | kMcrRts | kMcrOut2);
    uart.Write(kUartInterruptEnable, kIerReceivedData);
  }
  // While the latch bit is set, the data and interrupt enable offsets hold the low and high bytes
  // of the divisor. The rate is 115200 divided by it: 96 is written as 0x60 and 0x00 and gives
  // 1200. The last write closes the latch; left open, later data writes would change the divisor
  // and send nothing.
  void SetDivisor(uint16_t divisor, uint8_t lineControl) {
    uart.Write(kUartLineControl, lineControl | kLcrDivisorLatch);
    uart.Write(kUartData, static_cast<uint8_t>(divisor & 0xFF));
    uart.Write(kUartInterruptEnable, static_cast<uint8_t>(divisor >> 8));
    uart.Write(kUartLineControl, lineControl);
  }

  // Atomic because one test sends from a second thread, where the wake callback may run.
  std::atomic<int> wakes = 0;
  ScriptedDevice device;
  // Declared last and so destroyed first: the device and the counter outlive the Uart that refers
  // to them.
  Uart uart;
};

TEST(UartAlone, NothingAttachedReadsLowLinesAndLosesWhatIsSent) {
  // A null pointer and a NoDevice are two ways to have nothing on the line, and the program must
  // not be able to tell them apart.
  for (SerialDevice* attached :
       {static_cast<SerialDevice*>(nullptr), static_cast<SerialDevice*>(new NoDevice)}) {
    Uart uart(0x2F8, 3, nullptr);
    uart.Connect(attached);
    EXPECT_EQ(uart.Read(kUartModemStatus), 0);
    uart.Write(kUartData, 'x');
    EXPECT_EQ(uart.Read(kUartLineStatus) & kLsrDataReady, 0);
    // The transmitter reports empty even with nothing attached, so a program that polls before it
    // sends does not wait for ever.
    EXPECT_EQ(uart.Read(kUartLineStatus) & (kLsrThrEmpty | kLsrTransmitterEmpty),
              kLsrThrEmpty | kLsrTransmitterEmpty);
    // Detached before the delete, so the Uart never holds a pointer to a dead device; deleting the
    // null of the first round does nothing.
    uart.Connect(nullptr);
    delete attached;
  }
}

TEST_F(UartTest, DivisorLatchAndLineControlReachTheDevice) {
  SetDivisor(96, 0x03);  // 1200 bits per second, 8N1
  EXPECT_EQ(device.lineSettings(), (LineSettings{1200, 8, 1, 'N'}));
  // 0x1A is 11010 in binary: the low bits 10 choose 7 data bits, the next 0 one stop bit, and the
  // two ones parity, even. With the latch open the next two reads give back the divisor, 96 and 0.
  uart.Write(kUartLineControl, 0x1A | kLcrDivisorLatch);  // 7 data bits, even parity
  EXPECT_EQ(uart.Read(kUartData), 96);
  EXPECT_EQ(uart.Read(kUartInterruptEnable), 0);
  uart.Write(kUartLineControl, 0x1A);
  EXPECT_EQ(device.lineSettings(), (LineSettings{1200, 7, 1, 'E'}));
  SetDivisor(1, 0x07);  // 115200, 8 data bits, two stop bits
  EXPECT_EQ(device.lineSettings(), (LineSettings{115200, 8, 2, 'N'}));
  EXPECT_EQ(uart.Read(kUartLineControl), 0x07);
}

TEST_F(UartTest, ModemControlDrivesDtrAndRts) {
  uart.Write(kUartModemControl, kMcrDtr);
  EXPECT_TRUE(device.dtr());
  EXPECT_FALSE(device.rts());
  // A write replaces the whole register, so leaving DTR out of the value drops it.
  uart.Write(kUartModemControl, kMcrRts | kMcrOut2);
  EXPECT_FALSE(device.dtr());
  EXPECT_TRUE(device.rts());
  EXPECT_EQ(uart.Read(kUartModemControl), kMcrRts | kMcrOut2);
}

TEST_F(UartTest, TransmittedBytesReachTheDeviceInOrder) {
  for (const char c : std::string("AT\r")) uart.Write(kUartData, static_cast<uint8_t>(c));
  EXPECT_EQ(device.Sent(), "AT\r");
}

// A device that logs what the UART tells it, one entry a call.
class TellingDevice : public NoDevice {
 public:
  void TransmitByte(uint8_t byte) override { heard += "byte " + std::string(1, byte) + ";"; }
  void ControlLinesChanged(bool dtr, bool rts) override {
    heard += "lines " + std::to_string(dtr) + std::to_string(rts) + ";";
  }
  void LineSettingsChanged(const LineSettings& settings) override {
    heard += "line " + std::to_string(settings.bitsPerSecond) + " " +
             std::to_string(settings.dataBits) + settings.parity +
             std::to_string(settings.stopBits) + ";";
  }
  std::string heard;
};

// Each register write tells the device only what it changed: a byte sent is
// only the byte (the line settings are worked out for the line control and
// the divisor alone), a write that leaves the lines or the settings as they
// were says nothing of them.
TEST(UartWrite, TellsTheDeviceWhatTheWriteChanged) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    std::string heard;
  };
  // Each case starts from divisor 96, 8N1, with the latch closed. A low byte of 48 gives 115200 /
  // 48 = 2400. A high byte of 1 over the low byte 96 makes 256 + 96 = 352, and 115200 / 352 is cut
  // down to 327. Opening the latch leaves rate and format as they were, so nothing is logged.
  const std::vector<Case> cases = {
      {"a byte sent", {{kUartData, 'A'}}, "byte A;"},
      {"bytes sent in order", {{kUartData, 'O'}, {kUartData, 'K'}}, "byte O;byte K;"},
      {"the divisor's low byte", {{kUartLineControl, 0x83}, {kUartData, 48}}, "line 2400 8N1;"},
      {"the divisor's high byte",
       {{kUartLineControl, 0x83}, {kUartInterruptEnable, 1}},
       "line 327 8N1;"},
      {"the divisor latch itself", {{kUartLineControl, 0x83}}, ""},
      {"the line control", {{kUartLineControl, 0x1A}}, "line 1200 7E1;"},
      {"the same line control again", {{kUartLineControl, 0x03}}, ""},
      {"DTR raised", {{kUartModemControl, kMcrDtr}}, "lines 10;"},
      {"OUT2 alone", {{kUartModemControl, kMcrOut2}}, ""},
      {"the interrupt enable", {{kUartInterruptEnable, kIerReceivedData}}, ""},
      {"the scratch register", {{kUartScratch, 0x55}}, ""},
      {"a read-only register", {{kUartLineStatus, 0xFF}}, ""},
      {"a byte after the latch is closed again",
       {{kUartLineControl, 0x83}, {kUartLineControl, 0x03}, {kUartData, 'Z'}},
       "byte Z;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TellingDevice device;
    Uart uart(0x3F8, 4, nullptr);
    uart.Write(kUartLineControl, 0x83);  // 1200 bits a second, 8N1
    uart.Write(kUartData, 96);
    uart.Write(kUartInterruptEnable, 0);
    uart.Write(kUartLineControl, 0x03);
    uart.Connect(&device);
    // Drops whatever connecting itself reported, so that only the case's own writes are compared.
    device.heard.clear();
    for (const auto& [offset, value] : c.writes) uart.Write(offset, value);
    EXPECT_EQ(device.heard, c.heard);
    uart.Connect(nullptr);
  }
}

TEST_F(UartTest, WithoutTheInterruptAByteWaitsInTheReceiverAndOverruns) {
  uart.Write(kUartInterruptEnable, kIerReceivedData);  // OUT2 low: not routed
  device.Send("a");
  EXPECT_EQ(uart.Read(kUartLineStatus) & (kLsrDataReady | kLsrOverrun), kLsrDataReady);
  // The "a" is still unread, so "b" overruns it and "c" overruns "b"; only the last byte is left
  // to read.
  device.Send("bc");
  EXPECT_EQ(uart.Read(kUartLineStatus) & (kLsrDataReady | kLsrOverrun),
            kLsrDataReady | kLsrOverrun);
  EXPECT_EQ(uart.Read(kUartLineStatus) & kLsrOverrun, 0);  // the read cleared it
  EXPECT_EQ(uart.Read(kUartData), 'c');
  EXPECT_EQ(uart.Read(kUartLineStatus) & kLsrDataReady, 0);
  EXPECT_EQ(uart.BufferedCount(), 0u);
  EXPECT_GE(wakes, 3);
}

TEST_F(UartTest, InterruptIdNamesTheReceivedByteThenNothing) {
  uart.Write(kUartInterruptEnable, kIerReceivedData);
  // The lowest bit set means that no interrupt is pending. OUT2 is never raised here, so the byte
  // stays in the receiver, yet the register still names it with 0x04 until the data is read.
  EXPECT_EQ(uart.Read(kUartInterruptId), 0x01);
  device.Send("z");
  EXPECT_EQ(uart.Read(kUartInterruptId), 0x04);
  uart.Read(kUartData);
  EXPECT_EQ(uart.Read(kUartInterruptId), 0x01);
}

TEST_F(UartTest, WithTheInterruptEveryByteIsBufferedUpToItsSize) {
  EnableReceiveInterrupt();
  std::string bytes;
  // The cast wraps after 255, and the check below applies the same wrap to its index.
  for (std::size_t i = 0; i < kReceiveBufferBytes + 5; ++i) bytes.push_back(static_cast<char>(i));
  device.Send(bytes);
  EXPECT_EQ(uart.BufferedCount(), kReceiveBufferBytes);
  // A full buffer turns away the newest bytes: the five extra are counted, and what is read back
  // still starts at byte 0.
  EXPECT_EQ(uart.BufferOverflows(), 5u);
  // Buffered bytes have left the receiver register, so the program sees no data ready.
  EXPECT_EQ(uart.Read(kUartLineStatus) & kLsrDataReady, 0);
  for (std::size_t i = 0; i < kReceiveBufferBytes; ++i) {
    ASSERT_EQ(uart.TakeBuffered(), static_cast<uint8_t>(i)) << "byte " << i;
  }
  EXPECT_EQ(uart.TakeBuffered(), std::nullopt);
}

// Bytes handed over in one go land exactly as the same bytes handed over
// one at a time: buffered with the interrupt on (the overflow counted), or
// in the receiver register with its overrun without it; both logged.
TEST(UartReceiveBytes, TakesBytesAsTheyWouldComeOneByOne) {
  struct Case {
    const char* name;
    uint8_t modemControl;
    std::size_t bytes;
  };
  const Case cases[] = {{"interrupt on", kMcrDtr | kMcrRts | kMcrOut2, 300},
                        {"interrupt on, buffer overflows", kMcrOut2, kReceiveBufferBytes + 7},
                        {"interrupt not routed: one byte held", kMcrDtr, 1},
                        {"interrupt not routed: overrun", kMcrDtr, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    // Multiplying by 7 and keeping the low eight bits gives 256 different values before any
    // repeats, so a lost or swapped byte shows.
    for (std::size_t i = 0; i < c.bytes; ++i) bytes.push_back(static_cast<char>(i * 7));
    int oneByOneWakes = 0, inOneGoWakes = 0;
    Uart oneByOne(0x3F8, 4, [&] { ++oneByOneWakes; });
    Uart inOneGo(0x3F8, 4, [&] { ++inOneGoWakes; });
    for (Uart* uart : {&oneByOne, &inOneGo}) {
      // Logging has to be on before the first byte arrives for the log to match the whole input.
      uart->KeepLog();
      uart->Write(kUartModemControl, c.modemControl);
      uart->Write(kUartInterruptEnable, kIerReceivedData);
    }
    for (const char byte : bytes) oneByOne.ReceiveByte(static_cast<uint8_t>(byte));
    inOneGo.ReceiveBytes(bytes);
    EXPECT_EQ(inOneGoWakes, 1) << "one wake for the lot";
    EXPECT_EQ(inOneGo.BufferedCount(), oneByOne.BufferedCount());
    EXPECT_EQ(inOneGo.BufferOverflows(), oneByOne.BufferOverflows());
    // This read clears the overrun and the data read below empties the receiver, so both Uarts
    // must go through the same reads in the same order.
    EXPECT_EQ(inOneGo.Read(kUartLineStatus), oneByOne.Read(kUartLineStatus));
    EXPECT_EQ(inOneGo.Read(kUartInterruptId), oneByOne.Read(kUartInterruptId));
    EXPECT_EQ(inOneGo.Read(kUartData), oneByOne.Read(kUartData));
    EXPECT_EQ(inOneGo.TakeBuffered(kReceiveBufferBytes),
              oneByOne.TakeBuffered(kReceiveBufferBytes));
    std::string loggedOneByOne, loggedInOneGo;
    oneByOne.ReadReceivedLog([&](std::string_view log) { loggedOneByOne = log; });
    inOneGo.ReadReceivedLog([&](std::string_view log) { loggedInOneGo = log; });
    // The log holds every byte that arrived, also those the buffer turned away or the receiver
    // overwrote.
    EXPECT_EQ(loggedInOneGo, bytes);
    EXPECT_EQ(loggedOneByOne, bytes);
  }
}

// A device that counts how often it is told of room made in the buffer.
class RoomCountingDevice : public ScriptedDevice {
 public:
  void ReceiveRoomFreed() override { ++roomFreed; }
  int roomFreed = 0;
};

// The oldest bytes up to the number asked for, the rest left in order; a
// device that found the buffer full hears once that there is room again.
TEST(UartTakeBuffered, TakesUpToTheNumberAskedForOldestFirst) {
  struct Case {
    std::size_t most;
    std::string taken;
    std::string left;
  };
  // Asking for nothing takes nothing, and asking for 50 with 6 held gives the 6 without waiting or
  // failing.
  const Case cases[] = {{0, "", "abcdef"},
                        {1, "a", "bcdef"},
                        {4, "abcd", "ef"},
                        {6, "abcdef", ""},
                        {50, "abcdef", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.most);
    // There is no wake callback, and the bytes received below must do without one.
    Uart uart(0x3F8, 4, nullptr);
    RoomCountingDevice device;
    uart.Connect(&device);
    uart.Write(kUartModemControl, kMcrDtr | kMcrRts | kMcrOut2);
    uart.Write(kUartInterruptEnable, kIerReceivedData);
    device.Send("abcdef");
    EXPECT_EQ(uart.TakeBuffered(c.most), c.taken);
    EXPECT_EQ(uart.TakeBuffered(kReceiveBufferBytes), c.left);
    // The device is declared after the Uart and so destroyed before it; without this the Uart
    // would be left pointing at it.
    uart.Connect(nullptr);
  }
  Uart uart(0x3F8, 4, nullptr);
  RoomCountingDevice device;
  uart.Connect(&device);
  uart.Write(kUartModemControl, kMcrDtr | kMcrRts | kMcrOut2);
  uart.Write(kUartInterruptEnable, kIerReceivedData);
  // Fills the buffer exactly, which leaves no room without losing a byte.
  device.Send(std::string(kReceiveBufferBytes, 'x'));
  EXPECT_EQ(uart.ReceiveRoom(), 0u);
  EXPECT_EQ(uart.TakeBuffered(0), "");
  EXPECT_EQ(device.roomFreed, 0) << "nothing taken, no room made";
  EXPECT_EQ(uart.TakeBuffered(6), std::string(6, 'x'));
  EXPECT_EQ(device.roomFreed, 1);
  EXPECT_EQ(uart.TakeBuffered(6).size(), 6u);
  EXPECT_EQ(device.roomFreed, 1) << "told once, until the device finds no room again";
  // Two takes of 6 have gone by this point, the take of nothing having left the count alone.
  EXPECT_EQ(uart.BufferedCount(), kReceiveBufferBytes - 12);
  uart.Connect(nullptr);
}

TEST_F(UartTest, AByteHeldBeforeTheInterruptComesOnIsBuffered) {
  // The interrupt is still off, so the byte waits in the receiver; enabling it moves the byte
  // over, and TakeBuffered finds it.
  device.Send("q");
  EnableReceiveInterrupt();
  EXPECT_EQ(uart.BufferedCount(), 1u);
  EXPECT_EQ(uart.TakeBuffered(), 'q');
}

TEST_F(UartTest, DiscardEmptiesTheBuffer) {
  EnableReceiveInterrupt();
  device.Send("abc");
  uart.DiscardBuffered();
  EXPECT_EQ(uart.BufferedCount(), 0u);
}

TEST_F(UartTest, ModemStatusShowsTheLinesAndDeltasUntilRead) {
  // The scripted device comes up with CTS and DSR.
  EXPECT_EQ(uart.Read(kUartModemStatus), kMsrCts | kMsrDsr | kMsrDeltaCts | kMsrDeltaDsr);
  // The first read cleared the change bits, so only the line levels are left.
  EXPECT_EQ(uart.Read(kUartModemStatus), kMsrCts | kMsrDsr);
  device.SetCarrier(true);
  EXPECT_EQ(uart.Read(kUartModemStatus), kMsrCts | kMsrDsr | kMsrDcd | kMsrDeltaDcd);
  device.SetLines({.cts = true, .dsr = true, .ri = true, .dcd = true});
  // A rising ring line sets its level but no change bit, and the carrier has not moved since the
  // last read.
  EXPECT_EQ(uart.Read(kUartModemStatus), kMsrCts | kMsrDsr | kMsrDcd | kMsrRi);
  device.SetLines({.cts = true, .dsr = true, .ri = false, .dcd = false});
  // The falling ring line sets the trailing bit, and the lost carrier sets its change bit while
  // its level goes away.
  EXPECT_EQ(uart.Read(kUartModemStatus), kMsrCts | kMsrDsr | kMsrTrailingRi | kMsrDeltaDcd);
}

TEST_F(UartTest, DetachingTheDeviceDropsItsLines) {
  device.SetCarrier(true);
  uart.Connect(nullptr);
  // The mask keeps the four line levels; the drop may itself leave change bits in the lower half.
  EXPECT_EQ(uart.Read(kUartModemStatus) & 0xF0, 0);
  device.Send("lost");
  EXPECT_EQ(uart.Read(kUartLineStatus) & kLsrDataReady, 0);
}

TEST_F(UartTest, BytesFromAnotherThreadArriveWhileTheProgramReads) {
  EnableReceiveInterrupt();
  constexpr int kBytes = 5000;
  std::thread sender([this] {
    for (int i = 0; i < kBytes; ++i) {
      // The sender paces itself by the buffer, as a flow-controlled line would.
      while (uart.BufferedCount() >= kReceiveBufferBytes) std::this_thread::yield();
      // 251 fits in a byte and does not divide 256, so even a loss of exactly 256 bytes would
      // break the sequence.
      device.Send(std::string(1, static_cast<char>(i % 251)));
    }
  });
  for (int i = 0; i < kBytes;) {
    // An empty buffer gives nothing back, and the loop tries again without moving on to the next
    // expected byte.
    if (auto byte = uart.TakeBuffered()) {
      ASSERT_EQ(*byte, i % 251) << "byte " << i;
      ++i;
    }
  }
  // Joined before the fixture goes, as the thread uses its device and Uart.
  sender.join();
  EXPECT_EQ(uart.BufferOverflows(), 0u);
}

}  // namespace
}  // namespace pc

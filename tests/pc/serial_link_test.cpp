// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The devices that talk to the outside, over real loopback TCP and a pty:
// two modems calling each other, the null-modem cable raw and framed, a host
// port, and what must hold for every one of them: nothing lost, nothing
// blocked, a second caller turned away, the far end's end seen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pc/serial/serial_ports.h"
#include "serial_station.h"

namespace pc {
namespace {

using testing_support::ModemPair;
using testing_support::PortOf;
using testing_support::PumpUntil;
using testing_support::Station;
namespace fs = std::filesystem;

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

// A plain TCP peer for looking at the wire; -1 when the connect failed.
int ConnectRaw(const std::string& address) {
  const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(PortOf(address)));
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(descriptor, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

// Reads until `count` bytes came, the peer closed, or 10 s passed.
std::string ReadRaw(int descriptor, std::size_t count) {
  std::string got;
  while (got.size() < count) {
    pollfd ready{descriptor, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;
    char chunk[512];
    const ssize_t n = read(descriptor, chunk, sizeof chunk);  // a socket or a pty
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

// Whether the peer closes the connection within 10 s (reading what comes).
bool ClosedByPeer(int descriptor) {
  for (;;) {
    pollfd ready{descriptor, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) return false;
    char chunk[512];
    if (recv(descriptor, chunk, sizeof chunk, 0) <= 0) return true;
  }
}

// The text `a` received after its first "CONNECT ..." line.
std::string AfterConnect(const Station& station) {
  const std::size_t connect = station.received.find("CONNECT");
  if (connect == std::string::npos) return "";
  const std::size_t lineEnd = station.received.find("\r\n", connect);
  if (lineEnd == std::string::npos) return "";
  return station.received.substr(lineEnd + 2);
}

TEST(VirtualModem, TwoModemsCallEachOtherAndPassEveryByteBothWays) {
  for (const bool ata : {true, false}) {
    SCOPED_TRACE(ata ? "answered with ATA" : "answered with S0=1");
    ModemPair pair(ata);
    EXPECT_EQ(pair.rang, ata);
    ASSERT_TRUE(pair.connected) << pair.calling.received << " / " << pair.answering.received;
    const std::string bytes = AllBytes();
    pair.calling.Send(bytes);
    pair.answering.Send(bytes);
    EXPECT_TRUE(PumpUntil({&pair.answering, &pair.calling}, [&] {
      pair.answering.Take();
      pair.calling.Take();
      return AfterConnect(pair.answering).size() >= 256 && AfterConnect(pair.calling).size() >= 256;
    }));
    EXPECT_EQ(AfterConnect(pair.answering), bytes);
    EXPECT_EQ(AfterConnect(pair.calling), bytes);
  }
}

TEST(VirtualModem, AModemOnLineNeverAsksForATimeAlreadyPast) {
  ModemPair pair(false);
  ASSERT_TRUE(pair.connected);
  pair.calling.Send("data+");
  for (Station* station : {&pair.calling, &pair.answering}) {
    for (int i = 0; i < 5; ++i) {
      station->Pump();
      const double nowMs = station->host.NowMs();
      const std::optional<double> deadline = station->ports.NextDeadlineMs();
      EXPECT_TRUE(!deadline || *deadline > nowMs) << *deadline << " at " << nowMs;
      station->host.Wait(nowMs + 300);
    }
  }
}

TEST(VirtualModem, TheFarEndHangingUpIsSeenAsNoCarrier) {
  ModemPair pair(false);
  ASSERT_TRUE(pair.connected);
  pair.calling.SetControlLines(false, true);  // &D2: DTR dropped hangs up
  EXPECT_TRUE(PumpUntil({&pair.answering, &pair.calling}, [&] {
    pair.answering.Take();
    return !pair.answering.Carrier() &&
           AfterConnect(pair.answering).find("NO CARRIER") != std::string::npos;
  })) << AfterConnect(pair.answering);
}

TEST(VirtualModem, WhatIsQueuedLeavesBeforeAHangUp) {
  ModemPair pair(false);
  ASSERT_TRUE(pair.connected);
  const std::string last(3000, '\x84');
  pair.calling.Send(last);
  pair.calling.SetControlLines(false, true);  // the port closes: the modem hangs up at once
  EXPECT_TRUE(PumpUntil({&pair.answering, &pair.calling}, [&] {
    pair.answering.Take();
    return AfterConnect(pair.answering).find("NO CARRIER") != std::string::npos;
  }));
  EXPECT_TRUE(AfterConnect(pair.answering).starts_with(last + "\r\nNO CARRIER"))
      << AfterConnect(pair.answering).size();
}

// Whether a caller at `station`'s address is closed at once (while the
// station is pumped), the station's own line staying up.
bool TurnedAway(Station& station) {
  const int caller = ConnectRaw(station.Address());
  if (caller < 0) return false;
  const bool closed = PumpUntil({&station},
                                [&] {
                                  pollfd ready{caller, POLLIN, 0};
                                  return poll(&ready, 1, 0) > 0;
                                }) &&
                      ClosedByPeer(caller);
  close(caller);
  return closed && station.Carrier();
}

TEST(VirtualModem, ASecondCallerWhileOnLineIsClosedAtOnce) {
  ModemPair pair(false);
  ASSERT_TRUE(pair.connected);
  EXPECT_TRUE(TurnedAway(pair.answering));
}

TEST(VirtualModem, ANumberIsDialledThroughThePhonebook) {
  Station answering("modem:listen=127.0.0.1:0");
  answering.Open();
  answering.Send("ATS0=1\r");
  const std::string book = testing::TempDir() + "/phonebook_" + std::to_string(getpid());
  {
    std::ofstream file(book);
    file << "# the other room\n555-1212 " << answering.Address() << "\n";
  }
  Station calling("modem:listen=off,phonebook=" + book);
  calling.Open();
  calling.Send("ATDT (555) 1212\r");
  EXPECT_TRUE(PumpUntil({&answering, &calling}, [&] {
    calling.Take();
    return calling.Carrier() && calling.received.find("CONNECT") != std::string::npos;
  })) << calling.received;
  std::remove(book.c_str());
}

TEST(VirtualModem, DiallingARefusedPortIsBusy) {
  // A port that was just free and is closed again refuses.
  Station closed("listen:127.0.0.1:0");
  const std::string address = closed.Address();
  closed.ports.Attach(1, nullptr);  // stops listening
  Station caller("modem:listen=off");
  caller.Open();
  caller.Send("ATD" + address + "\r");
  EXPECT_TRUE(PumpUntil({&caller}, [&] {
    caller.Take();
    return caller.received.find("BUSY") != std::string::npos;
  })) << caller.received;
}

// Dials `address` from `caller` and waits for the result: the text after the command.
std::string DialResult(Station& caller, const std::string& address,
                       std::initializer_list<Station*> others = {}) {
  caller.received.clear();
  caller.Send("ATD" + address + "\r");
  std::vector<Station*> all = {&caller};
  all.insert(all.end(), others.begin(), others.end());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    for (Station* station : all) station->Pump();
    caller.Take();
    for (const char* result : {"BUSY", "CONNECT", "NO CARRIER"}) {
      if (caller.received.find(result) != std::string::npos) return result;
    }
    caller.host.Wait(caller.host.NowMs() + 20);
  }
  return caller.received;
}

// The modem takes its address at once but calls only while the port is open:
// before, in between and after, the caller's modem says BUSY. With answer=1
// the call is answered at the first ring, nothing typed.
TEST(VirtualModem, CallsComeInOnlyWhileThePortIsOpen) {
  Station answering("modem:listen=127.0.0.1:0,answer=1");
  const std::string address = answering.Address();
  ASSERT_NE(address, "");
  Station caller("modem:listen=off");
  caller.Open();
  EXPECT_EQ(DialResult(caller, address, {&answering}), "BUSY") << "never opened";
  answering.Open();
  EXPECT_EQ(DialResult(caller, address, {&answering}), "CONNECT");
  EXPECT_TRUE(PumpUntil({&answering, &caller}, [&] {
    answering.Take();
    return answering.Carrier() && answering.received.find("CONNECT") != std::string::npos;
  })) << answering.received;
  answering.SetControlLines(false, true);  // the port closes: hang-up
  EXPECT_TRUE(PumpUntil({&answering, &caller}, [&] {
    caller.Take();
    return !caller.Carrier();
  }));
  EXPECT_EQ(answering.Address(), address) << "the address stays taken";
  EXPECT_EQ(DialResult(caller, address, {&answering}), "BUSY") << "closed again";
  answering.SetControlLines(true, true);
  EXPECT_EQ(DialResult(caller, address, {&answering}), "CONNECT") << "open again";
}

// The I/O thread starts when the program first opens a port, not before:
// the start is quick, and no call can come in before.
TEST(VirtualModem, NoThreadRunsBeforeThePortIsOpened) {
  const auto threads = [] {
    return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator{});
  };
  // A thread of an earlier test's machine (its I/O thread, a dial's worker)
  // is still listed for a moment after it was joined: counted now and gone
  // by the time the port opens, it would hide the new one.
  const auto settleEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (threads() > 1 && std::chrono::steady_clock::now() < settleEnd) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto before = threads();
  Station modem("modem:listen=127.0.0.1:0");
  EXPECT_EQ(threads(), before);
  EXPECT_NE(modem.Address(), "") << "the address is taken all the same";
  modem.Open();
  EXPECT_GT(threads(), before);
}

TEST(VirtualModem, ADefaultAddressThatIsTakenCostsOnlyAnswering) {
  Station first("listen:127.0.0.1:0");
  first.Open();
  MachineSettings settings;
  settings.com[0] = ParseSerialSetting(1, "modem");
  settings.com[0].address = {"127.0.0.1", static_cast<uint16_t>(PortOf(first.Address()))};
  testing::internal::CaptureStderr();
  Station second(settings);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("COM1"), std::string::npos) << said;
  EXPECT_NE(said.find("cannot take calls"), std::string::npos) << said;
  EXPECT_NE(said.find("can still dial"), std::string::npos) << said;
  EXPECT_NE(said.find("PALACE_COM1=modem:listen="), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(second.ports.device(1).ListenAddress(), std::nullopt);
  // It still dials: here the first copy's cable, which plugs in.
  second.Open();
  second.Send("ATD" + first.Address() + "\r");
  EXPECT_TRUE(PumpUntil({&first, &second}, [&] {
    second.Take();
    return second.Carrier() && first.Carrier() &&
           second.received.find("CONNECT") != std::string::npos;
  })) << second.received;
}

struct CablePair {
  explicit CablePair(const std::string& framing)
      : listening("listen:127.0.0.1:0" + framing),
        connecting("tcp:" + listening.Address() + framing) {
    listening.Open();
    connecting.Open();
    plugged = PumpUntil({&listening, &connecting},
                        [&] { return listening.Carrier() && connecting.Carrier(); });
  }
  Station listening;
  Station connecting;
  bool plugged = false;
};

TEST(NullModemCable, APairPassesEveryByteBothWaysRawAndFramed) {
  for (const std::string framing : {"", ",dosbox"}) {
    SCOPED_TRACE(framing);
    CablePair pair(framing);
    ASSERT_TRUE(pair.plugged);
    const std::string bytes = AllBytes() + AllBytes();
    pair.listening.Send(bytes);
    pair.connecting.Send(bytes);
    EXPECT_TRUE(PumpUntil({&pair.listening, &pair.connecting}, [&] {
      pair.listening.Take();
      pair.connecting.Take();
      return pair.listening.received.size() >= bytes.size() &&
             pair.connecting.received.size() >= bytes.size();
    }));
    EXPECT_EQ(pair.listening.received, bytes);
    EXPECT_EQ(pair.connecting.received, bytes);
  }
}

TEST(NullModemCable, WithFramingTheFarDtrIsTheCarrierAndRtsIsClearToSend) {
  CablePair pair(",dosbox");
  ASSERT_TRUE(pair.plugged);
  pair.listening.SetControlLines(false, true);
  EXPECT_TRUE(PumpUntil({&pair.listening, &pair.connecting},
                        [&] { return !pair.connecting.uart.lines().dcd; }));
  EXPECT_FALSE(pair.connecting.uart.lines().dsr);
  EXPECT_TRUE(pair.connecting.uart.lines().cts);
  pair.listening.SetControlLines(true, false);
  EXPECT_TRUE(PumpUntil({&pair.listening, &pair.connecting}, [&] {
    return pair.connecting.uart.lines().dcd && !pair.connecting.uart.lines().cts;
  }));
}

TEST(NullModemCable, WithFramingTheFarDtrIsSeenBehindBytesNoOneReads) {
  // The near port is closed (no receive interrupt: the UART holds one byte)
  // while the far end sends its last byte and then closes and opens its port.
  CablePair pair(",dosbox");
  ASSERT_TRUE(pair.plugged);
  pair.connecting.Out(kUartInterruptEnable, 0);
  pair.listening.Send("\x84");
  pair.listening.SetControlLines(false, true);
  EXPECT_TRUE(
      PumpUntil({&pair.listening, &pair.connecting}, [&] { return !pair.connecting.Carrier(); }));
  pair.listening.SetControlLines(true, true);
  EXPECT_TRUE(
      PumpUntil({&pair.listening, &pair.connecting}, [&] { return pair.connecting.Carrier(); }));
}

TEST(NullModemCable, TheWireCarriesDoubledFfAndLineStateBytes) {
  Station cable("listen:127.0.0.1:0,dosbox");
  cable.Open();
  const int peer = ConnectRaw(cable.Address());
  ASSERT_GE(peer, 0);
  ASSERT_TRUE(PumpUntil({&cable}, [&] { return cable.ports.device(1).TalksToOutside(); }));
  // Plugging in tells the far end this end's lines: DTR and RTS on.
  EXPECT_EQ(ReadRaw(peer, 2), "\xFF\x03");
  cable.Send(
      "a\xFF"
      "b");
  EXPECT_EQ(ReadRaw(peer, 4),
            "a\xFF\xFF"
            "b");
  cable.SetControlLines(false, true);
  EXPECT_EQ(ReadRaw(peer, 2), std::string("\xFF\x01", 2));
  const std::string wire = "x\xFF\xFFy\xFF\x02z";
  ASSERT_EQ(send(peer, wire.data(), wire.size(), MSG_NOSIGNAL), static_cast<ssize_t>(wire.size()));
  EXPECT_TRUE(PumpUntil({&cable}, [&] {
    cable.Take();
    return cable.received.size() >= 4;
  }));
  EXPECT_EQ(cable.received, "x\xFFyz");
  EXPECT_TRUE(cable.uart.lines().dcd);
  EXPECT_TRUE(cable.uart.lines().dsr);
  EXPECT_FALSE(cable.uart.lines().cts);
  close(peer);
}

TEST(NullModemCable, ASecondFarEndIsRefusedWhileOneIsPluggedIn) {
  CablePair pair("");
  ASSERT_TRUE(pair.plugged);
  EXPECT_TRUE(TurnedAway(pair.listening));
}

TEST(NullModemCable, TheFarEndClosingIsSeenAndTheCableIsPluggedInAgain) {
  auto listening = std::make_unique<Station>("listen:127.0.0.1:0");
  const std::string address = listening->Address();
  Station connecting("tcp:" + address);
  connecting.Open();
  listening->Open();
  ASSERT_TRUE(PumpUntil({listening.get(), &connecting}, [&] { return connecting.Carrier(); }));
  // Sending into a line the far end has closed raises no SIGPIPE: this test
  // process would end if it did.
  listening.reset();
  connecting.Send(std::string(100000, 'z'));
  EXPECT_TRUE(PumpUntil({&connecting}, [&] { return !connecting.Carrier(); }));
  connecting.Send("still here");
  Station again("listen:" + address);
  again.Open();
  EXPECT_TRUE(PumpUntil({&again, &connecting}, [&] { return connecting.Carrier(); }));
}

TEST(NullModemCable, FiveThousandBytesWaitWhileTheProgramReadsNothing) {
  CablePair pair("");
  ASSERT_TRUE(pair.plugged);
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  pair.connecting.Send(bytes);
  // The program reads nothing until its buffer is full.
  EXPECT_TRUE(PumpUntil({&pair.listening, &pair.connecting}, [&] {
    return pair.listening.uart.BufferedCount() == kReceiveBufferBytes;
  }));
  EXPECT_TRUE(PumpUntil({&pair.listening, &pair.connecting}, [&] {
    pair.listening.Take();
    return pair.listening.received.size() >= bytes.size();
  }));
  EXPECT_EQ(pair.listening.received, bytes);
  EXPECT_EQ(pair.listening.uart.BufferOverflows(), 0u);
}

// Far more than the UART's buffer and the stream's inbox hold, read only in
// spurts when the buffer is full: the stream stops reading its socket and
// starts again each time, and no byte is lost or comes twice, on a cable and
// between two modems.
TEST(SerialDevices, SixtyFourKilobytesPassAProgramThatReadsInSpurts) {
  std::string bytes;
  for (int i = 0; i < 65536; ++i) bytes.push_back(static_cast<char>(i * 31 % 251));
  const auto pass = [&](Station& sending, Station& reading) {
    const std::size_t before = reading.received.size();
    sending.Send(bytes);
    EXPECT_TRUE(PumpUntil({&reading, &sending}, [&] {
      if (reading.uart.BufferedCount() == kReceiveBufferBytes ||
          reading.received.size() - before + reading.uart.BufferedCount() == bytes.size()) {
        reading.Take();
      }
      return reading.received.size() - before >= bytes.size();
    }));
    EXPECT_EQ(reading.received.substr(before), bytes);
    EXPECT_EQ(reading.uart.BufferOverflows(), 0u);
  };
  {
    SCOPED_TRACE("cable");
    CablePair pair("");
    ASSERT_TRUE(pair.plugged);
    pass(pair.connecting, pair.listening);
  }
  {
    SCOPED_TRACE("modems");
    ModemPair pair(false);
    ASSERT_TRUE(pair.connected);
    pass(pair.calling, pair.answering);
  }
}

class HostSerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    path_ = ptsname(master_);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
  }
  int master_ = -1;
  std::string path_;
};

TEST_F(HostSerialPortTest, BytesPassBothWaysThroughAPtyCountedAsConnected) {
  Station port(path_);
  port.Open();
  EXPECT_TRUE(PumpUntil({&port}, [&] { return port.Carrier(); }));
  const std::string bytes = AllBytes();
  port.Send(bytes);
  EXPECT_EQ(ReadRaw(master_, bytes.size()), bytes);
  ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  EXPECT_TRUE(PumpUntil({&port}, [&] {
    port.Take();
    return port.received.size() >= bytes.size();
  }));
  EXPECT_EQ(port.received, bytes);
}

TEST_F(HostSerialPortTest, CarrierSources) {
  struct Case {
    const char* option;
    bool carrier;
  };
  for (const Case c : {Case{"", true}, Case{",carrier=auto", true}, Case{",carrier=line", false},
                       Case{",carrier=on", true}}) {
    Station port(path_ + c.option);
    port.Open();
    port.Pump();
    EXPECT_EQ(port.Carrier(), c.carrier) << c.option;
  }
}

// A second modem on the address of a first one whose port is closed finds it
// taken: the first one holds it although it does not listen yet.
TEST(VirtualModem, AnAddressIsTakenWhileThePortIsClosed) {
  Station first("modem:listen=127.0.0.1:0");
  const std::string address = first.Address();
  EXPECT_THROW(Station("modem:listen=" + address), SettingsError);
}

// A cable plugged in at the start shows its carrier from the first look:
// a copy started while the far end is there goes into the set-up.
TEST(NullModemCable, TheCarrierIsKnownAtTheStart) {
  for (const std::string framing : {"", ",dosbox"}) {
    Station listening("listen:127.0.0.1:0" + framing);
    listening.Open();
    // The far copy's machine runs meanwhile, as it does in its own process.
    std::atomic<bool> stop = false;
    std::thread far([&] {
      while (!stop) {
        listening.Pump();
        listening.host.Wait(listening.host.NowMs() + 5);
      }
    });
    Station connecting("tcp:" + listening.Address() + framing);
    const bool carrier = connecting.Carrier();
    stop = true;
    listening.host.Wake();
    far.join();
    EXPECT_TRUE(carrier) << framing;
  }
  Station nobody("listen:127.0.0.1:0");
  const std::string address = nobody.Address();
  nobody.ports.Attach(1, nullptr);
  const auto start = std::chrono::steady_clock::now();
  Station connecting("tcp:" + address);
  EXPECT_FALSE(connecting.Carrier());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500))
      << "a refused plug-in is known at once";
}

// ClosePort's order: what was sent leaves (DrainOutput), then DTR falls and
// the line drops, and the machine may go at once.
TEST(SerialDevices, WhatWasSentLeavesWhenThePortClosesJustBeforeTheMachineGoes) {
  for (const std::string kind : {"modem", "cable"}) {
    SCOPED_TRACE(kind);
    const std::string last(3000, '\x84');
    std::unique_ptr<Station> sender;
    std::unique_ptr<Station> far;
    if (kind == "modem") {
      far = std::make_unique<Station>("modem:listen=127.0.0.1:0,answer=1");
      far->Open();
      sender = std::make_unique<Station>("modem:listen=off");
      sender->Open();
      ASSERT_EQ(DialResult(*sender, far->Address(), {far.get()}), "CONNECT");
    } else {
      far = std::make_unique<Station>("listen:127.0.0.1:0,dosbox");
      far->Open();
      sender = std::make_unique<Station>("tcp:" + far->Address() + ",dosbox");
      sender->Open();
    }
    ASSERT_TRUE(PumpUntil({far.get(), sender.get()}, [&] {
      far->Take();
      return far->Carrier() && sender->Carrier();
    }));
    far->received.clear();
    sender->Send(last);
    sender->ports.DrainOutput(kComBases[0]);
    sender->SetControlLines(false, true);
    sender.reset();
    EXPECT_TRUE(PumpUntil({far.get()}, [&] {
      far->Take();
      return !far->Carrier();
    }));
    EXPECT_TRUE(far->received.starts_with(last)) << far->received.size();
  }
}

// A phonebook or a host port that is no such thing is refused at the start at
// once, with the value quoted.
TEST(SerialDevices, APhonebookOrPortThatIsNoneIsRefusedAtOnce) {
  const fs::path folder = fs::path(testing::TempDir()) / ("devices-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path big = folder / "big";
  std::ofstream(big) << std::string((1 << 20) + 1, '#');
  const fs::path devFifo = "/dev/shm/palace-fifo-" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(devFifo.c_str(), 0600), 0);
  struct Case {
    std::string value;
    std::string said;
  };
  const Case cases[] = {
      {"modem:phonebook=" + fifo.string(), "not a regular file"},
      {"modem:phonebook=/dev/zero", "not a regular file"},
      {"modem:phonebook=" + big.string(), "larger than 1048576 bytes"},
      {"modem:phonebook=" + folder.string() + "/\x1b[2J", "\"" + folder.string() + "/\\x1B[2J\""},
      {devFifo.string(), "not a character device"},
      {"/dev/null", ""},  // a character device: taken
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    std::string said;
    try {
      Station station(c.value);
    } catch (const SettingsError& error) {
      said = error.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.value;
    if (c.said.empty()) {
      EXPECT_EQ(said, "") << c.value;
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << c.value << ": " << said;
      EXPECT_NE(said.find("PALACE_COM1"), std::string::npos) << said;
    }
  }
  fs::remove(devFifo);
  fs::remove_all(folder);
}

TEST(SerialDevices, WhatIsQueuedLeavesBeforeTheMachineGoes) {
  Station listening("listen:127.0.0.1:0");
  listening.Open();
  auto connecting = std::make_unique<Station>("tcp:" + listening.Address());
  connecting->Open();
  // Both ends plugged in: the connecting end knows it from its start, the
  // listening end once it has taken the far end in.
  ASSERT_TRUE(PumpUntil({&listening, connecting.get()},
                        [&] { return connecting->Carrier() && listening.Carrier(); }));
  const std::string last(3000, '\x84');
  connecting->Send(last);
  connecting.reset();  // quitting: the ports shut down at once
  EXPECT_TRUE(PumpUntil({&listening}, [&] {
    listening.Take();
    return !listening.Carrier();
  }));
  EXPECT_EQ(listening.received, last);
}

}  // namespace
}  // namespace pc

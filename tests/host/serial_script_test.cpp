// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/headless/serial_script.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/headless/script.h"
#include "pc/pc.h"
#include "pc/serial/scripted_device.h"
#include "pc/serial/serial_ports.h"
#include "support/test_host.h"

namespace headless {
namespace {

// Checks the headless host's serial script commands in two stages: ParseSerialLine turns a line of
// text into a SerialCommand, and RunSerialCommand carries it out on a machine. The first two tests
// only parse, so they need no machine; the last installs one and reads the effects back at COM2's
// I/O ports. A malformed line and a command that cannot be carried out both surface as
// ScriptError.
TEST(SerialScript, ParsesEachLine) {
  struct Case {
    const char* line;
    SerialAction action;
    int com;
    bool carrierOn;
    std::string bytes;
    std::string file;
  };
  // A script's \x takes exactly two hex digits, so \x80a0a1 is byte 0x80 followed by the text
  // a0a1. The expected string is split after \x80 because a C++ hex escape would swallow the
  // digits behind it.
  const Case cases[] = {
      {"serial COM1 attach", SerialAction::Attach, 1, false, "", ""},
      {"serial COM4 carrier on", SerialAction::Carrier, 4, true, "", ""},
      {"serial com2 carrier off", SerialAction::Carrier, 2, false, "", ""},
      {"serial COM1 send hello world", SerialAction::Send, 1, false, "hello world", ""},
      {"serial COM1 send \\x80a0a1\\x0d\\\\", SerialAction::Send, 1, false,
       std::string("\x80"
                   "a0a1\r\\"),
       ""},
      {"serial COM3 sent out.bin", SerialAction::Sent, 3, false, "", "out.bin"},
      {"serial COM2 received in.bin", SerialAction::Received, 2, false, "", "in.bin"},
      {"serial COM1 address port.txt", SerialAction::Address, 1, false, "", "port.txt"},
      {"serial COM1 await CONNECT 9600", SerialAction::Await, 1, false, "CONNECT 9600", ""},
      {"serial COM1 await \\x0d\\x0aOK", SerialAction::Await, 1, false, "\r\nOK", ""},
      {"serial COM2 await-carrier on", SerialAction::AwaitCarrier, 2, true, "", ""},
      {"serial COM2 await-carrier off", SerialAction::AwaitCarrier, 2, false, "", ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(IsSerialLine(c.line)) << c.line;
    const SerialCommand command = ParseSerialLine(7, c.line);
    EXPECT_EQ(command.action, c.action) << c.line;
    EXPECT_EQ(command.com, c.com) << c.line;
    EXPECT_EQ(command.carrierOn, c.carrierOn) << c.line;
    EXPECT_EQ(command.bytes, c.bytes) << c.line;
    EXPECT_EQ(command.file, c.file) << c.line;
  }
  EXPECT_FALSE(IsSerialLine("key serial"));
}

TEST(SerialScript, RefusesMalformedLinesNamingTheLine) {
  for (const char* line :
       {"serial COM5 attach", "serial attach", "serial COM1 carrier maybe", "serial COM1 send",
        "serial COM1 send \\x8", "serial COM1 send \\q", "serial COM1 sent", "serial COM1 dial",
        "serial COM1 attach now", "serial COM1 await", "serial COM1 await \\xZZ",
        "serial COM1 await-carrier", "serial COM1 await-carrier yes", "serial COM1 received",
        "serial COM1 address", "serial COM1 address a b"}) {
    try {
      ParseSerialLine(12, line);
      // Reached only when the parser returned without throwing; the failure is recorded and the
      // loop goes on to the next line.
      ADD_FAILURE() << "accepted: " << line;
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.lineNumber(), 12) << line;
    }
  }
}

TEST(SerialScript, DrivesTheScriptedDeviceOfThePort) {
  testing_support::InstalledMachine pc;
  pc.machine.serial().uart(2).KeepLog();  // as the headless host does for every port
  std::ostringstream out;
  const auto run = [&](const char* line) {
    RunSerialCommand(1, ParseSerialLine(1, line), pc.machine, ".", out);
  };
  // Must come before the attach: with no scripted device on COM2 yet, there is nothing to send
  // from.
  EXPECT_THROW(run("serial COM2 send x"), ScriptError);
  run("serial COM2 attach");
  run("serial COM2 carrier on");
  // COM2's registers start at 0x2F8: data there, line status at +5 (0x2FD), modem status at +6
  // (0x2FE).
  EXPECT_EQ(pc::Inp(0x2FE) & pc::kMsrDcd, pc::kMsrDcd);
  run("serial COM2 send A");
  EXPECT_EQ(pc::Inp(0x2FD) & pc::kLsrDataReady, pc::kLsrDataReady);
  EXPECT_EQ(pc::Inp(0x2F8), 'A');
  pc::Out(0x2F8, 'O');
  pc::Out(0x2F8, 'K');
  run("serial COM2 sent -");
  EXPECT_EQ(out.str(), "OK");
  out.str("");
  // The A was already read at 0x2F8 above, so this reports what has arrived, not what still waits.
  run("serial COM2 received -");
  EXPECT_EQ(out.str(), "A");
  EXPECT_THROW(run("serial COM2 address -"), ScriptError);  // a scripted device does not listen
  EXPECT_TRUE(IsSerialInput(ParseSerialLine(1, "serial COM2 send A")));
  EXPECT_FALSE(IsSerialInput(ParseSerialLine(1, "serial COM2 sent -")));
}

}  // namespace
}  // namespace headless

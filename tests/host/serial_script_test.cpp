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

TEST(SerialScript, ParsesEachLine) {
  struct Case {
    const char* line;
    SerialAction action;
    int com;
    bool carrierOn;
    std::string bytes;
    std::string file;
  };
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
  for (const char* line : {"serial COM5 attach", "serial attach", "serial COM1 carrier maybe",
                           "serial COM1 send", "serial COM1 send \\x8", "serial COM1 send \\q",
                           "serial COM1 sent", "serial COM1 dial", "serial COM1 attach now"}) {
    try {
      ParseSerialLine(12, line);
      ADD_FAILURE() << "accepted: " << line;
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.lineNumber(), 12) << line;
    }
  }
}

TEST(SerialScript, DrivesTheScriptedDeviceOfThePort) {
  testing_support::InstalledMachine pc;
  std::ostringstream out;
  const auto run = [&](const char* line) {
    RunSerialCommand(1, ParseSerialLine(1, line), pc.machine, ".", out);
  };
  EXPECT_THROW(run("serial COM2 send x"), ScriptError);
  run("serial COM2 attach");
  run("serial COM2 carrier on");
  EXPECT_EQ(pc::Inp(0x2FE) & pc::kMsrDcd, pc::kMsrDcd);
  run("serial COM2 send A");
  EXPECT_EQ(pc::Inp(0x2FD) & pc::kLsrDataReady, pc::kLsrDataReady);
  EXPECT_EQ(pc::Inp(0x2F8), 'A');
  pc::Out(0x2F8, 'O');
  pc::Out(0x2F8, 'K');
  run("serial COM2 sent -");
  EXPECT_EQ(out.str(), "OK");
  EXPECT_TRUE(IsSerialInput(ParseSerialLine(1, "serial COM2 send A")));
  EXPECT_FALSE(IsSerialInput(ParseSerialLine(1, "serial COM2 sent -")));
}

}  // namespace
}  // namespace headless

// PALACE_COMn read into what hangs on the port: every form, and each
// malformed value refused with the variable and the value named.

#include "pc/serial_setting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pc/settings.h"

namespace pc {
namespace {

// Checks how ParseSerialSetting turns a COM number and a text value into a SerialSetting. The
// builders Modem, Cable and HostPort set the fields of one kind and leave the rest at their
// defaults, so comparing whole structs also catches a field the parser changed without cause.
// Accepted values go through that comparison, while refused ones must throw SettingsError, whose
// message is then searched. The closing tests run the same parsing through ReadMachineSettings
// with a lambda as the environment, and turn an address back into text.
SerialSetting Modem(NetAddress address, bool named = false, std::string book = "",
                    int answerRings = 0) {
  SerialSetting setting;
  setting.kind = SerialDeviceKind::kModem;
  setting.address = std::move(address);
  setting.addressNamed = named;
  setting.phonebook = std::move(book);
  setting.answerRings = answerRings;
  return setting;
}

// Leaves addressNamed at its default even though a cable value spells out its address, so the
// comparison expects the parser to mark named addresses for modems alone.
SerialSetting Cable(SerialDeviceKind kind, NetAddress address, bool dosbox) {
  SerialSetting setting;
  setting.kind = kind;
  setting.address = std::move(address);
  setting.dosbox = dosbox;
  return setting;
}

SerialSetting HostPort(std::string path, CarrierSource carrier) {
  SerialSetting setting;
  setting.kind = SerialDeviceKind::kHostPort;
  setting.path = std::move(path);
  setting.carrier = carrier;
  return setting;
}

TEST(SerialSetting, EveryForm) {
  // With listening off the address still holds the port's default, here 2324 for COM2, and
  // addressNamed stays false.
  SerialSetting off = Modem({"127.0.0.1", 2324});
  off.listenOff = true;
  constexpr auto kConnect = SerialDeviceKind::kCableConnect;
  constexpr auto kListen = SerialDeviceKind::kCableListen;
  struct Case {
    int com;
    const char* value;
    SerialSetting expected;
  };
  const Case cases[] = {
      {2, "none", SerialSetting{}},
      {2, " NONE ", SerialSetting{}},
      {1, "modem", Modem({"127.0.0.1", 2323})},
      {4, "Modem", Modem({"127.0.0.1", 2326})},
      {2, "modem:listen=off", off},
      {2, "modem:LISTEN=OFF", off},
      {1, "modem:listen=5000", Modem({"127.0.0.1", 5000}, true)},
      {1, "modem:listen=0", Modem({"127.0.0.1", 0}, true)},
      {1, "modem:listen=0.0.0.0:2323", Modem({"0.0.0.0", 2323}, true)},
      {1, "modem:listen=[::]:2323", Modem({"::", 2323}, true)},
      {1, "modem:listen=[::1]:7", Modem({"::1", 7}, true)},
      {1, "modem:phonebook=Book.txt", Modem({"127.0.0.1", 2323}, false, "Book.txt")},
      {1, "modem:listen=localhost:9,phonebook=/x/b", Modem({"localhost", 9}, true, "/x/b")},
      {1, "modem:phonebook=b,listen=9", Modem({"127.0.0.1", 9}, true, "b")},
      {1, "modem:answer=1", Modem({"127.0.0.1", 2323}, false, "", 1)},
      {1, "modem:ANSWER=0", Modem({"127.0.0.1", 2323})},
      {1, "modem:listen=9,answer=255", Modem({"127.0.0.1", 9}, true, "", 255)},
      {3, "tcp:192.168.1.20:2323", Cable(kConnect, {"192.168.1.20", 2323}, false)},
      {3, "TCP:other.lan:23,DOSBOX", Cable(kConnect, {"other.lan", 23}, true)},
      {3, "tcp:[fe80::1]:2323", Cable(kConnect, {"fe80::1", 2323}, false)},
      {3, "listen:2323", Cable(kListen, {"127.0.0.1", 2323}, false)},
      {3, "listen:0.0.0.0:2323,dosbox", Cable(kListen, {"0.0.0.0", 2323}, true)},
      {3, "Listen:[::]:0", Cable(kListen, {"::", 0}, false)},
      {2, "/dev/ttyS0", HostPort("/dev/ttyS0", CarrierSource::kAuto)},
      {2, "/dev/ttyUSB0,carrier=line", HostPort("/dev/ttyUSB0", CarrierSource::kLine)},
      {2, "/dev/pts/3,CARRIER=On", HostPort("/dev/pts/3", CarrierSource::kOn)},
      {2, "/dev/ttyS1,carrier=auto", HostPort("/dev/ttyS1", CarrierSource::kAuto)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseSerialSetting(c.com, c.value), c.expected) << c.value;
  }
}

TEST(SerialSetting, MalformedValuesAreRefusedNamingTheVariableAndTheValue) {
  // Several entries sit just past a limit or repeat an option: answer=256 follows the accepted
  // 255, 70000 exceeds the 16-bit port range, and a:b:23 has a colon in the host without brackets.
  const char* const cases[] = {
      "",
      "nothing",
      "scripted",
      "none,x",
      "modem:",
      "modem:5000",
      "modem:listen=",
      "modem:listen=70000",
      "modem:listen=-1",
      "modem:listen=host:",
      "modem:listen=:23",
      "modem:listen=a:b:23",
      "modem:listen=[::1]",
      "modem:listen=[::1]23",
      "modem:listen=[]:23",
      "modem:listen=off,listen=9",
      "modem:phonebook=",
      "modem:phonebook=a,phonebook=b",
      "modem:speed=9600",
      "modem:listen=9,",
      "modem:answer=",
      "modem:answer=256",
      "modem:answer=-1",
      "modem:answer=one",
      "modem:answer=1,answer=2",
      "modemx",
      "tcp:",
      "tcp:host",
      "tcp:2323",
      "tcp:host:0",
      "tcp:host:23,dosbox,dosbox",
      "tcp:host:23,telnet",
      "tcp:ho st:23",
      "listen:",
      "listen:port",
      "listen:23,raw",
      "/dev/",
      "/dev/ttyS0,carrier=",
      "/dev/ttyS0,carrier=dcd",
      "/dev/ttyS0,speed=9600",
      "/dev/ttyS0,carrier=on,carrier=on",
      "dev/ttyS0",
  };
  for (const char* value : cases) {
    try {
      // The result is dropped because only the throw matters. ADD_FAILURE records the miss and
      // lets the loop go on to the remaining values.
      ParseSerialSetting(3, value);
      ADD_FAILURE() << "\"" << value << "\" was accepted";
    } catch (const SettingsError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("PALACE_COM3"), std::string::npos) << message;
      // The quotes are part of the search, so the empty value still has to appear as a pair of
      // quotes instead of matching trivially.
      EXPECT_NE(message.find(std::string("\"") + value + "\""), std::string::npos) << message;
      EXPECT_NE(message.find("expected"), std::string::npos) << message;
    }
  }
}

// A value with control bytes, or a very long one, is quoted escaped and cut:
// the message cannot garble the terminal or flood it.
TEST(SerialSetting, AMalformedValueIsQuotedEscapedAndCut) {
  struct Case {
    std::string value;
    std::string quoted;
  };
  // The last value is 307 characters long. The quoted part keeps 80 of them, the 7 of "listen:"
  // and 73 nines, and the dots come after the closing quote.
  const Case cases[] = {
      {"modem:\x1b[2J", "\"modem:\\x1B[2J\""},
      {"tcp:\r\n", "\"tcp:\\r\\n\""},
      {"listen:" + std::string(300, '9'), "\"listen:" + std::string(73, '9') + "\"..."},
  };
  for (const Case& c : cases) {
    try {
      ParseSerialSetting(1, c.value);
      ADD_FAILURE() << c.quoted << " was accepted";
    } catch (const SettingsError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("PALACE_COM1=" + c.quoted + " is not valid"), std::string::npos)
          << message;
      // The cast matters where char is signed: a byte of 0x80 or above would otherwise be negative
      // and count as a control character. Line breaks count too, so the message must stay on one
      // line.
      EXPECT_EQ(std::count_if(message.begin(), message.end(),
                              [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
                0)
          << message;
      // The uncut 307-character value alone would break this bound.
      EXPECT_LT(message.size(), 300u) << message;
    }
  }
}

TEST(SerialSetting, TheEnvironmentGivesComOneAModemAndTheOthersNothing) {
  // Returning nullptr stands for an unset variable. Comparing through std::string compares the
  // text, not the pointers.
  const MachineSettings settings = ReadMachineSettings([](const char* name) -> const char* {
    return std::string(name) == "PALACE_COM3" ? "listen:4000" : nullptr;
  });
  // The array counts from zero, so com[0] is COM1. Its modem comes from ReadMachineSettings, since
  // a default MachineSettings leaves the port empty.
  EXPECT_EQ(settings.com[0], Modem({"127.0.0.1", 2323}));
  EXPECT_EQ(settings.com[1], SerialSetting{});
  EXPECT_EQ(settings.com[2], Cable(SerialDeviceKind::kCableListen, {"127.0.0.1", 4000}, false));
  EXPECT_EQ(settings.com[3], SerialSetting{});
  EXPECT_EQ(MachineSettings{}.com[0], SerialSetting{});  // a bare machine has nothing attached
}

TEST(SerialSetting, AddressTextBracketsAnIpv6Host) {
  // Brackets keep the colons of an IPv6 host apart from the one before the port, in the same form
  // the parser accepts.
  EXPECT_EQ(AddressText({"127.0.0.1", 2323}), "127.0.0.1:2323");
  EXPECT_EQ(AddressText({"::1", 80}), "[::1]:80");
}

}  // namespace
}  // namespace pc

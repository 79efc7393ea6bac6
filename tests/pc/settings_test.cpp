// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pc {
namespace {

// Hands made-up environments to ReadMachineSettings and checks the MachineSettings that come back,
// or the SettingsError thrown for a bad value. Each test writes its variables as a map; the lookup
// lambda returns a pointer into that map, or null for a name it lacks, so an unset variable and
// one set to empty text are different inputs. The pointers are good only while the map lives,
// which for a map written in the call is the end of that expression.
MachineSettings Read(const std::map<std::string, std::string>& environment) {
  return ReadMachineSettings([&](const char* name) -> const char* {
    auto it = environment.find(name);
    return it == environment.end() ? nullptr : it->second.c_str();
  });
}

TEST(SettingsTest, DefaultsWhenNothingIsSet) {
  MachineSettings settings = Read({});
  EXPECT_TRUE(settings.hasVga);
  EXPECT_TRUE(settings.hasHercules);
  EXPECT_TRUE(settings.hasMouse);
  EXPECT_EQ(settings.com[0].kind, SerialDeviceKind::kModem);
  EXPECT_EQ(settings.com[0].address, (NetAddress{"127.0.0.1", 2323}));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(settings.com[i].kind, SerialDeviceKind::kNone) << i;
  EXPECT_EQ(settings.scale, 0);
  EXPECT_FALSE(settings.fullscreen);
}

TEST(SettingsTest, Displays) {
  struct Case {
    const char* value;
    bool vga;
    bool hercules;
  };
  const Case cases[] = {{"vga", true, false},
                        {"hercules", false, true},
                        {"vga,hercules", true, true},
                        {"hercules,vga", true, true},
                        {"none", false, false}};
  for (const Case& c : cases) {
    MachineSettings settings = Read({{"PALACE_DISPLAYS", c.value}});
    EXPECT_EQ(settings.hasVga, c.vga) << c.value;
    EXPECT_EQ(settings.hasHercules, c.hercules) << c.value;
  }
}

TEST(SettingsTest, OtherGoodValues) {
  MachineSettings settings = Read({{"PALACE_MOUSE", "0"},
                                   {"PALACE_COM2", "modem"},
                                   {"PALACE_SCALE", "3"},
                                   {"PALACE_FULLSCREEN", "1"}});
  EXPECT_FALSE(settings.hasMouse);
  // PALACE_COM1 is absent from the map, so COM1 keeps its default. Port numbers count from 1 and
  // com from 0: port 1 is com[0].
  EXPECT_EQ(settings.com[0], DefaultSerialSetting(1));
  EXPECT_EQ(settings.com[1].kind, SerialDeviceKind::kModem);
  // A bare "modem" takes an address that depends on its port, 2323 for COM1 and 2324 for COM2, so
  // two default modems do not share one.
  EXPECT_EQ(settings.com[1].address, (NetAddress{"127.0.0.1", 2324}));
  EXPECT_EQ(settings.scale, 3);
  EXPECT_TRUE(settings.fullscreen);
  for (const char* scale : {"1", "16"}) {
    EXPECT_EQ(Read({{"PALACE_SCALE", scale}}).scale, std::stoi(scale)) << "the ends of the range";
  }
}

TEST(SettingsTest, MalformedValuesNameTheVariableAndTheValue) {
  struct Case {
    const char* variable;
    const char* value;
  };
  // Matching is exact: case, a trailing comma, a repeat, a sign or a leading space each spoil a
  // value. 2147483647 still fits a 32-bit int and must fail on the range, while 99999999999 does
  // not fit at all.
  const Case cases[] = {
      {"PALACE_DISPLAYS", ""},         {"PALACE_DISPLAYS", "ega"},
      {"PALACE_DISPLAYS", "VGA"},      {"PALACE_DISPLAYS", "vga,"},
      {"PALACE_DISPLAYS", "vga,vga"},  {"PALACE_DISPLAYS", "none,vga"},
      {"PALACE_MOUSE", "yes"},         {"PALACE_MOUSE", ""},
      {"PALACE_SCALE", "0"},           {"PALACE_SCALE", "-2"},
      {"PALACE_SCALE", "2x"},          {"PALACE_SCALE", ""},
      {"PALACE_SCALE", "99999999999"}, {"PALACE_FULLSCREEN", "true"},
      {"PALACE_SCALE", "17"},          {"PALACE_SCALE", "2147483647"},
      {"PALACE_SCALE", "+3"},          {"PALACE_SCALE", " 3"},
  };
  for (const Case& c : cases) {
    try {
      Read({{c.variable, c.value}});
      ADD_FAILURE() << c.variable << "=" << c.value << " was accepted";
    } catch (const SettingsError& error) {
      std::string message = error.what();
      EXPECT_NE(message.find(c.variable), std::string::npos) << message;
      // The value is looked for with its quotes, since a bare search for an empty value would
      // succeed in any message.
      EXPECT_NE(message.find(std::string("\"") + c.value + "\""), std::string::npos) << message;
      EXPECT_NE(message.find("expected"), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace pc

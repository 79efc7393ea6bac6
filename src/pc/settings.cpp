// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/settings.h"

#include <charconv>

namespace pc {

namespace {

// Carries only what is accepted; ApplyEnvironment puts the variable's name and value in front
// through NotValid.
[[noreturn]] void Expect(const char* accepted) {
  throw SettingsError(accepted);
}

// "vga", "hercules", both comma-separated in either order, or "none".
void ApplyDisplays(std::string_view value, MachineSettings& settings) {
  constexpr const char* kAccepted = "expected vga, hercules, vga,hercules or none";
  if (value == "none") {
    settings.hasVga = false;
    settings.hasHercules = false;
    return;
  }
  // Gathered in locals and stored after the loop, so a bad list leaves the settings as they were.
  bool vga = false;
  bool hercules = false;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = value.find(',', start);
    // Without a further comma, `comma` is npos and the length is far beyond the end, where substr
    // clips it. "vga,hercules" is cut at 0 to 3 and then from 4 on.
    std::string_view item = value.substr(start, comma - start);
    // A repeated card fails its own test and drops to Expect, as does an empty item, so "vga,vga"
    // and "vga," are both refused.
    if (item == "vga" && !vga) {
      vga = true;
    } else if (item == "hercules" && !hercules) {
      hercules = true;
    } else {
      Expect(kAccepted);
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  settings.hasVga = vga;
  settings.hasHercules = hercules;
}

// Exactly one character is accepted, so "true" or "01" is an error. Expect does not return, which
// is why no value follows it.
bool ReadSwitch(std::string_view value) {
  if (value == "0") return false;
  if (value == "1") return true;
  Expect("expected 0 or 1");
}

void ApplyMouse(std::string_view value, MachineSettings& settings) {
  settings.hasMouse = ReadSwitch(value);
}

void ApplyFullscreen(std::string_view value, MachineSettings& settings) {
  settings.fullscreen = ReadSwitch(value);
}

// The window multiple: beyond 16 no display shows the window, and the pixel
// sizes it multiplies must stay far from overflowing.
constexpr int kLargestScale = 16;

void ApplyScale(std::string_view value, MachineSettings& settings) {
  if (value == "fit") {
    // Zero stands for "fit", which is why a number has to start at 1.
    settings.scale = 0;
    return;
  }
  int number = 0;
  // A signed from_chars reads "-2" without error, so the lower bound is what refuses it; comparing
  // `end` refuses "2x".
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || number < 1 ||
      number > kLargestScale) {
    Expect("expected fit or a whole number from 1 to 16");
  }
  settings.scale = number;
}

// ParseSerialSetting names its variable in its message; the part after it,
// what the port takes, is what every source of the value shares.
template <int kCom>
void ApplyCom(std::string_view value, MachineSettings& settings) {
  try {
    // Replaces the port's whole setting, including any phonebook put there earlier. That is why
    // the phonebook row must come after the ports.
    settings.com[kCom - 1] = ParseSerialSetting(kCom, value);
  } catch (const SettingsError& error) {
    const std::string message = error.what();
    constexpr std::string_view kSeparator = " is not valid: ";
    const std::size_t cut = message.find(kSeparator);
    // From "PALACE_COM2=... is not valid: expected none, ..." only the part from "expected" on is
    // kept. Otherwise ApplyEnvironment, which adds the name and value itself, would show them
    // twice. A message without the separator passes whole.
    throw SettingsError(cut == std::string::npos ? message
                                                 : message.substr(cut + kSeparator.size()));
  }
}

bool HasControlCharacter(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20; the
    // cast keeps UTF-8 names acceptable.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// The phonebook of every modem whose own setting names none. Read after the
// ports, in table order.
void ApplyPhonebook(std::string_view value, MachineSettings& settings) {
  if (HasControlCharacter(value)) Expect("expected a file name without control characters");
  for (SerialSetting& com : settings.com) {
    // A modem with phonebook= in its own value keeps that file, and ports that are not modems are
    // left alone.
    if (com.kind == SerialDeviceKind::kModem && com.phonebook.empty()) {
      com.phonebook = std::string(value);
    }
  }
}

// "data" and "here" are stored as plain words like any folder name; nothing is resolved or created
// at this point.
void ApplyGames(std::string_view value, MachineSettings& settings) {
  if (value.empty() || HasControlCharacter(value)) {
    Expect("expected here, data or a folder's name");
  }
  settings.games = std::string(value);
}

constexpr const char* kPortValues =
    "none, modem[:OPTIONS], tcp:HOST:PORT[,dosbox], listen:[HOST:]PORT[,dosbox] or "
    "/dev/PATH[,carrier=auto|line|on]";
constexpr const char* kPortHelp =
    "what hangs on COM1: nothing, a Hayes modem whose telephone line is TCP, a null-modem "
    "cable over TCP, or a serial port of this computer. The modem's OPTIONS, "
    "comma-separated: listen=ADDR or listen=off (where calls come in; COMn listens on "
    "127.0.0.1:2322+n), phonebook=FILE, answer=N (answer by itself at the Nth ring, as ATS0=N; "
    "0 waits for ATA)";

// The order is the order of the file, the help and the README; the phonebook
// comes after the ports it fills in.
constexpr SettingInfo kSettings[] = {
    {"machine", "displays", 0, "LIST", "vga, hercules, vga,hercules (either order) or none",
     "vga,hercules", nullptr, "the display cards the machine has", false, ApplyDisplays},
    {"machine", "mouse", 0, nullptr, "1 or 0", "1", nullptr,
     "a mouse driver is resident (0: no driver)", false, ApplyMouse},
    {"serial", "com1", 0, "VALUE", kPortValues, "modem", nullptr, kPortHelp, false, ApplyCom<1>},
    {"serial", "com2", 0, "VALUE", "as com1", "none", nullptr, "what hangs on COM2", false,
     ApplyCom<2>},
    {"serial", "com3", 0, "VALUE", "as com1", "none", nullptr, "what hangs on COM3", false,
     ApplyCom<3>},
    {"serial", "com4", 0, "VALUE", "as com1", "none", nullptr, "what hangs on COM4", false,
     ApplyCom<4>},
    {"serial", "phonebook", 0, "FILE", "a file of NUMBER HOST:PORT lines, or nothing", "", nullptr,
     "the phonebook of every modem whose value names none", false, ApplyPhonebook},
    {"window", "scale", 0, "N", "fit, or a whole number from 1 to 16", "fit", nullptr,
     "the window's size as a whole multiple of the screen mode; fit: the largest that fits", true,
     ApplyScale},
    {"window", "fullscreen", 'f', nullptr, "1 or 0", "0", nullptr,
     "start in full screen (0: in a window; Alt+Enter toggles)", true, ApplyFullscreen},
    {"files", "games", 0, "DIR", "data, here or a folder", "data", "here",
     "where games are saved and loaded and Ctrl+F5's pictures go: data is $XDG_DATA_HOME/"
     "palace-rivers (pictures in its screenshots/ folder), here the current directory; a "
     "folder is made when missing",
     false, ApplyGames},
};

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Lowers both sides, so neither argument has to be in lower case already.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// The span covers a static array and stays valid for the whole run. A position in it is the row
// number that FindSetting returns and SettingValues::Set takes.
std::span<const SettingInfo> SettingsTable() {
  return kSettings;
}

// "com1" becomes "PALACE_COM1": letters are raised by 32 places and digits pass unchanged. The
// result for a port must equal the name SettingReader builds for its messages.
std::string VariableName(const SettingInfo& info) {
  std::string name = "PALACE_";
  for (const char* c = info.key; *c != 0; ++c) {
    name += *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 32) : *c;
  }
  return name;
}

// A null headlessDefault means both binaries share one default. In the table only `games` differs:
// "here" when headless, "data" otherwise.
const char* DefaultValue(const SettingInfo& info, Binary binary) {
  return binary == Binary::kHeadless && info.headlessDefault ? info.headlessDefault
                                                             : info.defaultValue;
}

// Test for -1 before using the result as a row: converted to the unsigned index of Set, it would
// become a huge number.
int FindSetting(std::string_view key) {
  for (std::size_t row = 0; row < std::size(kSettings); ++row) {
    if (EqualsIgnoringCase(kSettings[row].key, key)) return static_cast<int>(row);
  }
  return -1;
}

// Stores one text for each table row, in table order, so texts_[row] belongs to kSettings[row]
// everywhere below. The defaults are not checked here; they are first parsed when Machine applies
// them.
SettingValues::SettingValues(Binary binary) {
  for (const SettingInfo& info : kSettings) texts_.emplace_back(DefaultValue(info, binary));
}

// `row` is not checked and must be below the table's size.
void SettingValues::Set(std::size_t row, std::string_view value) {
  MachineSettings scratch;
  // Applied only to see whether it throws; the scratch result is dropped. Coming before the store,
  // it makes a refused value leave the old text in place.
  kSettings[row].apply(value, scratch);
  texts_[row] = std::string(value);
}

// Parses all the texts afresh on each call, in table order, so it does not matter in which order
// they were set. With com2 set to "modem" and a phonebook named, COM1's default modem and COM2
// both receive that file.
MachineSettings SettingValues::Machine() const {
  MachineSettings settings;
  for (std::size_t row = 0; row < std::size(kSettings); ++row) {
    kSettings[row].apply(texts_[row], settings);
  }
  return settings;
}

std::string NotValid(std::string_view name, std::string_view value, const SettingsError& error) {
  return std::string(name) + "=\"" + std::string(value) + "\" is not valid: " + error.what();
}

// A null from `lookup` means unset and leaves the row's present text. The first bad value stops
// the loop by throwing, and rows set before it keep their new texts.
void ApplyEnvironment(SettingValues& values,
                      const std::function<const char*(const char*)>& lookup) {
  for (std::size_t row = 0; row < std::size(kSettings); ++row) {
    const std::string variable = VariableName(kSettings[row]);
    const char* value = lookup(variable.c_str());
    if (value == nullptr) continue;
    try {
      values.Set(row, value);
    } catch (const SettingsError& error) {
      // Wraps the bare expectation, giving for instance PALACE_SCALE="17" is not valid: expected
      // fit or a whole number from 1 to 16.
      throw SettingsError(NotValid(variable, value, error));
    }
  }
}

// Layers the environment over the defaults of `binary` and parses once both are in place. A bad
// variable surfaces as a SettingsError from ApplyEnvironment, before any MachineSettings is
// returned.
MachineSettings ReadMachineSettings(const std::function<const char*(const char*)>& lookup,
                                    Binary binary) {
  SettingValues values(binary);
  ApplyEnvironment(values, lookup);
  return values.Machine();
}

}  // namespace pc

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The machine settings: what hardware the virtual PC has and how its host
// shows it. One table names every setting once; the settings file, the
// environment variables, the command-line options and the help are all made
// from it, so that they cannot disagree.

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/serial_setting.h"

namespace pc {

struct MachineSettings {
  bool hasVga = true;
  bool hasHercules = true;
  bool hasMouse = true;
  // What hangs on COM1..COM4. A bare machine has nothing on its ports; the
  // settings table gives COM1 its modem (DefaultSerialSetting).
  std::array<SerialSetting, 4> com{};
  int scale = 0;  // window size as a whole multiple; 0 fits the screen
  bool fullscreen = false;
  // Where the games are: "here", "data" or a folder (host::GamesFolder).
  std::string games = "here";
};

// A malformed setting: the message names where it came from and what is wrong.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Which binary reads the settings: the games' folder defaults differ.
enum class Binary { kWindow, kHeadless };

// One row of the settings table. The file's key is also the long option
// (--KEY) and, upper-cased after PALACE_, the environment variable.
struct SettingInfo {
  const char* section;          // the settings file's [section]
  const char* key;              // "scale"
  char shortOption;             // 'f', or 0 for none
  const char* valueName;        // "N" in --scale N; nullptr: a switch (--KEY and --no-KEY)
  const char* values;           // what it takes, for the help and the README
  const char* defaultValue;     // as it is written in the file
  const char* headlessDefault;  // the headless binary's default, nullptr: the same
  const char* help;             // what it means
  bool windowOnly;              // read by the window binary alone (still accepted by both)
  // Reads a value into the settings; throws SettingsError("expected ...").
  void (*apply)(std::string_view value, MachineSettings& settings);
};

std::span<const SettingInfo> SettingsTable();
// PALACE_ and the key upper-cased: PALACE_COM1.
std::string VariableName(const SettingInfo& info);
const char* DefaultValue(const SettingInfo& info, Binary binary);
// The row whose key is `key` (ignoring case), or -1.
int FindSetting(std::string_view key);

// Every setting as the text it was last given, one per table row, starting
// at the defaults; the machine's settings are made from these texts.
class SettingValues {
 public:
  explicit SettingValues(Binary binary);
  // Sets row `row` to `value` when it takes it; else throws SettingsError
  // whose message says what the row takes ("expected ...").
  void Set(std::size_t row, std::string_view value);
  const std::string& Text(std::size_t row) const { return texts_[row]; }
  MachineSettings Machine() const;

 private:
  std::vector<std::string> texts_;
};

// `NAME="VALUE" is not valid: EXPECTED`, the message every source of a value
// shares after its own name (the variable, the option, the file's line).
std::string NotValid(std::string_view name, std::string_view value, const SettingsError& error);

// Sets from the environment through `lookup` (getenv, or a table in tests)
// each setting whose variable is set. Throws SettingsError naming the
// variable and the value.
void ApplyEnvironment(SettingValues& values, const std::function<const char*(const char*)>& lookup);

// The defaults of `binary` and the environment; throws SettingsError.
MachineSettings ReadMachineSettings(const std::function<const char*(const char*)>& lookup,
                                    Binary binary = Binary::kHeadless);

}  // namespace pc

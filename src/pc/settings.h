#pragma once
// The machine settings: what hardware the virtual PC has. Read once by the
// host from the PALACE_* environment variables.

#include <array>
#include <functional>
#include <stdexcept>
#include <string>

#include "pc/serial_setting.h"

namespace pc {

struct MachineSettings {
  bool hasVga = true;
  bool hasHercules = true;
  bool hasMouse = true;
  // What hangs on COM1..COM4. A bare machine has nothing on its ports; the
  // settings read from the environment give COM1 its modem (DefaultSerialSetting).
  std::array<SerialSetting, 4> com{};
  int scale = 0;  // window size as a whole multiple; 0 fits the screen
  bool fullscreen = false;
};

// A malformed setting: the message names the variable and what is wrong.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the settings through `lookup` (getenv, or a table in tests); an unset
// variable keeps its default. Throws SettingsError.
MachineSettings ReadMachineSettings(const std::function<const char*(const char*)>& lookup);

}  // namespace pc

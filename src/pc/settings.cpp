#include "pc/settings.h"

#include <charconv>
#include <string_view>

namespace pc {

namespace {

[[noreturn]] void Reject(const char* variable, std::string_view value, const char* accepted) {
  throw SettingsError(std::string(variable) + "=\"" + std::string(value) +
                      "\" is not valid: " + accepted);
}

// "vga", "hercules", both comma-separated in either order, or "none".
void ReadDisplays(const char* variable, std::string_view value, MachineSettings& settings) {
  constexpr const char* kAccepted = "expected vga, hercules, vga,hercules or none";
  if (value == "none") {
    settings.hasVga = false;
    settings.hasHercules = false;
    return;
  }
  bool vga = false;
  bool hercules = false;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = value.find(',', start);
    std::string_view item = value.substr(start, comma - start);
    if (item == "vga" && !vga) {
      vga = true;
    } else if (item == "hercules" && !hercules) {
      hercules = true;
    } else {
      Reject(variable, value, kAccepted);
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  settings.hasVga = vga;
  settings.hasHercules = hercules;
}

bool ReadFlag(const char* variable, std::string_view value) {
  if (value == "0") return false;
  if (value == "1") return true;
  Reject(variable, value, "expected 0 or 1");
}

// The window multiple: beyond 16 no display shows the window, and the pixel
// sizes it multiplies must stay far from overflowing.
constexpr int kLargestScale = 16;

int ReadScale(const char* variable, std::string_view value) {
  int number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || number < 1 ||
      number > kLargestScale) {
    Reject(variable, value, "expected a whole number from 1 to 16");
  }
  return number;
}

}  // namespace

MachineSettings ReadMachineSettings(const std::function<const char*(const char*)>& lookup) {
  MachineSettings settings;
  if (const char* value = lookup("PALACE_DISPLAYS")) {
    ReadDisplays("PALACE_DISPLAYS", value, settings);
  }
  if (const char* value = lookup("PALACE_MOUSE"))
    settings.hasMouse = ReadFlag("PALACE_MOUSE", value);
  constexpr const char* kComNames[4] = {"PALACE_COM1", "PALACE_COM2", "PALACE_COM3", "PALACE_COM4"};
  for (std::size_t i = 0; i < 4; ++i) {
    const int com = static_cast<int>(i) + 1;
    const char* value = lookup(kComNames[i]);
    settings.com[i] = value ? ParseSerialSetting(com, value) : DefaultSerialSetting(com);
  }
  if (const char* value = lookup("PALACE_SCALE")) settings.scale = ReadScale("PALACE_SCALE", value);
  if (const char* value = lookup("PALACE_FULLSCREEN")) {
    settings.fullscreen = ReadFlag("PALACE_FULLSCREEN", value);
  }
  return settings;
}

}  // namespace pc

#include "pc/serial/device_factory.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "pc/serial/no_device.h"
#include "pc/settings.h"

namespace pc {

namespace {

enum class DeviceKind { kNone };

std::string Normalised(std::string_view setting) {
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!setting.empty() && blank(setting.front())) setting.remove_prefix(1);
  while (!setting.empty() && blank(setting.back())) setting.remove_suffix(1);
  std::string text(setting);
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return text;
}

DeviceKind ParseDeviceKind(std::string_view setting) {
  if (Normalised(setting) == "none") return DeviceKind::kNone;
  throw SettingsError("\"" + std::string(setting) +
                      "\" is not a serial device this machine knows (known: none)");
}

}  // namespace

std::unique_ptr<SerialDevice> MakeSerialDevice(std::string_view setting, IoLoop&) {
  switch (ParseDeviceKind(setting)) {
    case DeviceKind::kNone:
      return std::make_unique<NoDevice>();
  }
  return std::make_unique<NoDevice>();
}

void CheckSerialDeviceSetting(std::string_view setting) {
  ParseDeviceKind(setting);
}

}  // namespace pc

#pragma once
// Makes the device a machine setting names for a serial port. Devices that
// need the outside world get the I/O thread.
//
// Settings understood: "none" (nothing attached; any case, blanks around it
// ignored). New kinds of device are added here.

#include <memory>
#include <string_view>

#include "pc/serial/io_loop.h"
#include "pc/serial/serial_device.h"

namespace pc {

// Throws SettingsError saying what is wrong with `setting`.
std::unique_ptr<SerialDevice> MakeSerialDevice(std::string_view setting, IoLoop& ioLoop);

// Checks `setting` without making a device (for reading the settings early);
// throws SettingsError like MakeSerialDevice.
void CheckSerialDeviceSetting(std::string_view setting);

}  // namespace pc

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Makes the device a port's setting names. Devices that need the outside
// world get the I/O thread, the machine's wake-up and its clock.

#include <memory>

#include "pc/serial/device_context.h"
#include "pc/serial/serial_device.h"
#include "pc/serial_setting.h"

namespace pc {

// Throws SettingsError when the device cannot start (an address that cannot
// be bound, a port that cannot be opened, a phonebook that cannot be read).
std::unique_ptr<SerialDevice> MakeSerialDevice(const SerialSetting& setting,
                                               const DeviceContext& context);

}  // namespace pc

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/serial/device_factory.h"

#include "pc/serial/host_serial_port.h"
#include "pc/serial/no_device.h"
#include "pc/serial/null_modem_cable.h"
#include "pc/serial/virtual_modem.h"

namespace pc {

// The two cable kinds share one class, which is handed the whole setting and so can tell them
// apart by its kind. The switch has no default label; a kind that matches no case falls through to
// the last return, so the caller gets a device and never a null pointer.
std::unique_ptr<SerialDevice> MakeSerialDevice(const SerialSetting& setting,
                                               const DeviceContext& context) {
  switch (setting.kind) {
    case SerialDeviceKind::kNone:
      return std::make_unique<NoDevice>();
    case SerialDeviceKind::kModem:
      return std::make_unique<VirtualModem>(context, setting);
    case SerialDeviceKind::kCableConnect:
    case SerialDeviceKind::kCableListen:
      return std::make_unique<NullModemCable>(context, setting);
    case SerialDeviceKind::kHostPort:
      return std::make_unique<HostSerialPort>(context, setting);
  }
  return std::make_unique<NoDevice>();
}

}  // namespace pc

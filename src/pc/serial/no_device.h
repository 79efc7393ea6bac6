// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Nothing attached to the port: every input line is low (the modem-status
// register reads 0) and what the program sends is lost.

#include "pc/serial/serial_device.h"

namespace pc {

class NoDevice : public SerialDevice {
 public:
  void Attach(SerialSink&) override {}
  void Detach() override {}
  void TransmitByte(uint8_t) override {}
  void ControlLinesChanged(bool, bool) override {}
  void LineSettingsChanged(const LineSettings&) override {}
};

}  // namespace pc

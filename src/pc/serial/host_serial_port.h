// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A serial port of the host (or a pty) behind the UART, through termios:
// raw 8N1 at the speed the program sets, DTR and RTS from the UART (refused
// quietly by a pty), the input lines from the port where the host reports
// them. Carrier: `auto` takes the port's DCD, and counts a pty (which has no
// lines) as always connected; `line` takes the port's DCD even on a pty
// (never on there); `on` is always on. The host has no event for a change of
// the input lines, so a port that reports them is asked four times a second.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pc/serial/connection.h"
#include "pc/serial/device_context.h"
#include "pc/serial/serial_device.h"
#include "pc/serial_setting.h"

namespace pc {

class HostSerialPort : public SerialDevice {
 public:
  // Opens the port; throws SettingsError when it cannot be opened.
  HostSerialPort(const DeviceContext& context, const SerialSetting& setting);
  ~HostSerialPort() override;

  void Attach(SerialSink& sink) override;
  void Detach() override;
  void TransmitByte(uint8_t byte) override;
  void ControlLinesChanged(bool dtr, bool rts) override;
  void LineSettingsChanged(const LineSettings& settings) override;
  void ReceiveRoomFreed() override { Feed(); }
  void Pump(double nowMs) override;
  bool Pumped() const override { return true; }
  bool TalksToOutside() const override { return !connection_->ended(); }
  void Flush(double limitMs) override { connection_->Flush(limitMs); }

 private:
  struct SharedLines {
    std::atomic<int> modemBits = -1;  // TIOCMGET's answer; -1 where the port has none
    std::atomic<bool> stopped = false;
  };

  void Feed();
  void ShowLines();
  void WatchLines();

  DeviceContext context_;
  SerialSetting setting_;
  std::shared_ptr<Connection> connection_;
  std::shared_ptr<SharedLines> lines_ = std::make_shared<SharedLines>();
  std::shared_ptr<std::function<void()>> askLines_;  // the timed question; timers hold it weakly
  SerialSink* sink_ = nullptr;
  std::optional<ModemStatusLines> shown_;
};

}  // namespace pc

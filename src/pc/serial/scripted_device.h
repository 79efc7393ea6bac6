// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A device driven by a test or a script: it sends the program whatever it is
// told to, raises and drops the carrier on command, and keeps a log of what
// the program sent and of its control lines. It needs no thread: its commands
// reach the UART directly through the UART's locked sink. When attached it
// shows a device that is switched on (CTS and DSR high) without a carrier.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "pc/serial/serial_device.h"

namespace pc {

class ScriptedDevice : public SerialDevice {
 public:
  // --- The script's side (any thread) ---
  // Delivers `bytes` to the program one after another, in one call of the
  // sink (one lock, one wake); lost while detached.
  void Send(std::string_view bytes);
  void SetCarrier(bool on);
  void SetLines(const ModemStatusLines& lines);
  ModemStatusLines lines() const;
  // Everything the program sent since the device was made (or last taken).
  std::string Sent() const;
  std::string TakeSent();
  bool dtr() const;
  bool rts() const;
  LineSettings lineSettings() const;

  // --- SerialDevice ---
  void Attach(SerialSink& sink) override;
  void Detach() override;
  void TransmitByte(uint8_t byte) override;
  void ControlLinesChanged(bool dtr, bool rts) override;
  void LineSettingsChanged(const LineSettings& settings) override;

 private:
  mutable std::mutex mutex_;
  SerialSink* sink_ = nullptr;
  ModemStatusLines lines_{.cts = true, .dsr = true, .ri = false, .dcd = false};
  std::string sent_;
  bool dtr_ = false;
  bool rts_ = false;
  LineSettings settings_;
};

}  // namespace pc

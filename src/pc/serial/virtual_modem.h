// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A Hayes-compatible modem whose telephone line is TCP: HayesCore's commands,
// results and timers on the machine's thread, its calls on the I/O thread.
// It takes its address at the start (unless listen=off) but takes calls only
// while the program holds DTR up (a call meanwhile is refused: BUSY), dials with a
// non-blocking connect after a name lookup off the machine's thread, and on
// a hang-up lets what is queued leave before the connection closes.

#include <memory>
#include <optional>
#include <string>

#include "pc/serial/connection.h"
#include "pc/serial/device_context.h"
#include "pc/serial/hayes_core.h"
#include "pc/serial/mailbox.h"
#include "pc/serial/net.h"
#include "pc/serial/serial_device.h"
#include "pc/serial_setting.h"

namespace pc {

class VirtualModem : public SerialDevice {
 public:
  // Reads the phonebook and takes the listening address. Throws SettingsError
  // when the phonebook cannot be read or an address given with listen= cannot
  // be bound; the default address that cannot be bound costs only answering
  // (one line on standard error). Starts no thread.
  VirtualModem(const DeviceContext& context, const SerialSetting& setting);
  ~VirtualModem() override;

  void Attach(SerialSink& sink) override;
  void Detach() override;
  void TransmitByte(uint8_t byte) override;
  void ControlLinesChanged(bool dtr, bool rts) override;
  void LineSettingsChanged(const LineSettings& settings) override;
  void ReceiveRoomFreed() override { Feed(); }
  void Pump(double nowMs) override;
  bool Pumped() const override { return true; }
  std::optional<double> NextDeadlineMs() const override { return core_.NextDeadline(); }
  bool TalksToOutside() const override { return call_ != nullptr || dial_ != nullptr; }
  std::optional<std::string> ListenAddress() const override;
  void Flush(double limitMs) override;

 private:
  struct Event {
    enum Kind { kIncoming, kDialled } kind;
    int descriptor = -1;
    DialOutcome outcome = DialOutcome::kRefused;
    int dialNumber = 0;  // which dial a kDialled answers
  };

  void Settle();
  void Act(const LineAction& action);
  void Dialled(const Event& event, double nowMs);
  void Incoming(int descriptor, double nowMs);
  void HangUp();
  void Feed();
  void ShowLines();

  DeviceContext context_;
  HayesCore core_;
  std::shared_ptr<Mailbox<Event>> events_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<DialHandle> dial_;
  int dialNumber_ = 0;
  std::shared_ptr<Connection> call_;  // ringing, or connected
  SerialSink* sink_ = nullptr;
  std::string forProgram_;  // the core's output the program had no room for
  std::optional<ModemStatusLines> shownLines_;
};

}  // namespace pc

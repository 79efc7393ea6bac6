// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A null-modem cable whose far end is another machine over TCP. This end
// either plugs into HOST:PORT (and plugs in again every second while the far
// end is not there) or lets one far end plug in at a time (a second caller is
// closed at once). Raw bytes, or DOSBox's null-modem framing: a data byte FFh
// goes as FFh FFh, and FFh followed by another byte carries this end's
// control lines (kLineStateRts, kLineStateDtr).
//
// The lines the program sees: without framing CTS, DSR and DCD are on while
// the cable is plugged in; with framing the far end's DTR drives DSR and DCD
// and its RTS drives CTS, as the wires of a null-modem cable cross.

#include <memory>
#include <optional>
#include <string>

#include "pc/serial/connection.h"
#include "pc/serial/device_context.h"
#include "pc/serial/mailbox.h"
#include "pc/serial/net.h"
#include "pc/serial/serial_device.h"
#include "pc/serial_setting.h"

namespace pc {

inline constexpr uint8_t kFramingEscape = 0xFF;
inline constexpr uint8_t kLineStateRts = 0x01;
inline constexpr uint8_t kLineStateDtr = 0x02;

// DOSBox's framing of one direction, with its state across chunks.
class NullModemFraming {
 public:
  static std::string EncodeData(uint8_t byte);
  static std::string EncodeLines(bool dtr, bool rts);
  // Decodes `bytes` up to and including the first line-state byte: data into
  // `data`, the line state into `lines`. How many bytes it used.
  std::size_t Decode(std::string_view bytes, std::string& data, std::optional<uint8_t>& lines);

 private:
  bool escaped_ = false;
};

class NullModemCable : public SerialDevice {
 public:
  // Listens at once for kCableListen (throws SettingsError when it cannot);
  // kCableConnect plugs in at Attach, which returns once the first try has
  // ended (at most a second), so that the carrier at the start is true.
  NullModemCable(const DeviceContext& context, const SerialSetting& setting);
  ~NullModemCable() override;

  void Attach(SerialSink& sink) override;
  void Detach() override;
  void TransmitByte(uint8_t byte) override;
  void ControlLinesChanged(bool dtr, bool rts) override;
  void LineSettingsChanged(const LineSettings&) override {}
  void ReceiveRoomFreed() override { Feed(); }
  void Pump(double nowMs) override;
  bool Pumped() const override { return true; }
  bool TalksToOutside() const override { return connection_ != nullptr; }
  std::optional<std::string> ListenAddress() const override;
  void Flush(double limitMs) override;

 private:
  struct Event {
    enum Kind { kPlugged, kFailed, kRetry } kind;
    int descriptor = -1;
  };

  void Plug();
  void AwaitFirstState();
  void Plugged(int descriptor);
  void Unplugged();
  void Feed();
  void ApplyFarLines(uint8_t lines);
  void ShowLines();

  DeviceContext context_;
  SerialSetting setting_;
  std::shared_ptr<Mailbox<Event>> events_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<DialHandle> dial_;
  std::shared_ptr<Connection> connection_;
  NullModemFraming framing_;
  SerialSink* sink_ = nullptr;
  bool dtr_ = false;
  bool rts_ = false;
  uint8_t farLines_ = 0;
  bool farLinesSeen_ = false;         // the far end's line state has come since it plugged in
  std::string pending_;               // decoded bytes the program had no room for
  std::string undecoded_;             // framed bytes read behind a line state not yet decoded
  std::optional<uint8_t> heldLines_;  // a far DTR's fall behind the data in pending_
};

}  // namespace pc

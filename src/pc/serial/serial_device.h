// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What hangs on a serial port, seen from the UART: the device side of the
// line. A device receives what the program sends and the state of the
// program's control lines, and reports back through a SerialSink the bytes it
// sends to the program and the state of the modem-status lines.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The four input lines of the port, as the modem-status register shows them.
struct ModemStatusLines {
  bool cts = false;  // clear to send
  bool dsr = false;  // data set ready
  bool ri = false;   // ring indicator
  bool dcd = false;  // data carrier detect
  bool operator==(const ModemStatusLines&) const = default;
};

// The line as programmed in the UART.
struct LineSettings {
  int bitsPerSecond = 0;  // 115200 / divisor; 0 while the divisor is 0
  int dataBits = 5;       // 5 to 8
  int stopBits = 1;       // 1 or 2 (1.5 for five data bits counts as 2)
  char parity = 'N';      // 'N' none, 'O' odd, 'E' even, 'M' mark, 'S' space
  bool operator==(const LineSettings&) const = default;
};

// Where a device delivers what comes from its side. May be called from any
// thread; the receiver locks.
class SerialSink {
 public:
  virtual ~SerialSink() = default;
  virtual void ReceiveByte(uint8_t byte) = 0;
  // The same for each of `bytes` in turn; a sink may take them in one go.
  virtual void ReceiveBytes(std::string_view bytes) {
    for (const char byte : bytes) ReceiveByte(static_cast<uint8_t>(byte));
  }
  virtual void SetModemStatus(const ModemStatusLines& lines) = 0;
  // How many bytes ReceiveByte can take now without losing one. A device that
  // finds 0 is told by SerialDevice::ReceiveRoomFreed when there is room again.
  virtual std::size_t ReceiveRoom() = 0;
};

// Hands the program as much of `pending` as the receive buffer has room
// for, oldest first; the rest stays in `pending`. The room left after.
inline std::size_t DeliverWhileRoom(SerialSink& sink, std::string& pending) {
  const std::size_t room = sink.ReceiveRoom();
  const std::size_t given = std::min(room, pending.size());
  if (given == 0) return room;
  sink.ReceiveBytes(std::string_view(pending).substr(0, given));
  pending.erase(0, given);
  return room - given;
}

// A device behind a UART. The UART calls these on the machine's thread and
// never while holding its own lock, so a device may call its sink from inside
// them. A device that does slow work (sockets, a host port) hands it to the
// I/O thread (IoLoop) instead of doing it here.
class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // Connects the device to its port: called once when it is attached, before
  // any other call; `sink` outlives the device's use of it.
  virtual void Attach(SerialSink& sink) = 0;
  // Detaches it: after this returns, the device does not call the sink again.
  virtual void Detach() = 0;
  // The program wrote a byte to the transmitter.
  virtual void TransmitByte(uint8_t byte) = 0;
  // Data terminal ready and request to send, as the modem-control register sets them.
  virtual void ControlLinesChanged(bool dtr, bool rts) = 0;
  virtual void LineSettingsChanged(const LineSettings& settings) = 0;

  // --- For devices that talk to the outside (machine thread) ---
  // The program made room in the receive buffer after the device found none.
  virtual void ReceiveRoomFreed() {}
  // Brings in what came from outside and acts on machine time `nowMs`.
  virtual void Pump(double /*nowMs*/) {}
  // Whether Pump does anything: a device that overrides it says so, and only
  // those are pumped (at every port access, so the rest cost nothing there).
  virtual bool Pumped() const { return false; }
  // The machine time at which the device next wants Pump, if any.
  virtual std::optional<double> NextDeadlineMs() const { return std::nullopt; }
  // Whether bytes may come from outside at any moment (a connection is up).
  virtual bool TalksToOutside() const { return false; }
  // Where the device listens, "HOST:PORT"; nothing when it does not listen.
  virtual std::optional<std::string> ListenAddress() const { return std::nullopt; }
  // Lets what is queued for the outside leave, waiting at most `limitMs` of
  // real time, before the machine goes.
  virtual void Flush(double /*limitMs*/) {}
};

}  // namespace pc

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The window's title names the state of each serial line, from the virtual
// PC's own view of its ports (the program's screens do not change):
// "Palace Rivers — COM1 on line" while the carrier is up on a port the
// program holds open, "COM1 ringing" while a call rings on it, nothing
// extra for a port that is closed or quiet.

#include <array>
#include <optional>
#include <string>

namespace pc {
class Machine;
}

namespace host {

// One port as the UART shows it.
struct PortView {
  bool open = false;     // the program holds DTR up
  bool carrier = false;  // carrier detect
  bool ring = false;     // the ring indicator, on during each ring
};

using PortViews = std::array<PortView, 4>;

// COM1 to COM4 of `machine` as its UARTs show them.
PortViews ViewPorts(pc::Machine& machine);

// The title's text for the ports, and when it may change with no event.
class LineTitle {
 public:
  // A ring lights RI for a second of every three; the port counts as
  // ringing from one ring to the next, and this long after the last.
  static constexpr double kRingHoldMs = 3500;

  // Looks at the ports at `nowMs`; true when the text changed.
  bool Update(const PortViews& ports, double nowMs);
  const std::string& text() const { return text_; }
  // When a held ring ends, if one is held.
  std::optional<double> NextChangeMs() const;

 private:
  std::array<std::optional<double>, 4> lastRingMs_{};
  std::string text_ = "Palace Rivers";
};

}  // namespace host

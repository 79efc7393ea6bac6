// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/line_title.h"

#include <algorithm>

#include "pc/machine.h"
#include "pc/serial/serial_ports.h"

namespace host {
namespace {

constexpr char kTitle[] = "Palace Rivers";
constexpr char kDash[] = " \u2014 ";  // an em dash between the name and the lines
constexpr uint16_t kModemControlRegister = 4;
// Data terminal ready, bit 0 of the modem control register.
constexpr uint8_t kDtr = 0x01;

}  // namespace

PortViews ViewPorts(pc::Machine& machine) {
  PortViews views;
  for (int com = 1; com <= pc::kComPortCount; ++com) {
    pc::Uart& uart = machine.serial().uart(com);
    // Ports count from 1 and views from 0. A port is open while the program holds DTR up; carrier
    // and ring come from the device's side.
    const pc::ModemStatusLines lines = uart.lines();
    // Reading the modem control register changes nothing in a UART.
    views[com - 1] = {(uart.Read(kModemControlRegister) & kDtr) != 0, lines.dcd, lines.ri};
  }
  return views;
}

bool LineTitle::Update(const PortViews& ports, double nowMs) {
  std::string text = kTitle;
  const char* separator = kDash;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    const PortView& port = ports[i];
    // The order matters: a ring sets the time, then a closed port or a carrier clears it, then age
    // does. A ring seen at 1000 shows until nowMs reaches 1000 + kRingHoldMs, bridging the pauses
    // between rings.
    if (port.ring) lastRingMs_[i] = nowMs;
    if (!port.open || port.carrier) lastRingMs_[i].reset();
    if (lastRingMs_[i] && nowMs - *lastRingMs_[i] >= kRingHoldMs) lastRingMs_[i].reset();
    const char* state = !port.open       ? nullptr
                        : port.carrier   ? "on line"
                        : lastRingMs_[i] ? "ringing"
                                         : nullptr;
    if (state == nullptr) continue;
    text += separator + std::string("COM") + std::to_string(i + 1) + " " + state;
    // The dash comes once, then commas: "Palace Rivers — COM1 on line, COM2 ringing".
    separator = ", ";
  }
  // True tells the caller that the title has changed.
  if (text == text_) return false;
  text_ = std::move(text);
  return true;
}

std::optional<double> LineTitle::NextChangeMs() const {
  std::optional<double> next;
  for (const auto& ringMs : lastRingMs_) {
    // The earliest expiry among the ringing ports; without one, nothing changes by time alone.
    if (ringMs) next = std::min(next.value_or(*ringMs + kRingHoldMs), *ringMs + kRingHoldMs);
  }
  return next;
}

}  // namespace host

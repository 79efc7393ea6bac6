// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's access to the serial receive buffers, on the installed machine.

#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/serial/serial_ports.h"

namespace pc {

std::size_t SerialBufferedCount(uint16_t base) {
  Machine& machine = CurrentMachine();
  machine.PumpDevices();
  Uart* uart = machine.serial().UartAt(base);
  if (uart == nullptr) return 0;
  const std::size_t count = uart->BufferedCount();
  // A count that stays the same, empty or not, is a loop finding nothing new.
  machine.PollAnswered(Machine::kBufferPoll + base, static_cast<int>(count), true);
  return count;
}

std::optional<uint8_t> SerialTakeBuffered(uint16_t base) {
  Machine& machine = CurrentMachine();
  machine.PumpDevices();
  Uart* uart = machine.serial().UartAt(base);
  if (uart == nullptr) return std::nullopt;
  std::optional<uint8_t> byte = uart->TakeBuffered();
  if (byte) machine.Progress();
  return byte;
}

std::string SerialTakeBuffered(uint16_t base, std::size_t most) {
  Machine& machine = CurrentMachine();
  machine.PumpDevices();
  Uart* uart = machine.serial().UartAt(base);
  if (uart == nullptr) return {};
  std::string bytes = uart->TakeBuffered(most);
  if (!bytes.empty()) machine.Progress();
  return bytes;
}

void SerialDiscardBuffered(uint16_t base) {
  if (Uart* uart = CurrentMachine().serial().UartAt(base)) uart->DiscardBuffered();
}

void SerialDrainOutput(uint16_t base) {
  CurrentMachine().serial().DrainOutput(base);
}

}  // namespace pc

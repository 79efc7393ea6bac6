// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/serial_kit.h"

#include <array>
#include <optional>

#include "pc/pc.h"

int CarrierWatch = 0;
SerialKitMemory SerialKit;

namespace {

constexpr std::array<uint16_t, 4> kPortBases = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr std::array<int, 4> kPortIrqs = {4, 3, 4, 3};
constexpr int32_t kDivisorBase = 115200;

// UART registers, as offsets from the port's base.
constexpr uint16_t kData = 0;             // RBR/THR; divisor low byte with DLAB
constexpr uint16_t kInterruptEnable = 1;  // IER; divisor high byte with DLAB
constexpr uint16_t kLineControl = 3;
constexpr uint16_t kModemControl = 4;
constexpr uint16_t kLineStatus = 5;
constexpr uint16_t kModemStatus = 6;

constexpr uint8_t kDivisorLatch = 0x80;  // LCR bit 7, DLAB
constexpr uint8_t kReceiveInterrupt = 0x01;
constexpr uint8_t kDtr = 0x01;
constexpr uint8_t kRts = 0x02;
constexpr uint8_t kOut2 = 0x08;             // routes the UART's interrupt to the controller
constexpr uint8_t kTransmitterFree = 0x20;  // LSR bit 5: THR empty
constexpr uint8_t kCarrierDetect = 0x80;    // MSR bit 7

// The polls of LSR before a byte is written anyway: a UART that never frees
// its transmitter must not hang the program.
constexpr int kTransmitterPolls = 65536;

uint16_t Register(uint16_t offset) {
  return static_cast<uint16_t>(SerialKit.openPort->base + offset);
}

SavedUart SaveUart(uint16_t base) {
  SavedUart saved;
  saved.lineControl = pc::Inp(base + kLineControl);
  saved.modemControl = pc::Inp(base + kModemControl);
  saved.interruptEnable = pc::Inp(base + kInterruptEnable);
  pc::Out(base + kLineControl, saved.lineControl | kDivisorLatch);
  saved.divisorLow = pc::Inp(base + kData);
  saved.divisorHigh = pc::Inp(base + kInterruptEnable);
  pc::Out(base + kLineControl, saved.lineControl);
  return saved;
}

void SetDivisor(uint16_t base, uint8_t lineControl, uint16_t divisor) {
  pc::Out(base + kLineControl, lineControl | kDivisorLatch);
  pc::Out(base + kData, static_cast<uint8_t>(divisor & 0xFF));
  pc::Out(base + kInterruptEnable, static_cast<uint8_t>(divisor >> 8));
  pc::Out(base + kLineControl, lineControl);
}

uint16_t DivisorFor(int32_t speed) {
  if (speed <= 0) return 0xFFFF;
  const int32_t divisor = kDivisorBase / speed;
  if (divisor < 1) return 1;
  if (divisor > 0xFFFF) return 0xFFFF;
  return static_cast<uint16_t>(divisor);
}

uint8_t LineControlFor(int dataBits, int parity) {
  const int bits = dataBits < 5 ? 5 : (dataBits > 8 ? 8 : dataBits);
  uint8_t lineControl = static_cast<uint8_t>(bits - 5);  // one stop bit: bit 2 clear
  if (parity == 1) lineControl |= 0x08;                  // odd
  if (parity == 2) lineControl |= 0x18;                  // even
  return lineControl;
}

bool CarrierPresent() {
  return (pc::Inp(Register(kModemStatus)) & kCarrierDetect) != 0;
}

void WaitForTransmitter() {
  for (int poll = 0; poll < kTransmitterPolls; ++poll) {
    if ((pc::Inp(Register(kLineStatus)) & kTransmitterFree) != 0) return;
  }
}

}  // namespace

void OpenPort(int port, int irq, int dataBits, int parity, int32_t speed, int /*flowControl*/) {
  ClosePort();
  if (port < 1 || port > 4) return;
  const uint16_t base = kPortBases[port - 1];
  const int usualIrq = kPortIrqs[port - 1];
  SerialKit.openPort = OpenPortState{base, irq == 0 ? usualIrq : irq, SaveUart(base)};
  const uint8_t lineControl = LineControlFor(dataBits, parity);
  SetDivisor(base, lineControl, DivisorFor(speed));
  // Whatever waited in the receiver before the port was ours is not for us.
  pc::Inp(base + kData);
  pc::SerialDiscardBuffered(base);
  pc::Out(base + kModemControl, kDtr | kRts | kOut2);
  pc::Out(base + kInterruptEnable, kReceiveInterrupt);
}

void ClosePort() {
  if (!SerialKit.openPort) return;
  const uint16_t base = SerialKit.openPort->base;
  // What was sent last (a 132 before a quit) leaves before DTR falls and
  // hangs the line up.
  pc::SerialDrainOutput(base);
  const SavedUart& saved = SerialKit.openPort->saved;
  pc::Out(base + kInterruptEnable, 0);
  pc::SerialDiscardBuffered(base);
  SetDivisor(base, saved.lineControl,
             static_cast<uint16_t>(saved.divisorLow | (saved.divisorHigh << 8)));
  pc::Out(base + kModemControl, saved.modemControl);
  pc::Out(base + kInterruptEnable, saved.interruptEnable);
  SerialKit.openPort.reset();
}

void FlushInput() {
  if (SerialKit.openPort) pc::SerialDiscardBuffered(SerialKit.openPort->base);
}

bool DataWaiting() {
  if (!SerialKit.openPort) return false;
  // What arrived before the line dropped is read first: the far copy's last
  // move, its 132 or a whole game.
  if (pc::SerialBufferedCount(SerialKit.openPort->base) > 0) return true;
  if (CarrierWatch == 2 && !CarrierPresent()) SerialKit.carrierLossRaised = true;
  return false;
}

int BufferedBytes() {
  if (!SerialKit.openPort) return 0;
  return static_cast<int>(pc::SerialBufferedCount(SerialKit.openPort->base));
}

int ReadByte() {
  if (!SerialKit.openPort) return 0;
  return pc::SerialTakeBuffered(SerialKit.openPort->base).value_or(0);
}

std::string ReadBytes(std::size_t most) {
  if (!SerialKit.openPort) return {};
  return pc::SerialTakeBuffered(SerialKit.openPort->base, most);
}

void WriteText(std::string_view text) {
  if (!SerialKit.openPort) return;
  for (const char byte : text) {
    if (CarrierWatch == 2 && !CarrierPresent()) {
      SerialKit.carrierLossRaised = true;
      return;
    }
    WaitForTransmitter();
    pc::Out(Register(kData), static_cast<uint8_t>(byte));
    if (CarrierWatch == 2 && !CarrierPresent()) {
      SerialKit.carrierLossRaised = true;
      return;
    }
  }
}

void WriteMessage(std::string_view message) {
  if (!SerialKit.openPort) return;
  if (!CarrierPresent()) {
    if (CarrierWatch == 2) SerialKit.carrierLossRaised = true;
    return;
  }
  WriteText(message);
}

void SetCarrierWatch(int mode) {
  CarrierWatch = mode;
}

int NoCarrier() {
  if (!SerialKit.openPort) return 1;
  return CarrierPresent() ? 0 : 1;
}

bool TakeCarrierLossNotification() {
  const bool raised = SerialKit.carrierLossRaised;
  SerialKit.carrierLossRaised = false;
  return raised;
}

bool CarrierDetected(int port) {
  if (port < 1 || port > 4) return false;
  return (pc::Inp(kPortBases[port - 1] + kModemStatus) & kCarrierDetect) != 0;
}

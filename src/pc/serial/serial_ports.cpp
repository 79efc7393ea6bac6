// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/serial/serial_ports.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "pc/serial/device_factory.h"
#include "pc/serial/no_device.h"

namespace pc {

SerialPorts::SerialPorts(Host& host, const MachineSettings& settings) : host_(host) {
  for (int i = 0; i < kComPortCount; ++i) {
    uarts_[i] = std::make_unique<Uart>(kComBases[i], kComIrqs[i], [&host] { host.Wake(); });
  }
  for (int i = 0; i < kComPortCount; ++i) {
    try {
      Attach(i + 1, MakeSerialDevice(settings.com[i], Context(i + 1)));
    } catch (const SettingsError& error) {
      Shutdown();
      throw SettingsError("PALACE_COM" + std::to_string(i + 1) + ": " + error.what());
    }
  }
}

DeviceContext SerialPorts::Context(int com) {
  Host* host = &host_;
  return DeviceContext{ioLoop_, [host] { host->Wake(); }, [host] { return host->NowMs(); }, com};
}

void SerialPorts::Pump(double nowMs) {
  for (int i = 0; i < pumpedCount_; ++i) pumped_[i]->Pump(nowMs);
}

std::optional<double> SerialPorts::NextDeadlineMs() const {
  std::optional<double> earliest;
  for (const auto& device : devices_) {
    if (!device) continue;
    const std::optional<double> deadline = device->NextDeadlineMs();
    if (deadline && (!earliest || *deadline < *earliest)) earliest = deadline;
  }
  return earliest;
}

bool SerialPorts::TalksToOutside() const {
  for (const auto& device : devices_) {
    if (device && device->TalksToOutside()) return true;
  }
  return false;
}

void SerialPorts::DrainOutput(uint16_t base) {
  for (int i = 0; i < kComPortCount; ++i) {
    if (uarts_[i]->base() == base && devices_[i]) devices_[i]->Flush(kFlushLimitMs);
  }
}

SerialPorts::~SerialPorts() {
  Shutdown();
}

void SerialPorts::Shutdown() {
  const auto start = std::chrono::steady_clock::now();
  for (auto& device : devices_) {
    if (!device) continue;
    const double spentMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (spentMs < kFlushLimitMs) device->Flush(kFlushLimitMs - spentMs);
  }
  // A call hung up just before (the port closed by a quit) is closed by a
  // task already posted: it runs before the thread ends.
  ioLoop_.RunPosted();
  // Device callbacks on the I/O thread reach the UARTs: end them first.
  ioLoop_.Stop();
  for (auto& uart : uarts_) uart->Connect(nullptr);
}

namespace {

static_assert(std::ranges::all_of(kComBases,
                                  [](uint16_t base) { return base % kUartRegisterCount == 0; }));

// The COM port (0 to 3) whose registers hold `port`, or -1: the bases are
// multiples of the register count. From the constant table, not the UARTs,
// as every port access asks it.
int ComIndexOf(uint16_t port) {
  const auto base = static_cast<uint16_t>(port & ~(kUartRegisterCount - 1));
  for (int i = 0; i < kComPortCount; ++i) {
    if (kComBases[i] == base) return i;
  }
  return -1;
}

}  // namespace

bool SerialPorts::Handles(uint16_t port) const {
  return ComIndexOf(port) >= 0;
}

// Every port access of the program: the calls on the UART skip the
// sanitizer's check of its dynamic type, as the UART's own do.
__attribute__((no_sanitize("vptr"))) uint8_t SerialPorts::Read(uint16_t port) {
  Uart* uart = UartFor(port);
  return uart == nullptr ? 0xFF : uart->Read(static_cast<uint16_t>(port - uart->base()));
}

__attribute__((no_sanitize("vptr"))) void SerialPorts::Write(uint16_t port, uint8_t value) {
  if (Uart* uart = UartFor(port)) uart->Write(static_cast<uint16_t>(port - uart->base()), value);
}

Uart& SerialPorts::uart(int com) {
  return *uarts_.at(com - 1);
}

Uart* SerialPorts::UartAt(uint16_t base) {
  for (auto& uart : uarts_) {
    if (uart->base() == base) return uart.get();
  }
  return nullptr;
}

void SerialPorts::Attach(int com, std::unique_ptr<SerialDevice> device) {
  if (device == nullptr) device = std::make_unique<NoDevice>();
  Uart& port = uart(com);
  port.Connect(device.get());
  devices_.at(com - 1) = std::move(device);
  pumpedCount_ = 0;
  for (const auto& attached : devices_) {
    if (attached && attached->Pumped()) pumped_[pumpedCount_++] = attached.get();
  }
}

SerialDevice& SerialPorts::device(int com) {
  return *devices_.at(com - 1);
}

Uart* SerialPorts::UartFor(uint16_t port) {
  const int index = ComIndexOf(port);
  return index < 0 ? nullptr : uarts_[index].get();
}

}  // namespace pc

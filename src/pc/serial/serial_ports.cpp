#include "pc/serial/serial_ports.h"

#include <string>
#include <utility>

#include "pc/serial/device_factory.h"
#include "pc/serial/no_device.h"

namespace pc {

SerialPorts::SerialPorts(Host& host, const MachineSettings& settings) {
  for (int i = 0; i < kComPortCount; ++i) {
    uarts_[i] = std::make_unique<Uart>(kComBases[i], kComIrqs[i], [&host] { host.Wake(); });
  }
  for (int i = 0; i < kComPortCount; ++i) {
    try {
      Attach(i + 1, MakeSerialDevice(settings.com[i], ioLoop_));
    } catch (const SettingsError& error) {
      Shutdown();
      throw SettingsError("PALACE_COM" + std::to_string(i + 1) + ": " + error.what());
    }
  }
}

SerialPorts::~SerialPorts() {
  Shutdown();
}

void SerialPorts::Shutdown() {
  // Device callbacks on the I/O thread reach the UARTs: end them first.
  ioLoop_.Stop();
  for (auto& uart : uarts_) uart->Connect(nullptr);
}

bool SerialPorts::Handles(uint16_t port) const {
  for (const uint16_t base : kComBases) {
    if (port >= base && port < base + kUartRegisterCount) return true;
  }
  return false;
}

uint8_t SerialPorts::Read(uint16_t port) {
  Uart* uart = UartFor(port);
  return uart == nullptr ? 0xFF : uart->Read(static_cast<uint16_t>(port - uart->base()));
}

void SerialPorts::Write(uint16_t port, uint8_t value) {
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
}

SerialDevice& SerialPorts::device(int com) {
  return *devices_.at(com - 1);
}

Uart* SerialPorts::UartFor(uint16_t port) {
  for (auto& uart : uarts_) {
    if (port >= uart->base() && port < uart->base() + kUartRegisterCount) return uart.get();
  }
  return nullptr;
}

}  // namespace pc

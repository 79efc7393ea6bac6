// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The four serial ports of the machine, COM1 to COM4 (I/O bases 3F8h, 2F8h,
// 3E8h, 2E8h; interrupt lines 4, 3, 4, 3), each an 8250-style UART with the
// device its setting names behind it, and the I/O thread the devices share.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "pc/host.h"
#include "pc/serial/device_context.h"
#include "pc/serial/io_loop.h"
#include "pc/serial/serial_device.h"
#include "pc/serial/uart.h"
#include "pc/settings.h"

namespace pc {

inline constexpr int kComPortCount = 4;
inline constexpr std::array<uint16_t, kComPortCount> kComBases = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
inline constexpr std::array<int, kComPortCount> kComIrqs = {4, 3, 4, 3};
inline constexpr double kFlushLimitMs = 1000;

class SerialPorts {
 public:
  // Attaches to each port the device of settings.com; throws SettingsError
  // naming the PALACE_COMn variable when a device cannot start.
  SerialPorts(Host& host, const MachineSettings& settings);
  // Lets what the devices queued leave (at most kFlushLimitMs in all), stops
  // the I/O thread, then detaches the devices.
  ~SerialPorts();
  SerialPorts(const SerialPorts&) = delete;
  SerialPorts& operator=(const SerialPorts&) = delete;

  // Whether `port` is one of the UARTs' registers.
  bool Handles(uint16_t port) const;
  // Port access to a handled port; an unhandled one reads FFh and ignores writes.
  uint8_t Read(uint16_t port);
  void Write(uint16_t port, uint8_t value);

  // COM `com`, 1 to 4.
  Uart& uart(int com);
  // The UART at I/O base `base`, or nullptr.
  Uart* UartAt(uint16_t base);
  // Replaces what hangs on COM `com` (nullptr: nothing attached).
  void Attach(int com, std::unique_ptr<SerialDevice> device);
  SerialDevice& device(int com);
  // What a device on these ports is given (for devices made outside).
  DeviceContext Context(int com);

  // The devices bring in what came from outside and act on the time (machine thread).
  void Pump(double nowMs);
  // Whether any attached device is Pumped() (if none, Pump does nothing).
  bool AnyPumped() const { return pumpedCount_ > 0; }
  // The earliest time a device wants Pump.
  std::optional<double> NextDeadlineMs() const;
  // Lets what the program sent through the UART at `base` leave its device,
  // waiting at most kFlushLimitMs of real time.
  void DrainOutput(uint16_t base);
  // Whether any device has a connection to the outside up.
  bool TalksToOutside() const;

 private:
  Uart* UartFor(uint16_t port);
  void Shutdown();

  Host& host_;
  IoLoop ioLoop_;
  std::array<std::unique_ptr<SerialDevice>, kComPortCount> devices_;
  std::array<std::unique_ptr<Uart>, kComPortCount> uarts_;
  // The attached devices that are Pumped(), the first `pumpedCount_`.
  std::array<SerialDevice*, kComPortCount> pumped_{};
  int pumpedCount_ = 0;
};

}  // namespace pc

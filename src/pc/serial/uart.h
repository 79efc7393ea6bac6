// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// An 8250-style UART at one I/O base: its eight registers, the receive path
// and the modem lines, with the device behind it plugged in through
// SerialDevice.
//
// The receive path stands in for the serial interrupt handler of a PC driver:
// while the receive interrupt is enabled (IER bit 0) and routed to the
// interrupt controller (MCR OUT2), every byte the device delivers is taken
// into a 1024-byte receive buffer held for the program; otherwise it waits in
// the one-byte receiver buffer register, and a byte arriving before the
// previous one was read overwrites it and sets the overrun bit.
//
// Registers are read and written on the machine's thread; the device side
// (SerialSink) may be called from any thread. One lock guards the state.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "pc/serial/ring_buffer.h"
#include "pc/serial/serial_device.h"

namespace pc {

// Register offsets from the I/O base.
inline constexpr uint16_t kUartData = 0;             // RBR/THR, or the divisor's low byte with DLAB
inline constexpr uint16_t kUartInterruptEnable = 1;  // IER, or the divisor's high byte with DLAB
inline constexpr uint16_t kUartInterruptId = 2;      // IIR
inline constexpr uint16_t kUartLineControl = 3;      // LCR
inline constexpr uint16_t kUartModemControl = 4;     // MCR
inline constexpr uint16_t kUartLineStatus = 5;       // LSR
inline constexpr uint16_t kUartModemStatus = 6;      // MSR
inline constexpr uint16_t kUartScratch = 7;
inline constexpr uint16_t kUartRegisterCount = 8;

// Bits of the registers the drivers use.
inline constexpr uint8_t kIerReceivedData = 0x01;
inline constexpr uint8_t kIerTransmitterEmpty = 0x02;
inline constexpr uint8_t kIerLineStatus = 0x04;
inline constexpr uint8_t kIerModemStatus = 0x08;
inline constexpr uint8_t kLcrDivisorLatch = 0x80;  // DLAB
inline constexpr uint8_t kMcrDtr = 0x01;
inline constexpr uint8_t kMcrRts = 0x02;
inline constexpr uint8_t kMcrOut1 = 0x04;
inline constexpr uint8_t kMcrOut2 = 0x08;  // gates the UART's interrupt onto the bus
inline constexpr uint8_t kLsrDataReady = 0x01;
inline constexpr uint8_t kLsrOverrun = 0x02;
inline constexpr uint8_t kLsrThrEmpty = 0x20;
inline constexpr uint8_t kLsrTransmitterEmpty = 0x40;
inline constexpr uint8_t kMsrDeltaCts = 0x01;
inline constexpr uint8_t kMsrDeltaDsr = 0x02;
inline constexpr uint8_t kMsrTrailingRi = 0x04;  // RI went from on to off
inline constexpr uint8_t kMsrDeltaDcd = 0x08;
inline constexpr uint8_t kMsrCts = 0x10;
inline constexpr uint8_t kMsrDsr = 0x20;
inline constexpr uint8_t kMsrRi = 0x40;
inline constexpr uint8_t kMsrDcd = 0x80;  // carrier detect

inline constexpr std::size_t kReceiveBufferBytes = 1024;
inline constexpr int kUartClockDivisorBase = 115200;  // 1.8432 MHz / 16

class Uart : public SerialSink {
 public:
  // `wake` is called (from whatever thread delivered it) when a byte arrives
  // or a modem line changes, to end the machine's idle wait.
  Uart(uint16_t base, int irq, std::function<void()> wake);
  ~Uart() override;
  Uart(const Uart&) = delete;
  Uart& operator=(const Uart&) = delete;

  uint16_t base() const { return base_; }
  int irq() const { return irq_; }

  // Port access; `offset` is 0 to 7 from the base.
  uint8_t Read(uint16_t offset);
  void Write(uint16_t offset, uint8_t value);

  // Plugs `device` in (nullptr: nothing attached), detaching the previous one.
  // The device is told the current control lines and line settings. Not owned.
  void Connect(SerialDevice* device);

  // The receive buffer filled while the receive interrupt is enabled.
  std::size_t BufferedCount();
  std::optional<uint8_t> TakeBuffered();
  // Up to `most` of the oldest buffered bytes, removed in one go (as a
  // handler's buffer is read by a driver that copies out what it holds).
  std::string TakeBuffered(std::size_t most);
  void DiscardBuffered();
  // Bytes the receive buffer had no room for since the port was made.
  std::size_t BufferOverflows();
  // The input lines as they stand, without touching the delta bits.
  ModemStatusLines lines();
  // How often the carrier-detect line has changed since the port was made
  // (a carrier that came and went between two looks still counts).
  std::size_t CarrierChanges();

  // A log of every byte the program sent and the device delivered from now
  // on (for scripts), whatever the device. A log is kept once and read where
  // it lies (it can hold megabytes): `read` sees it under the UART's lock,
  // which holds the device side back meanwhile, and must not call the UART.
  void KeepLog();
  void ReadSentLog(const std::function<void(std::string_view)>& read);
  void ReadReceivedLog(const std::function<void(std::string_view)>& read);

  // SerialSink: the device side.
  void ReceiveByte(uint8_t byte) override;
  // Each byte as ReceiveByte takes it, under one lock and with one wake.
  void ReceiveBytes(std::string_view bytes) override;
  void SetModemStatus(const ModemStatusLines& lines) override;
  std::size_t ReceiveRoom() override;

 private:
  bool ReceiveInterruptOn() const;
  void ReceiveLocked(uint8_t byte);
  void TakeHeldByteIntoBuffer();
  uint8_t InterruptId() const;
  LineSettings CurrentLineSettings() const;
  uint8_t ReadLocked(uint16_t offset);
  std::size_t RoomLocked() const;
  // Whether a device that found no room should hear that there is some now.
  bool TakeRoomFreedLocked();
  void TellRoomFreed(bool freed);
  // What a register write leaves for the device to hear.
  struct WriteEffects {
    bool linesChanged = false;
    bool settingsChanged = false;
    std::optional<uint8_t> transmitted;
  };
  WriteEffects WriteLocked(uint16_t offset, uint8_t value);
  [[gnu::noinline]] void LogSentLocked(uint8_t byte);
  [[gnu::noinline]] void TellLineChanges(bool linesChanged, bool settingsChanged);

  const uint16_t base_;
  const int irq_;
  std::function<void()> wake_;
  SerialDevice* device_ = nullptr;

  std::mutex mutex_;
  uint8_t ier_ = 0;
  uint8_t lcr_ = 0;
  uint8_t mcr_ = 0;
  uint8_t scratch_ = 0;
  uint16_t divisor_ = 0;
  uint8_t rbr_ = 0;
  bool dataReady_ = false;
  bool overrun_ = false;
  bool thrEmptyPending_ = true;  // the transmitter-empty interrupt until IIR is read
  uint8_t msrLines_ = 0;         // bits 4-7
  uint8_t msrDeltas_ = 0;        // bits 0-3, cleared by reading the MSR
  RingBuffer<uint8_t, kReceiveBufferBytes> buffer_;
  std::size_t overflows_ = 0;
  bool roomWanted_ = false;
  std::size_t carrierChanges_ = 0;
  bool keepLog_ = false;
  std::string sentLog_;
  std::string receivedLog_;
};

}  // namespace pc

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The serial-port kit: drives one 8250-family UART of COM1 to COM4 directly,
// keeps what arrives in the 1024-byte receive buffer its interrupt handler
// fills, and watches the carrier as CarrierWatch says.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How an absent carrier is treated: 0 and 1 ignore it (mode 1 sends, so that
// the commands typed to an idle modem reach it); 2 drops what is sent while it
// is absent and raises the carrier-loss notification. The link messages go
// only while the carrier is present, whatever the mode (WriteMessage).
extern int CarrierWatch;

// What OpenPort found in the UART, put back by ClosePort.
struct SavedUart {
  uint8_t lineControl;
  uint8_t modemControl;
  uint8_t interruptEnable;
  uint8_t divisorLow;
  uint8_t divisorHigh;
};
struct OpenPortState {
  uint16_t base;
  int irq;
  SavedUart saved;
};
// The kit's own state: the open port, and the carrier-loss notification.
struct SerialKitMemory {
  std::optional<OpenPortState> openPort;
  bool carrierLossRaised = false;
};
extern SerialKitMemory SerialKit;

// Opens COM `port` (1 to 4; anything else leaves the kit closed) with `irq`
// (0: the port's usual line), `dataBits` 5 to 8, `parity` 0 none, 1 odd,
// 2 even, one stop bit, `speed` in bits per second (divisor 115200 / speed),
// and `flowControl` (0 none; the others are taken as none). Raises DTR and
// RTS and enables the receive interrupt. An open port is closed first.
void OpenPort(int port, int irq, int dataBits, int parity, int32_t speed, int flowControl);
// Lets what was sent leave the UART and its device (at most a second), then
// puts back the UART's settings, modem-control lines and interrupt enable as
// they were before OpenPort. Harmless when closed.
void ClosePort();
// Discards every buffered byte.
void FlushInput();
// Whether a byte is buffered. Bytes already buffered are always the
// program's, even when the carrier has dropped behind them; with the buffer
// empty, in CarrierWatch mode 2 with the carrier absent, raises the
// carrier-loss notification.
bool DataWaiting();
// How many bytes are buffered (0 with no port open); raises nothing.
int BufferedBytes();
// The oldest buffered byte, removed; 0 when the buffer is empty. Never waits.
int ReadByte();
// Up to `most` of the oldest buffered bytes, removed in one call (a record
// read whole where it already waits); fewer, or none, when fewer are
// buffered. Never waits.
std::string ReadBytes(std::size_t most);
// Sends `text` byte by byte, each when the transmitter is free. In mode 2 a
// carrier found absent before or after a byte ends the sending (the rest is
// dropped) and raises the carrier-loss notification.
void WriteText(std::string_view text);
// Sends a link message (a move, a take-back, a new game, a give-up, a
// transfer, 132, 255) as WriteText does, but only while the carrier is
// present: a modem with no call would echo it back as its command state does,
// and the program would read its own move as the other side's. Without the
// carrier nothing is sent; mode 2 raises the carrier-loss notification.
void WriteMessage(std::string_view message);
void SetCarrierWatch(int mode);
// 1 when the carrier-detect line is low (or no port is open), 0 when it is high.
int NoCarrier();

// Whether the carrier-loss notification was raised since the last call; the
// call lowers it. The program's check points call it and then run OnCarrierLost.
bool TakeCarrierLossNotification();

// Whether the carrier-detect line of COM `port` (1 to 4) is high, read from
// its modem-status register whether the kit has the port open or not.
bool CarrierDetected(int port);

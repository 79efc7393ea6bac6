// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/serial/uart.h"

#include <algorithm>
#include <utility>

namespace pc {

namespace {

constexpr uint8_t kIirNoInterrupt = 0x01;
constexpr uint8_t kIirLineStatus = 0x06;
constexpr uint8_t kIirReceivedData = 0x04;
constexpr uint8_t kIirTransmitterEmpty = 0x02;
constexpr uint8_t kIirModemStatus = 0x00;
constexpr uint8_t kMcrWritable = 0x1F;  // bits 5-7 of the 8250's MCR read 0

uint8_t LinesToMsr(const ModemStatusLines& lines) {
  return static_cast<uint8_t>((lines.cts ? kMsrCts : 0) | (lines.dsr ? kMsrDsr : 0) |
                              (lines.ri ? kMsrRi : 0) | (lines.dcd ? kMsrDcd : 0));
}

}  // namespace

Uart::Uart(uint16_t base, int irq, std::function<void()> wake)
    : base_(base), irq_(irq), wake_(std::move(wake)) {}

Uart::~Uart() {
  if (device_ != nullptr) device_->Detach();
}

void Uart::Connect(SerialDevice* device) {
  if (device_ != nullptr) device_->Detach();
  device_ = device;
  if (device_ == nullptr) {
    SetModemStatus({});
    return;
  }
  bool dtr, rts;
  LineSettings settings;
  {
    std::lock_guard lock(mutex_);
    dtr = (mcr_ & kMcrDtr) != 0;
    rts = (mcr_ & kMcrRts) != 0;
    settings = CurrentLineSettings();
  }
  SetModemStatus({});
  device_->Attach(*this);
  device_->ControlLinesChanged(dtr, rts);
  device_->LineSettingsChanged(settings);
}

// As Write: every poll of the line and modem status comes through here.
__attribute__((no_sanitize("vptr"))) uint8_t Uart::Read(uint16_t offset) {
  if (offset != kUartData) {
    std::lock_guard lock(mutex_);
    return ReadLocked(offset);
  }
  bool freed;
  uint8_t value;
  {
    std::lock_guard lock(mutex_);
    value = ReadLocked(offset);
    freed = TakeRoomFreedLocked();
  }
  TellRoomFreed(freed);
  return value;
}

__attribute__((no_sanitize("vptr"))) uint8_t Uart::ReadLocked(uint16_t offset) {
  const bool dlab = (lcr_ & kLcrDivisorLatch) != 0;
  switch (offset) {
    case kUartData:
      if (dlab) return static_cast<uint8_t>(divisor_ & 0xFF);
      dataReady_ = false;
      return rbr_;
    case kUartInterruptEnable:
      if (dlab) return static_cast<uint8_t>(divisor_ >> 8);
      return ier_;
    case kUartInterruptId: {
      const uint8_t id = InterruptId();
      // Reading IIR while it names the transmitter-empty interrupt clears it.
      if (id == kIirTransmitterEmpty) thrEmptyPending_ = false;
      return id;
    }
    case kUartLineControl:
      return lcr_;
    case kUartModemControl:
      return mcr_;
    case kUartLineStatus: {
      const uint8_t lsr =
          static_cast<uint8_t>((dataReady_ ? kLsrDataReady : 0) | (overrun_ ? kLsrOverrun : 0) |
                               kLsrThrEmpty | kLsrTransmitterEmpty);
      overrun_ = false;
      return lsr;
    }
    case kUartModemStatus: {
      const uint8_t msr = static_cast<uint8_t>(msrLines_ | msrDeltas_);
      msrDeltas_ = 0;
      return msr;
    }
    case kUartScratch:
      return scratch_;
    default:
      return 0xFF;
  }
}

// Every byte the program sends comes through here, so the device's calls skip
// the sanitizer's check of its dynamic type (a hash looked up per call; the
// address sanitizer still checks the device itself), and what takes a local's
// address (the line settings, the log) is done apart, so that a byte sent
// does not pay for a guarded stack frame.
__attribute__((no_sanitize("vptr"))) void Uart::Write(uint16_t offset, uint8_t value) {
  WriteEffects effects;
  bool freed;
  {
    std::lock_guard lock(mutex_);
    effects = WriteLocked(offset, value);
    freed = TakeRoomFreedLocked();
    if (effects.transmitted && keepLog_) LogSentLocked(*effects.transmitted);
  }
  // The device is told outside the lock: it may call the sink back at once.
  if (device_ == nullptr) return;
  if (effects.linesChanged || effects.settingsChanged) {
    TellLineChanges(effects.linesChanged, effects.settingsChanged);
  }
  if (effects.transmitted) device_->TransmitByte(*effects.transmitted);
  TellRoomFreed(freed);
}

void Uart::LogSentLocked(uint8_t byte) {
  sentLog_.push_back(static_cast<char>(byte));
}

// Only the program's writes change the control lines and the line settings,
// on this thread, so they stand as the write left them.
void Uart::TellLineChanges(bool linesChanged, bool settingsChanged) {
  bool dtr, rts;
  LineSettings settings;
  {
    std::lock_guard lock(mutex_);
    dtr = (mcr_ & kMcrDtr) != 0;
    rts = (mcr_ & kMcrRts) != 0;
    settings = CurrentLineSettings();
  }
  if (linesChanged) device_->ControlLinesChanged(dtr, rts);
  if (settingsChanged) device_->LineSettingsChanged(settings);
}

Uart::WriteEffects Uart::WriteLocked(uint16_t offset, uint8_t value) {
  WriteEffects effects;
  const bool dlab = (lcr_ & kLcrDivisorLatch) != 0;
  // Only the line control and the divisor set the line: the data written
  // byte by byte is not made to work the settings out twice each time.
  const bool setsLine = offset == kUartLineControl ||
                        (dlab && (offset == kUartData || offset == kUartInterruptEnable));
  const LineSettings before = setsLine ? CurrentLineSettings() : LineSettings{};
  switch (offset) {
    case kUartData:
      if (dlab) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
      } else {
        // The byte leaves at once, so the holding register is empty again.
        effects.transmitted = value;
        thrEmptyPending_ = true;
      }
      break;
    case kUartInterruptEnable:
      if (dlab) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
      } else {
        ier_ = value & 0x0F;
        if ((ier_ & kIerTransmitterEmpty) != 0) thrEmptyPending_ = true;
        TakeHeldByteIntoBuffer();
      }
      break;
    case kUartLineControl:
      lcr_ = value;
      break;
    case kUartModemControl: {
      const uint8_t old = mcr_;
      mcr_ = value & kMcrWritable;
      effects.linesChanged = ((old ^ mcr_) & (kMcrDtr | kMcrRts)) != 0;
      TakeHeldByteIntoBuffer();
      break;
    }
    case kUartScratch:
      scratch_ = value;
      break;
    default:  // IIR, LSR and MSR are read-only on the 8250
      break;
  }
  effects.settingsChanged = setsLine && !(CurrentLineSettings() == before);
  return effects;
}

bool Uart::ReceiveInterruptOn() const {
  return (ier_ & kIerReceivedData) != 0 && (mcr_ & kMcrOut2) != 0;
}

// A byte waiting in RBR when the receive interrupt comes on is taken by the
// handler at once, as the pending interrupt would fire.
void Uart::TakeHeldByteIntoBuffer() {
  if (!ReceiveInterruptOn() || !dataReady_) return;
  dataReady_ = false;
  if (!buffer_.Push(rbr_)) ++overflows_;
}

uint8_t Uart::InterruptId() const {
  if ((ier_ & kIerLineStatus) != 0 && overrun_) return kIirLineStatus;
  if ((ier_ & kIerReceivedData) != 0 && dataReady_) return kIirReceivedData;
  if ((ier_ & kIerTransmitterEmpty) != 0 && thrEmptyPending_) return kIirTransmitterEmpty;
  if ((ier_ & kIerModemStatus) != 0 && msrDeltas_ != 0) return kIirModemStatus;
  return kIirNoInterrupt;
}

LineSettings Uart::CurrentLineSettings() const {
  LineSettings settings;
  settings.bitsPerSecond = divisor_ == 0 ? 0 : kUartClockDivisorBase / divisor_;
  settings.dataBits = 5 + (lcr_ & 0x03);
  settings.stopBits = (lcr_ & 0x04) != 0 ? 2 : 1;
  if ((lcr_ & 0x08) == 0) {
    settings.parity = 'N';
  } else {
    static constexpr char kParity[] = {'O', 'E', 'M', 'S'};
    settings.parity = kParity[(lcr_ >> 4) & 0x03];
  }
  return settings;
}

std::size_t Uart::BufferedCount() {
  std::lock_guard lock(mutex_);
  return buffer_.size();
}

std::optional<uint8_t> Uart::TakeBuffered() {
  std::optional<uint8_t> byte;
  bool freed;
  {
    std::lock_guard lock(mutex_);
    byte = buffer_.Pop();
    freed = TakeRoomFreedLocked();
  }
  TellRoomFreed(freed);
  return byte;
}

std::string Uart::TakeBuffered(std::size_t most) {
  std::string taken;
  bool freed;
  {
    std::lock_guard lock(mutex_);
    taken.reserve(std::min(most, buffer_.size()));
    while (taken.size() < most) {
      const std::optional<uint8_t> byte = buffer_.Pop();
      if (!byte) break;
      taken.push_back(static_cast<char>(*byte));
    }
    freed = TakeRoomFreedLocked();
  }
  TellRoomFreed(freed);
  return taken;
}

void Uart::DiscardBuffered() {
  bool freed;
  {
    std::lock_guard lock(mutex_);
    buffer_.Clear();
    freed = TakeRoomFreedLocked();
  }
  TellRoomFreed(freed);
}

std::size_t Uart::RoomLocked() const {
  if (ReceiveInterruptOn()) return buffer_.capacity() - buffer_.size();
  return dataReady_ ? 0 : 1;
}

bool Uart::TakeRoomFreedLocked() {
  if (!roomWanted_ || RoomLocked() == 0) return false;
  roomWanted_ = false;
  return true;
}

// Called outside the lock: the device may deliver at once.
__attribute__((no_sanitize("vptr"))) void Uart::TellRoomFreed(bool freed) {
  if (freed && device_ != nullptr) device_->ReceiveRoomFreed();
}

std::size_t Uart::ReceiveRoom() {
  std::lock_guard lock(mutex_);
  const std::size_t room = RoomLocked();
  if (room == 0) roomWanted_ = true;
  return room;
}

ModemStatusLines Uart::lines() {
  std::lock_guard lock(mutex_);
  return ModemStatusLines{.cts = (msrLines_ & kMsrCts) != 0,
                          .dsr = (msrLines_ & kMsrDsr) != 0,
                          .ri = (msrLines_ & kMsrRi) != 0,
                          .dcd = (msrLines_ & kMsrDcd) != 0};
}

std::size_t Uart::CarrierChanges() {
  std::lock_guard lock(mutex_);
  return carrierChanges_;
}

void Uart::KeepLog() {
  std::lock_guard lock(mutex_);
  keepLog_ = true;
}

void Uart::ReadSentLog(const std::function<void(std::string_view)>& read) {
  std::lock_guard lock(mutex_);
  read(sentLog_);
}

void Uart::ReadReceivedLog(const std::function<void(std::string_view)>& read) {
  std::lock_guard lock(mutex_);
  read(receivedLog_);
}

std::size_t Uart::BufferOverflows() {
  std::lock_guard lock(mutex_);
  return overflows_;
}

void Uart::ReceiveLocked(uint8_t byte) {
  if (keepLog_) receivedLog_.push_back(static_cast<char>(byte));
  if (ReceiveInterruptOn()) {
    if (!buffer_.Push(byte)) ++overflows_;
  } else {
    if (dataReady_) overrun_ = true;
    rbr_ = byte;
    dataReady_ = true;
  }
}

void Uart::ReceiveByte(uint8_t byte) {
  {
    std::lock_guard lock(mutex_);
    ReceiveLocked(byte);
  }
  if (wake_) wake_();
}

void Uart::ReceiveBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (const char byte : bytes) ReceiveLocked(static_cast<uint8_t>(byte));
  }
  if (wake_) wake_();
}

void Uart::SetModemStatus(const ModemStatusLines& lines) {
  bool changed;
  {
    std::lock_guard lock(mutex_);
    const uint8_t now = LinesToMsr(lines);
    const uint8_t flipped = static_cast<uint8_t>(now ^ msrLines_);
    if ((flipped & kMsrCts) != 0) msrDeltas_ |= kMsrDeltaCts;
    if ((flipped & kMsrDsr) != 0) msrDeltas_ |= kMsrDeltaDsr;
    if ((flipped & kMsrDcd) != 0) {
      msrDeltas_ |= kMsrDeltaDcd;
      ++carrierChanges_;
    }
    if ((msrLines_ & kMsrRi) != 0 && (now & kMsrRi) == 0) msrDeltas_ |= kMsrTrailingRi;
    changed = flipped != 0;
    msrLines_ = now;
  }
  if (changed && wake_) wake_();
}

}  // namespace pc

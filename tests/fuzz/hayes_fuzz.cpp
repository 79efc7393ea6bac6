// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target for the modem's state machine. The input is a little program:
// its first byte picks the mode, then every byte below 80h is typed by the
// program and every other byte is an event (time passing, a line event, DTR,
// bytes from the far end). Beside the core runs a model of the line built
// only from the core's actions and the events; any disagreement traps:
//   - a Send or an Answer while no call may carry it, a Dial while one is up;
//   - the on-line states without a call, or a call in another state;
//   - DCD without a call (checked in the mode that never types '&C', since
//     &C0 holds DCD on by design), RI outside the ringing state;
//   - a deadline in the past after Tick, or time that stands still at one.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/serial/hayes_core.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

struct Model {
  bool callUp = false;    // a connected call the modem may send on
  bool ringing = false;   // a caller whose connection the modem holds
  bool dialling = false;  // a Dial action not yet answered by an event
};

class Harness {
 public:
  explicit Harness(bool strictCarrier)
      : modem_(pc::Phonebook::Parse("555-1212 bbs.example:2323\n")), strict_(strictCarrier) {}

  void Run(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      uint8_t op = data[i];
      uint8_t arg = i + 1 < size ? data[i + 1] : 0;
      if (op < 0x80) {
        Type(op);
      } else if (Event(op & 0x0F, arg)) {
        ++i;
      }
      CheckAll();
    }
  }

 private:
  void Type(uint8_t byte) {
    if (strict_ && (byte == 'C' || byte == 'c')) byte = 'K';
    modem_.FromProgram(byte, nowMs_);
    Drain();
  }

  // Returns whether the event used `arg`.
  bool Event(int kind, uint8_t arg) {
    switch (kind) {
      case 0:
        nowMs_ += arg;
        return Advanced(true);
      case 1:
        nowMs_ += 20.0 * arg;
        return Advanced(true);
      case 2:
        nowMs_ += 1000.0 * arg;
        return Advanced(true);
      case 3: {
        std::optional<double> deadline = modem_.NextDeadline();
        if (deadline && *deadline > nowMs_) nowMs_ = *deadline;
        return Advanced(false);
      }
      case 4: {
        bool kept = modem_.CallConnected(nowMs_);
        Drain();  // a time-out reached on the way may have ended the dial
        Check(kept == model_.dialling);
        if (kept) model_ = {.callUp = true, .ringing = false, .dialling = false};
        return false;
      }
      case 5:
        return LineEnded([&] { modem_.CallRefused(nowMs_); }, model_.dialling);
      case 6:
        return LineEnded([&] { modem_.NameUnknown(nowMs_); }, model_.dialling);
      case 7:
        return LineEnded([&] { modem_.CallClosed(nowMs_); }, true);
      case 8: {
        Advanced(false);  // so that a call ended by time is free again
        bool free = !model_.callUp && !model_.ringing && !model_.dialling;
        bool accepted = modem_.IncomingCall(nowMs_);
        Check(accepted == (free && dtr_));
        if (accepted) model_.ringing = true;
        Drain();
        return false;
      }
      case 9:
        dtr_ = !dtr_;
        modem_.SetDtr(dtr_, nowMs_);
        Drain();
        return false;
      case 10:
        modem_.FromLine(std::string(arg % 8, 'x'));
        return true;
      case 11:
        modem_.SetSpeed(100 * arg);
        return true;
      case 13:
        Type(arg);
        return true;
      default:
        return Advanced(false);
    }
  }

  // An event that ends the current call, if `current` says it is one.
  template <typename Call>
  bool LineEnded(Call call, bool current) {
    call();
    Drain();
    if (current) model_ = {};
    return false;
  }

  bool Advanced(bool usedArg) {
    modem_.Tick(nowMs_);
    Drain();
    std::optional<double> deadline = modem_.NextDeadline();
    Check(!deadline || (std::isfinite(*deadline) && *deadline > nowMs_));
    return usedArg;
  }

  void Drain() {
    std::string text = modem_.TakeForProgram();
    static_cast<void>(text);
    for (const pc::LineAction& action : modem_.TakeActions()) {
      switch (action.kind) {
        case pc::LineActionKind::kDial:
          Check(!model_.callUp && !model_.ringing && !model_.dialling);
          Check(!action.target.host.empty() && action.target.port != 0);
          model_.dialling = true;
          break;
        case pc::LineActionKind::kAnswer:
          Check(model_.ringing);
          model_ = {.callUp = true, .ringing = false, .dialling = false};
          break;
        case pc::LineActionKind::kHangUp:
          Check(model_.callUp || model_.ringing || model_.dialling);
          model_ = {};
          break;
        case pc::LineActionKind::kSend:
          Check(model_.callUp && modem_.state() == pc::ModemState::kOnLine);
          Check(!action.bytes.empty());
          break;
      }
    }
  }

  void CheckAll() {
    using pc::ModemState;
    ModemState state = modem_.state();
    bool connectedState = state == ModemState::kOnLine || state == ModemState::kOnLineCommand;
    Check(connectedState == model_.callUp);
    Check((state == ModemState::kRinging) == model_.ringing);
    Check((state == ModemState::kDialling) == model_.dialling);
    pc::ModemStatusLines lines = modem_.lines();
    Check(lines.cts && lines.dsr);
    Check(!lines.ri || state == ModemState::kRinging);
    if (strict_) Check(lines.dcd == model_.callUp);
  }

  pc::HayesCore modem_;
  bool strict_;
  Model model_;
  double nowMs_ = 0;
  bool dtr_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Harness harness(data[0] % 2 == 0);
  harness.Run(data + 1, size - 1);
  return 0;
}

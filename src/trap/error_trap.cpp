// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The error trap: the one handler of failures in guarded steps.

#include "trap/error_trap.h"

#include <string>

#include "pc/pc.h"

int VideoMode = 12;
bool ModeTrialActive = false;
bool SecondPageMissing = false;
bool FileOpenFailed = false;
std::string LineEnd;

namespace {

constexpr int kStopStatus = 1;
constexpr char kNoGraphicsMessage[] =
    "You do not have the required graphics capability.  If you have a hercules card, use MSHERC "
    "from DOS and use the /HALF option if you are using a colour monitor.";

}  // namespace

void Beep() {
  pc::Sound(440, 0.5);
}

TrapAction ErrorTrap(int errorNumber) {
  if (errorNumber == pc::kIllegalFunctionCall && ModeTrialActive) {
    // Down to the Hercules mode; below it there is nothing left to try.
    do {
      --VideoMode;
      if (VideoMode == 0) {
        pc::Print(kNoGraphicsMessage);
        pc::Stop(kStopStatus, kNoGraphicsMessage);
      }
    } while (VideoMode != 3);
    return TrapAction::Retry;
  }
  if (errorNumber == pc::kIllegalFunctionCall) {
    SecondPageMissing = true;
    return TrapAction::Continue;
  }
  if (errorNumber == pc::kFileNotFound || errorNumber == pc::kFileAlreadyOpen) {
    FileOpenFailed = true;
    return TrapAction::Continue;
  }
  Beep();
  const std::string message = "Unknown Error.  Error Number : " + std::to_string(errorNumber) + " ";
  pc::Print(message);
  pc::Stop(kStopStatus, message);
}

void GuardedStep(const std::function<void()>& operation) {
  for (;;) {
    try {
      operation();
      return;
    } catch (const pc::PlatformError& error) {
      if (ErrorTrap(error.number()) == TrapAction::Continue) return;
    }
  }
}

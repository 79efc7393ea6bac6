// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The two ways a run ends other than by returning from the program entry.

#include <string>

namespace pc {

// The program stops at once (no usable display, a fatal error, Ctrl-Break on a
// DOS handler): `status` is the exit status, `message` what is written to
// standard error. Thrown by the game or the machine, caught by the host binary.
struct ProgramStop {
  int status;
  std::string message;
};

// The machine was switched off (window closed, script exhausted). Thrown out of
// any wait; the program does not run on.
struct PowerOff {};

}  // namespace pc

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's one error trap and the values start-up shares with every
// module: the video mode, the trap's flags, the line end and the beep.
// Armed only around a guarded step; every layer of the game may use it.

#include <functional>
#include <string>

extern int VideoMode;  // 12 or 3 once start-up has chosen
extern bool ModeTrialActive;
extern bool SecondPageMissing;
extern bool FileOpenFailed;
extern std::string LineEnd;  // carriage return, line feed; set by start-up

// What the error trap decides for a platform error number.
enum class TrapAction { Retry, Continue, Stop };
// The single handler for failures inside a guarded step: sets the flags,
// and for a fatal failure sounds the beep, writes the message and stops.
TrapAction ErrorTrap(int errorNumber);
// Runs `operation` as a guarded step: the trap is armed only around it.
void GuardedStep(const std::function<void()>& operation);

// The program's error sound: 440 Hz for half a clock tick.
void Beep();

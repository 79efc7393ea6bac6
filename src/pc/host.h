// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one interface between the virtual PC and the world outside it.

#include <optional>

namespace pc {

class Machine;

// A host gives the machine time, waiting, and sound; it delivers input by
// calling the machine's notification functions (Machine::PressKey and the
// like) from inside Wait, on the machine's own thread. It reads the frame to
// present from Machine::video().
class Host {
 public:
  virtual ~Host() = default;

  // Milliseconds since the machine was switched on.
  virtual double NowMs() = 0;

  // Blocks until at least one input event has been delivered to the machine or
  // the time reaches deadlineMs (no deadline: only an event ends the wait).
  // Presents the frame first when it changed. Throws PowerOff when the machine
  // is switched off.
  virtual void Wait(std::optional<double> deadlineMs) = 0;

  // The program waits for input (it has no deadline of its own); the
  // machine's devices next need the time at `devicesDeadlineMs`. A host whose
  // input is a script may act on that difference; the others just wait.
  virtual void WaitForInput(std::optional<double> devicesDeadlineMs) { Wait(devicesDeadlineMs); }

  // A square-wave note of toneHz from startMs (machine time, now or later) for
  // lengthMs. Notes never overlap: the machine schedules them one after another.
  virtual void Note(double startMs, int toneHz, double lengthMs) = 0;

  // Wakes a Wait in progress from another thread (a serial byte arrived).
  virtual void Wake() = 0;
};

}  // namespace pc

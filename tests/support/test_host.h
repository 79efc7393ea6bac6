// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The host every unit test runs the machine on. Machine time jumps to a
// wait's deadline; the notes played are logged; input is a queue of actions
// taken one per wait for input. A timed wait (a tone, a pause, a tick) takes
// no action, so that an action sees the screen as it stands when the program
// asks for input. A wait for input with the queue empty switches the machine
// off.

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/program_stop.h"
#include "pc/settings.h"

namespace testing_support {

struct LoggedNote {
  double startMs;
  int toneHz;
  double lengthMs;
};

class TestHost : public pc::Host {
 public:
  // Presses keys, moves the mouse or presses buttons through the machine's
  // notification functions; it may look at the screen first.
  using Input = std::function<void(pc::Machine&)>;

  void Then(Input input) { inputs_.push_back(std::move(input)); }
  // The machine the queued inputs act on.
  void SetMachine(pc::Machine* machine) { machine_ = machine; }
  const std::vector<LoggedNote>& notes() const { return notes_; }
  int wakes() const { return wakes_; }

  // Runs at every timed wait, before the time moves on (a device that sends
  // more while the program waits for it).
  void WhileWaiting(std::function<void()> action) { whileWaiting_ = std::move(action); }
  // Drops the queued inputs, the notes logged and the action at waits (one
  // machine used for one case after another).
  void Forget() {
    inputs_.clear();
    notes_.clear();
    notes_.shrink_to_fit();
    whileWaiting_ = nullptr;
  }

  // Asked at every port access, so it skips the sanitizer's check of its own
  // type: that check's cache missed at nearly every call, 7 % of the receive
  // dispatch fuzz target's time.
  __attribute__((no_sanitize("vptr"))) double NowMs() override { return nowMs_; }
  // Time that passes while an input is taken (a far side that stalls).
  void AdvanceMs(double ms) { nowMs_ += ms; }
  void Wait(std::optional<double> deadlineMs) override {
    if (deadlineMs) {
      if (whileWaiting_) whileWaiting_();
      nowMs_ = std::max(nowMs_, *deadlineMs);
      return;
    }
    if (inputs_.empty()) throw pc::PowerOff{};
    Input input = std::move(inputs_.front());
    inputs_.pop_front();
    input(*machine_);
  }
  void Note(double startMs, int toneHz, double lengthMs) override {
    notes_.push_back({startMs, toneHz, lengthMs});
  }
  // Called from the serial threads.
  void Wake() override { ++wakes_; }

 private:
  pc::Machine* machine_ = nullptr;
  std::deque<Input> inputs_;
  std::function<void()> whileWaiting_;
  std::vector<LoggedNote> notes_;
  double nowMs_ = 0;
  std::atomic<int> wakes_ = 0;
};

// A machine on a TestHost, installed as the current machine for its lifetime.
struct InstalledMachine {
  explicit InstalledMachine(
      pc::MachineSettings settings = {},
      const std::filesystem::path& dataFolder = std::filesystem::temp_directory_path(),
      const std::filesystem::path& programFolder = std::filesystem::temp_directory_path())
      : machine(host, settings, dataFolder, programFolder) {
    host.SetMachine(&machine);
    pc::InstallMachine(&machine);
  }
  ~InstalledMachine() { pc::InstallMachine(nullptr); }
  InstalledMachine(const InstalledMachine&) = delete;
  InstalledMachine& operator=(const InstalledMachine&) = delete;

  TestHost host;
  pc::Machine machine;
};

}  // namespace testing_support

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A virtual PC for tools that run game code without a player: no window, no
// sound, a clock that jumps to any deadline. The game's text writes (the
// "Check!" notice) land on its screen, which nobody sees.

#include <algorithm>
#include <filesystem>
#include <optional>

#include "pc/machine.h"
#include "pc/pc.h"

namespace game_tools {

class SilentHost : public pc::Host {
 public:
  double NowMs() override { return nowMs_; }
  // Nothing ever arrives: a wait with a deadline lets the time pass, one
  // without a deadline would never end and switches the machine off.
  void Wait(std::optional<double> deadlineMs) override {
    if (!deadlineMs) {
      throw pc::PowerOff{};
    }
    nowMs_ = std::max(nowMs_, *deadlineMs);
  }
  void Note(double, int, double) override {}
  void Wake() override {}

 private:
  double nowMs_ = 0;
};

// Installs itself as the current machine, in mode 12, for its lifetime.
class QuietMachine {
 public:
  QuietMachine()
      : machine_(host_, pc::MachineSettings{}, std::filesystem::current_path(),
                 std::filesystem::current_path()) {
    pc::InstallMachine(&machine_);
    pc::Screen(12);
  }
  ~QuietMachine() { pc::InstallMachine(nullptr); }
  QuietMachine(const QuietMachine&) = delete;
  QuietMachine& operator=(const QuietMachine&) = delete;

 private:
  SilentHost host_;
  pc::Machine machine_;
};

}  // namespace game_tools

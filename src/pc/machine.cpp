// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/machine.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "pc/clock.h"
#include "pc/program_stop.h"
#include "pc/serial/serial_ports.h"

namespace pc {

Machine::Machine(Host& host, const MachineSettings& settings, std::filesystem::path currentFolder,
                 std::filesystem::path programFolder)
    : host_(host),
      settings_(settings),
      lowMemory_(),
      keyboard_(lowMemory_),
      video_(settings_.hasVga, settings_.hasHercules),
      text_(video_),
      files_(std::move(currentFolder), std::move(programFolder)),
      mouse_(settings_.hasMouse),
      serial_(std::make_unique<SerialPorts>(host, settings_)) {}

Machine::~Machine() = default;

void Machine::PressKey(uint8_t character, uint8_t scanCode) {
  keyboard_.Push(KeyWord{character, scanCode});
}

void Machine::PressCtrlBreak() {
  uint16_t offset = lowMemory_.PeekWord(kCtrlBreakVector);
  uint16_t segment = lowMemory_.PeekWord(kCtrlBreakVector + 2);
  if (segment == kBiosIretSegment && offset == kBiosIretOffset) return;
  // DOS's handler ends the running program, echoing ^C.
  throw ProgramStop{1, "^C"};
}

void Machine::MoveMouse(int x, int y) {
  mouse_.Moved(x, y);
}

void Machine::MouseButton(int button, bool down) {
  mouse_.Button(button, down);
}

void Machine::EmptyPoll(int source) {
  if (std::find(emptyPolls_.begin(), emptyPolls_.end(), source) != emptyPolls_.end()) {
    Idle();
    emptyPolls_.clear();
  }
  emptyPolls_.push_back(source);
}

void Machine::EmptyKeyPoll() {
  if (host_.NowMs() - hostSeenMs_ >= kBusyLookMs) HostWait(host_.NowMs(), false);
  EmptyPoll(kKeyboardPoll);
}

void Machine::HostWait(std::optional<double> deadlineMs, bool forInput) {
  if (forInput) {
    host_.WaitForInput(deadlineMs);
  } else {
    host_.Wait(deadlineMs);
  }
  hostSeenMs_ = host_.NowMs();
}

void Machine::PollAnswered(int source, int answer, bool loopPoll) {
  // A plain loop, not std::find_if: the algorithm's one shared copy may come
  // from code built with the fuzzers' coverage, which then traces each step.
  // The one found moves to the front, so that the few a loop polls in turn
  // (a byte sent: the modem status, the line status) are found first.
  std::pair<int, int>* last = nullptr;
  for (auto& entry : lastAnswers_) {
    if (entry.first == source) {
      std::swap(entry, lastAnswers_.front());
      last = &lastAnswers_.front();
      break;
    }
  }
  if (last == nullptr) {
    RememberFirstAnswer(source, answer);
  } else if (last->second != answer) {
    last->second = answer;
    Progress();
    return;
  }
  if (loopPoll) EmptyPoll(source);
}

// Apart from PollAnswered: the insertion takes its arguments' addresses,
// which would give every poll a guarded stack frame under AddressSanitizer.
void Machine::RememberFirstAnswer(int source, int answer) {
  lastAnswers_.emplace_back(source, answer);
}

std::optional<double> Machine::DevicesDeadlineMs() {
  return serial_->NextDeadlineMs();
}

namespace {

std::optional<double> Earliest(std::optional<double> a, std::optional<double> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

void Machine::Idle() {
  PumpDevices();
  if (clockRead_) {
    HostWait(Earliest(NextTickMs(host_.NowMs()), DevicesDeadlineMs()), false);
  } else {
    HostWait(DevicesDeadlineMs(), true);
  }
  clockRead_ = false;
  PumpDevices();
}

void Machine::WaitForEvent() {
  PumpDevices();
  HostWait(DevicesDeadlineMs(), true);
  PumpDevices();
}

void Machine::WaitUntil(double ms) {
  while (host_.NowMs() < ms) {
    HostWait(Earliest(ms, DevicesDeadlineMs()), false);
    PumpDevices();
  }
}

void Machine::PumpDevices() {
  // Asked at every port access: the host's clock only when a device wants it.
  if (serial_->AnyPumped()) serial_->Pump(host_.NowMs());
}

void Machine::Tone(int toneHz, double lengthMs) {
  double startMs = std::max(host_.NowMs(), soundBusyUntilMs_);
  host_.Note(startMs, toneHz, lengthMs);
  soundBusyUntilMs_ = startMs + lengthMs;
  WaitUntil(soundBusyUntilMs_);
}

void Machine::Tune(std::span<const std::pair<int, double>> notes) {
  double startMs = std::max(host_.NowMs(), soundBusyUntilMs_);
  for (const auto& [toneHz, lengthMs] : notes) {
    host_.Note(startMs, toneHz, lengthMs);
    startMs += lengthMs;
  }
  soundBusyUntilMs_ = startMs;
}

namespace {
Machine* installedMachine = nullptr;
}

Machine& CurrentMachine() {
  if (!installedMachine) throw std::logic_error("no machine is installed");
  return *installedMachine;
}

void InstallMachine(Machine* machine) {
  installedMachine = machine;
}

}  // namespace pc

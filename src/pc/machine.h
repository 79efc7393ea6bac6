// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The virtual PC: its devices wired together, the notification functions its
// host calls, and the idle wait that stands in for the program's busy polling.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "pc/dos_files.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/low_memory.h"
#include "pc/mouse_driver.h"
#include "pc/settings.h"
#include "pc/text_screen.h"
#include "pc/video.h"

namespace pc {

class SerialPorts;

class Machine {
 public:
  // `currentFolder` is DOS's current directory, `programFolder` the folder of
  // the executable.
  Machine(Host& host, const MachineSettings& settings, std::filesystem::path currentFolder,
          std::filesystem::path programFolder);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host() { return host_; }
  const MachineSettings& settings() const { return settings_; }
  Video& video() { return video_; }
  TextScreen& text() { return text_; }
  LowMemory& lowMemory() { return lowMemory_; }
  BiosKeyboard& keyboard() { return keyboard_; }
  DosFiles& files() { return files_; }
  MouseDriver& mouse() { return mouse_; }
  SerialPorts& serial() { return *serial_; }

  // --- Notifications from the host (called inside Host::Wait) ---
  // A key press with its character and PC scan code; lost when the buffer is full.
  void PressKey(uint8_t character, uint8_t scanCode);
  // Ctrl+Pause: calls vector 1Bh. At F000:FF53 nothing happens; at any other
  // address (DOS's handler) the program is stopped by throwing ProgramStop.
  void PressCtrlBreak();
  void MoveMouse(int x, int y);
  void MouseButton(int button, bool down);

  // --- Waiting ---
  // What a poll asked: the keyboard, a port (its number), or the receive
  // buffer of the UART at a base (kBufferPoll + base).
  static constexpr int kKeyboardPoll = -1;
  static constexpr int kBufferPoll = 0x10000;

  double NowMs() { return host_.NowMs(); }
  // A poll found nothing new. When the same poll already found nothing since
  // the last find or wait (the keyboard counts as polled at power-on), the
  // program is going round a loop that finds nothing: it waits on the host
  // for the next event or device deadline, or for the next clock tick when
  // it read the clock in the meantime.
  void EmptyPoll(int source);
  // A keyboard poll that found nothing. A program that something else keeps
  // busy (a flood of text from the link: its polls never find nothing twice)
  // still lets the host in every kBusyLookMs of host time, as a PC's keyboard
  // interrupt comes whatever the program does: the host delivers the input
  // it holds and shows a changed frame, without waiting.
  void EmptyKeyPoll();
  static constexpr double kBusyLookMs = 10;
  // A poll found something (a key, a click, a serial byte), or the program
  // acted (wrote a port).
  void Progress() { emptyPolls_.clear(); }
  // A poll whose answer stays the same while nothing happens: a changed
  // answer is progress; the same one is an empty poll when `loopPoll` (a
  // poll programs loop on, like the receive buffer's count). A port read
  // is not: straight-line code reads the same register twice.
  void PollAnswered(int source, int answer, bool loopPoll);
  // The last mouse status a poll returned (status polls compare with it).
  MouseRegisters& lastMouseStatus() { return lastMouseStatus_; }
  // The program read the clock.
  void ClockRead() { clockRead_ = true; }
  // Blocks until an event arrives (or a device needs the time).
  void WaitForEvent();
  // Lets machine time pass until `ms`, delivering events meanwhile.
  void WaitUntil(double ms);
  // Lets the serial devices bring in what came from outside and act on the time.
  void PumpDevices();

  // --- Sound ---
  // A foreground tone: starts after any note still playing and returns when
  // it has ended.
  void Tone(int toneHz, double lengthMs);
  // Background notes, played one after another after any note still playing.
  void Tune(std::span<const std::pair<int, double>> notes);

 private:
  Host& host_;
  MachineSettings settings_;
  LowMemory lowMemory_;
  BiosKeyboard keyboard_;
  Video video_;
  TextScreen text_;
  DosFiles files_;
  MouseDriver mouse_;
  std::unique_ptr<SerialPorts> serial_;
  void Idle();
  // Waits on the host (through the one place that notes when it last did).
  void HostWait(std::optional<double> deadlineMs, bool forInput);
  std::optional<double> DevicesDeadlineMs();
  [[gnu::noinline]] void RememberFirstAnswer(int source, int answer);

  // Flat and small (a handful of sources): every port access asks them, and a
  // tree would allocate a node per source again after each find.
  std::vector<int> emptyPolls_ = {kKeyboardPoll};  // polls that found nothing since the last find
  std::vector<std::pair<int, int>> lastAnswers_;   // source, its last answer
  MouseRegisters lastMouseStatus_{-1, -1, -1, -1};
  bool clockRead_ = false;
  double hostSeenMs_ = 0;  // host time when a wait on the host last ended
  double soundBusyUntilMs_ = 0;
};

// The machine the game runs on: installed by the host binary (or a test)
// before the program entry is called.
Machine& CurrentMachine();
void InstallMachine(Machine* machine);

}  // namespace pc

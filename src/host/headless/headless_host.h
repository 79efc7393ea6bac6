// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The headless host: a virtual clock, input from a parsed script, and the
// screen, text and sounds captured where the script asks.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/headless/live_script.h"
#include "host/headless/script.h"
#include "pc/host.h"

namespace headless {

struct LoggedNote {
  double startMs;
  int toneHz;
  double lengthMs;
};

// The screen as the script's screenshot line saw it: RGB, row by row.
struct Picture {
  std::string file;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// The text shadow as a text line saw it: one UTF-8 line per text row.
struct TextDump {
  std::string file;
  std::vector<std::string> rows;
};

class HeadlessHost : public pc::Host {
 public:
  // Output files are written relative to `outputFolder`; "text -" goes to `out`.
  HeadlessHost(std::vector<Step> steps, std::filesystem::path outputFolder, std::ostream& out);

  // The machine the script's input goes to; set before the program runs. Its
  // serial ports start logging what passes (for the script's lines). The
  // script's leading `serial COMn attach` lines, and `carrier` lines for the
  // devices they attach, act here, on the machine as it is switched on: the
  // program can start on a live line.
  void Attach(pc::Machine& machine);

  double NowMs() override { return static_cast<double>(nowUs_) / 1000.0; }
  // The clock moves on to the deadline: at once, or in real time while the
  // machine talks to the outside or an await runs (see RealTime).
  void Wait(std::optional<double> deadlineMs) override;
  // The program waits for input: the script runs on to its next input step,
  // which is delivered; a script wait ends early at the devices' deadline;
  // at the end of the script the machine is switched off (PowerOff). While
  // an await runs, the program runs on in real time until it is met.
  void WaitForInput(std::optional<double> devicesDeadlineMs) override;
  void Note(double startMs, int toneHz, double lengthMs) override;
  void Wake() override;

  // Takes further steps from `feed` as its lines arrive, once the parsed
  // ones are done; the run then goes in real time and ends when the feed does.
  void Follow(StepFeed& feed);
  // Whether screenshots are also kept in memory for pictures() (for tests);
  // the binary only writes them.
  void KeepPictures(bool keep) { keepPictures_ = keep; }
  // True once the script has run out and the machine was switched off.
  bool poweredOff() const { return poweredOff_; }
  const std::vector<Picture>& pictures() const { return pictures_; }
  const std::vector<TextDump>& texts() const { return texts_; }
  const std::vector<LoggedNote>& notes() const { return notes_; }

 private:
  struct PendingAwait {
    int lineNumber = 0;
    SerialCommand command;
    std::chrono::steady_clock::time_point limit;
    std::size_t carrierChangesAtStart = 0;
    std::size_t searchFrom = 0;  // in the received log: where the text can still begin
  };

  void RunScriptToNextInput(std::optional<double> devicesDeadlineMs);
  bool TakeFedSteps();
  bool RunWaitStep(const Step& step, std::optional<double> devicesDeadlineMs);
  // Time passes in real time while bytes may come from outside at any moment.
  bool RealTime() const;
  // Moves the clock on towards `untilUs`: at once, or in real time until then
  // or a wake-up. The microseconds that passed.
  int64_t PassTime(int64_t untilUs);
  bool TakeWoken();
  void StartAwait(const Step& step);
  bool AwaitMet();
  void FailAwaitAfterLimit();
  void TakeScreenshot(const Step& step);
  void DumpText(const Step& step);
  void WriteSoundLog(const Step& step);
  std::filesystem::path OutputPath(const Step& step) const;

  std::vector<Step> steps_;
  std::size_t nextStep_ = 0;
  StepFeed* feed_ = nullptr;
  bool feedEnded_ = false;
  std::filesystem::path outputFolder_;
  std::ostream& out_;
  pc::Machine* machine_ = nullptr;
  // The clock and the time still to pass are whole microseconds: a
  // remainder in floating point can be too small to move a clock of a
  // thousand milliseconds and more, and a wait would never end.
  int64_t nowUs_ = 0;
  int64_t busySinceInputUs_ = 0;
  std::optional<int64_t> waitLeftUs_;  // of a script wait cut short by a device deadline
  bool poweredOff_ = false;
  bool keepPictures_ = true;
  std::mutex wakeMutex_;
  std::condition_variable wakeSignal_;
  bool woken_ = false;  // guarded by wakeMutex_
  std::optional<PendingAwait> await_;
  std::array<std::size_t, 4> matchedUpTo_{};  // per port: received bytes already matched
  std::vector<Picture> pictures_;
  std::vector<TextDump> texts_;
  std::vector<LoggedNote> notes_;
};

// Writes `picture` as a PNG file; false when the file cannot be written.
bool WritePng(const std::filesystem::path& path, const Picture& picture);

}  // namespace headless

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/headless/headless_host.h"

#include <cmath>
#include <set>
#include <utility>

#include "host/headless/picture.h"
#include "host/headless/script.h"
#include "pc/code_page_437.h"
#include "pc/machine.h"
#include "pc/platform_error.h"
#include "pc/program_stop.h"
#include "pc/serial/serial_ports.h"
#include "pc/text_screen.h"

namespace headless {

namespace {

// A program that only ever waits with a deadline (a loop that reads the
// clock forever) is given the next line of the script after this much
// machine time, as a person would not wait for it either.
constexpr int64_t kPatienceUs = 60'000'000;
// How long a followed feed is left without a look while nothing happens.
constexpr int64_t kFeedLookUs = 1'000'000;
// How long an await waits in real time for what it names.
constexpr auto kAwaitLimit = std::chrono::seconds(10);

// An output file that cannot be written ends the run like any failing
// platform operation.
[[noreturn]] void ThrowWriteFailure(const Step& step) {
  throw pc::PlatformError(
      pc::kPathFileAccessError,
      "script line " + std::to_string(step.lineNumber) + ": cannot write " + step.file);
}

// A line that sets up a device the script itself attached before the start.
bool IsPowerOnLine(const Step& step, const std::set<int>& attached) {
  if (step.kind != StepKind::Serial) return false;
  if (step.serial.action == SerialAction::Attach) return true;
  return step.serial.action == SerialAction::Carrier && attached.contains(step.serial.com);
}

// The first whole microsecond at which the clock has reached `ms`, so that a
// wait until a deadline always ends there. Deadlines past some 30 years are
// taken as that far off.
int64_t MicrosecondsReaching(double ms) {
  constexpr double kLatestMs = 1e12;
  if (!(ms < kLatestMs)) return static_cast<int64_t>(kLatestMs) * 1000;
  auto us = static_cast<int64_t>(std::ceil(ms * 1000.0));
  while (static_cast<double>(us) / 1000.0 < ms) ++us;
  return us;
}

// What arrived after `from`, quoted with escapes; of more than a few lines'
// worth only the count and the last bytes.
std::string ArrivedAfter(std::string_view received, std::size_t from) {
  constexpr std::size_t kShownBytes = 1024;
  const std::string_view after = received.substr(std::min(received.size(), from));
  if (after.size() <= kShownBytes) return "\"" + EscapedForScript(after) + "\"";
  return std::to_string(after.size()) + " bytes, ending \"" +
         EscapedForScript(after.substr(after.size() - kShownBytes)) + "\"";
}

}  // namespace

HeadlessHost::HeadlessHost(std::vector<Step> steps, std::filesystem::path outputFolder,
                           std::ostream& out)
    : steps_(std::move(steps)), outputFolder_(std::move(outputFolder)), out_(out) {}

void HeadlessHost::Attach(pc::Machine& machine) {
  machine_ = &machine;
  for (int com = 1; com <= pc::kComPortCount; ++com) machine.serial().uart(com).KeepLog();
  std::set<int> attached;
  while (nextStep_ < steps_.size() && IsPowerOnLine(steps_[nextStep_], attached)) {
    const Step& step = steps_[nextStep_++];
    if (step.serial.action == SerialAction::Attach) attached.insert(step.serial.com);
    RunSerialCommand(step.lineNumber, step.serial, machine, outputFolder_, out_);
  }
}

void HeadlessHost::Follow(StepFeed& feed) {
  feed_ = &feed;
  feed.OnArrival([this] { Wake(); });
}

void HeadlessHost::Wake() {
  {
    std::lock_guard lock(wakeMutex_);
    woken_ = true;
  }
  wakeSignal_.notify_all();
}

bool HeadlessHost::TakeWoken() {
  std::lock_guard lock(wakeMutex_);
  return std::exchange(woken_, false);
}

bool HeadlessHost::RealTime() const {
  return await_.has_value() || feed_ != nullptr ||
         (machine_ != nullptr && machine_->serial().TalksToOutside());
}

int64_t HeadlessHost::PassTime(int64_t untilUs) {
  if (untilUs <= nowUs_) return 0;
  const int64_t startUs = nowUs_;
  if (!RealTime()) {
    nowUs_ = untilUs;
    return untilUs - startUs;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::microseconds(untilUs - startUs);
  bool woken;
  {
    std::unique_lock lock(wakeMutex_);
    woken = wakeSignal_.wait_until(lock, end, [this] { return woken_; });
  }
  const auto passed = std::chrono::steady_clock::now() - start;
  const int64_t passedUs = std::chrono::duration_cast<std::chrono::microseconds>(passed).count();
  nowUs_ = woken ? std::min(untilUs, startUs + passedUs) : untilUs;
  return nowUs_ - startUs;
}

void HeadlessHost::Wait(std::optional<double> deadlineMs) {
  if (TakeWoken()) return;
  if (deadlineMs) {
    busySinceInputUs_ += PassTime(MicrosecondsReaching(*deadlineMs));
    if (await_) {
      if (AwaitMet()) await_.reset();
      FailAwaitAfterLimit();
      return;
    }
    if (busySinceInputUs_ < kPatienceUs) return;
  }
  WaitForInput(std::nullopt);
}

void HeadlessHost::WaitForInput(std::optional<double> devicesDeadlineMs) {
  if (TakeWoken()) return;
  if (await_) {
    if (AwaitMet()) {
      // The program runs on until it waits for input, as after every line.
      await_.reset();
      return;
    }
    FailAwaitAfterLimit();
    const auto left = await_->limit - std::chrono::steady_clock::now();
    const int64_t leftUs = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    int64_t untilUs = nowUs_ + std::max<int64_t>(0, leftUs);
    if (devicesDeadlineMs) untilUs = std::min(untilUs, MicrosecondsReaching(*devicesDeadlineMs));
    PassTime(untilUs);
    return;
  }
  busySinceInputUs_ = 0;
  RunScriptToNextInput(devicesDeadlineMs);
}

void HeadlessHost::StartAwait(const Step& step) {
  machine_->PumpDevices();
  await_ = PendingAwait{
      step.lineNumber, step.serial, std::chrono::steady_clock::now() + kAwaitLimit,
      machine_->serial().uart(step.serial.com).CarrierChanges(), matchedUpTo_[step.serial.com - 1]};
}

bool HeadlessHost::AwaitMet() {
  machine_->PumpDevices();
  const SerialCommand& command = await_->command;
  pc::Uart& uart = machine_->serial().uart(command.com);
  if (command.action == SerialAction::AwaitCarrier) {
    // A change since the start reached the state awaited, if only for a moment.
    return uart.lines().dcd == command.carrierOn ||
           uart.CarrierChanges() != await_->carrierChangesAtStart;
  }
  // Each check reads only what came since the last one (and the few bytes
  // before it that could start the text).
  const std::string_view text = command.bytes;
  std::optional<std::size_t> found;
  uart.ReadReceivedLog([&](std::string_view received) {
    const std::size_t at = received.find(text, await_->searchFrom);
    if (at != std::string_view::npos) {
      found = at;
    } else if (received.size() >= text.size()) {
      await_->searchFrom = std::max(await_->searchFrom, received.size() - text.size() + 1);
    }
  });
  if (!found) return false;
  matchedUpTo_[command.com - 1] = *found + text.size();
  return true;
}

void HeadlessHost::FailAwaitAfterLimit() {
  if (!await_ || std::chrono::steady_clock::now() < await_->limit) return;
  const SerialCommand& command = await_->command;
  const std::string port = "COM" + std::to_string(command.com);
  if (command.action == SerialAction::AwaitCarrier) {
    throw ScriptError(await_->lineNumber, "the carrier of " + port + " did not go " +
                                              (command.carrierOn ? "on" : "off") + " within 10 s");
  }
  std::string arrived;
  machine_->serial().uart(command.com).ReadReceivedLog([&](std::string_view received) {
    arrived = ArrivedAfter(received, matchedUpTo_[command.com - 1]);
  });
  throw ScriptError(await_->lineNumber,
                    "\"" + EscapedForScript(command.bytes) + "\" did not arrive from " + port +
                        " within 10 s; what arrived after the last match: " + arrived);
}

void HeadlessHost::Note(double startMs, int toneHz, double lengthMs) {
  notes_.push_back(LoggedNote{startMs, toneHz, lengthMs});
}

// A script wait lets time pass, in steps that end at the devices' deadlines
// so that they act at their own time; true when it is over.
bool HeadlessHost::RunWaitStep(const Step& step, std::optional<double> devicesDeadlineMs) {
  const int64_t leftUs = waitLeftUs_.value_or(int64_t{step.ms} * 1000);
  int64_t untilUs = nowUs_ + leftUs;
  // A deadline already due was acted on when the machine last pumped.
  if (devicesDeadlineMs) {
    const int64_t deadlineUs = MicrosecondsReaching(*devicesDeadlineMs);
    if (deadlineUs > nowUs_ && deadlineUs < untilUs) untilUs = deadlineUs;
  }
  const int64_t passedUs = PassTime(untilUs);
  if (passedUs >= leftUs) {
    waitLeftUs_.reset();
    return true;
  }
  waitLeftUs_ = leftUs - passedUs;
  return false;
}

// True when the feed has brought steps to run.
bool HeadlessHost::TakeFedSteps() {
  if (feed_ == nullptr || feedEnded_) return false;
  const std::size_t before = steps_.size();
  feedEnded_ = !feed_->Take(steps_);
  return steps_.size() > before;
}

void HeadlessHost::RunScriptToNextInput(std::optional<double> devicesDeadlineMs) {
  while (nextStep_ < steps_.size() || TakeFedSteps()) {
    const Step& step = steps_[nextStep_++];
    switch (step.kind) {
      case StepKind::Key:
        machine_->PressKey(step.key.character, step.key.scanCode);
        return;
      case StepKind::CtrlBreak:
        machine_->PressCtrlBreak();
        return;
      case StepKind::MoveMouse:
        machine_->MoveMouse(step.x, step.y);
        return;
      case StepKind::Button:
        machine_->MouseButton(step.button, step.down);
        if (step.alsoButton >= 0) machine_->MouseButton(step.alsoButton, step.down);
        return;
      case StepKind::Wait:
        if (!RunWaitStep(step, devicesDeadlineMs)) {
          --nextStep_;  // the rest of it comes when the machine has acted
          return;
        }
        break;
      case StepKind::Idle:
        break;
      case StepKind::Screenshot:
        TakeScreenshot(step);
        break;
      case StepKind::Text:
        DumpText(step);
        break;
      case StepKind::Sounds:
        WriteSoundLog(step);
        break;
      case StepKind::Serial:
        if (IsSerialAwait(step.serial)) {
          StartAwait(step);
          return;
        }
        RunSerialCommand(step.lineNumber, step.serial, *machine_, outputFolder_, out_);
        if (IsSerialInput(step.serial)) return;
        break;
    }
  }
  if (feed_ != nullptr && !feedEnded_) {
    // Nothing to do until the next line, a byte or the devices' deadline.
    PassTime(devicesDeadlineMs ? MicrosecondsReaching(*devicesDeadlineMs) : nowUs_ + kFeedLookUs);
    return;
  }
  poweredOff_ = true;
  throw pc::PowerOff{};
}

std::filesystem::path HeadlessHost::OutputPath(const Step& step) const {
  return outputFolder_ / step.file;
}

void HeadlessHost::TakeScreenshot(const Step& step) {
  Picture picture = CapturePicture(*machine_);
  picture.file = step.file;
  if (!WritePng(OutputPath(step), picture)) ThrowWriteFailure(step);
  if (keepPictures_) pictures_.push_back(std::move(picture));
}

void HeadlessHost::DumpText(const Step& step) {
  TextDump dump{step.file, {}};
  pc::TextScreen& text = machine_->text();
  std::string all;
  for (int row = 1; row <= text.rows(); ++row) {
    dump.rows.push_back(pc::Cp437ToUtf8(text.RowText(row)));
    all += dump.rows.back() + "\n";
  }
  WriteScriptOutput(step.lineNumber, step.file, all, outputFolder_, out_);
  texts_.push_back(std::move(dump));
}

void HeadlessHost::WriteSoundLog(const Step& step) {
  std::string all;
  for (const LoggedNote& note : notes_) {
    all += std::to_string(std::llround(note.startMs)) + ' ' + std::to_string(note.toneHz) + ' ' +
           std::to_string(std::llround(note.lengthMs)) + '\n';
  }
  WriteScriptOutput(step.lineNumber, step.file, all, outputFolder_, out_);
}

}  // namespace headless

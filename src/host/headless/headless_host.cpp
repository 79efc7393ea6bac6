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
constexpr double kPatienceMs = 60000;
// How long a followed feed is left without a look while nothing happens.
constexpr double kFeedLookMs = 1000;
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

double HeadlessHost::PassTime(double untilMs) {
  if (untilMs <= nowMs_) return 0;
  const double startMs = nowMs_;
  if (!RealTime()) {
    nowMs_ = untilMs;
    return untilMs - startMs;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto end =
      start + std::chrono::microseconds(static_cast<int64_t>((untilMs - nowMs_) * 1000));
  bool woken;
  {
    std::unique_lock lock(wakeMutex_);
    woken = wakeSignal_.wait_until(lock, end, [this] { return woken_; });
  }
  const double passedMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  nowMs_ = woken ? std::min(untilMs, nowMs_ + passedMs) : untilMs;
  return nowMs_ - startMs;
}

void HeadlessHost::Wait(std::optional<double> deadlineMs) {
  if (TakeWoken()) return;
  if (deadlineMs) {
    busySinceInputMs_ += PassTime(*deadlineMs);
    if (await_) {
      if (AwaitMet()) await_.reset();
      FailAwaitAfterLimit();
      return;
    }
    if (busySinceInputMs_ < kPatienceMs) return;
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
    const auto leftMs =
        std::chrono::duration<double, std::milli>(await_->limit - std::chrono::steady_clock::now());
    PassTime(std::min(devicesDeadlineMs.value_or(nowMs_ + leftMs.count()),
                      nowMs_ + std::max(0.0, leftMs.count())));
    return;
  }
  busySinceInputMs_ = 0;
  RunScriptToNextInput(devicesDeadlineMs);
}

void HeadlessHost::StartAwait(const Step& step) {
  machine_->PumpDevices();
  await_ =
      PendingAwait{step.lineNumber, step.serial, std::chrono::steady_clock::now() + kAwaitLimit,
                   machine_->serial().uart(step.serial.com).CarrierChanges()};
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
  std::size_t& from = matchedUpTo_[command.com - 1];
  const std::string received = uart.ReceivedLog();
  const std::size_t found = received.find(command.bytes, from);
  if (found == std::string::npos) return false;
  from = found + command.bytes.size();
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
  const std::string received = machine_->serial().uart(command.com).ReceivedLog();
  throw ScriptError(await_->lineNumber, "\"" + EscapedForScript(command.bytes) +
                                            "\" did not arrive from " + port +
                                            " within 10 s; what arrived after the last match: \"" +
                                            EscapedForScript(received.substr(std::min(
                                                received.size(), matchedUpTo_[command.com - 1]))) +
                                            "\"");
}

void HeadlessHost::Note(double startMs, int toneHz, double lengthMs) {
  notes_.push_back(LoggedNote{startMs, toneHz, lengthMs});
}

// A script wait lets time pass, in steps that end at the devices' deadlines
// so that they act at their own time; true when it is over.
bool HeadlessHost::RunWaitStep(const Step& step, std::optional<double> devicesDeadlineMs) {
  const double leftMs = waitLeftMs_.value_or(step.ms);
  double untilMs = nowMs_ + leftMs;
  // A deadline already due was acted on when the machine last pumped.
  if (devicesDeadlineMs && *devicesDeadlineMs > nowMs_ && *devicesDeadlineMs < untilMs) {
    untilMs = *devicesDeadlineMs;
  }
  const double passedMs = PassTime(untilMs);
  if (passedMs >= leftMs) {
    waitLeftMs_.reset();
    return true;
  }
  waitLeftMs_ = leftMs - passedMs;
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
    PassTime(devicesDeadlineMs.value_or(nowMs_ + kFeedLookMs));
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

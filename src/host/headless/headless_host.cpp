#include "host/headless/headless_host.h"

#include <cmath>
#include <fstream>
#include <set>

#include "host/headless/picture.h"
#include "pc/code_page_437.h"
#include "pc/machine.h"
#include "pc/platform_error.h"
#include "pc/program_stop.h"
#include "pc/text_screen.h"

namespace headless {

namespace {

// A program that only ever waits with a deadline (a loop that reads the
// clock forever) is given the next line of the script after this much
// machine time, as a person would not wait for it either.
constexpr double kPatienceMs = 60000;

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
  std::set<int> attached;
  while (nextStep_ < steps_.size() && IsPowerOnLine(steps_[nextStep_], attached)) {
    const Step& step = steps_[nextStep_++];
    if (step.serial.action == SerialAction::Attach) attached.insert(step.serial.com);
    RunSerialCommand(step.lineNumber, step.serial, machine, outputFolder_, out_);
  }
}

void HeadlessHost::Wait(std::optional<double> deadlineMs) {
  if (woken_.exchange(false)) return;
  if (deadlineMs) {
    if (*deadlineMs > nowMs_) {
      busySinceInputMs_ += *deadlineMs - nowMs_;
      nowMs_ = *deadlineMs;
    }
    if (busySinceInputMs_ < kPatienceMs) return;
  }
  busySinceInputMs_ = 0;
  RunScriptToNextInput();
}

void HeadlessHost::Note(double startMs, int toneHz, double lengthMs) {
  notes_.push_back(LoggedNote{startMs, toneHz, lengthMs});
}

void HeadlessHost::RunScriptToNextInput() {
  while (nextStep_ < steps_.size()) {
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
        return;
      case StepKind::Wait:
        nowMs_ += step.ms;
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
        RunSerialCommand(step.lineNumber, step.serial, *machine_, outputFolder_, out_);
        if (IsSerialInput(step.serial)) return;
        break;
    }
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
  if (step.file == "-") {
    out_ << all << std::flush;
  } else {
    std::ofstream file(OutputPath(step), std::ios::binary);
    file << all;
    if (!file.flush()) ThrowWriteFailure(step);
  }
  texts_.push_back(std::move(dump));
}

void HeadlessHost::WriteSoundLog(const Step& step) {
  std::string all;
  for (const LoggedNote& note : notes_) {
    all += std::to_string(std::llround(note.startMs)) + ' ' + std::to_string(note.toneHz) + ' ' +
           std::to_string(std::llround(note.lengthMs)) + '\n';
  }
  if (step.file == "-") {
    out_ << all << std::flush;
    return;
  }
  std::ofstream file(OutputPath(step), std::ios::binary);
  file << all;
  if (!file.flush()) ThrowWriteFailure(step);
}

}  // namespace headless

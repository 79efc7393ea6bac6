// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/headless/headless_run.h"

#include "pc/machine.h"
#include "pc/platform_error.h"
#include "pc/program_stop.h"

namespace headless {

namespace {

// Turns a script and a program entry into one result, with each caught failure folded into a
// status and an error text. The script is parsed first, so a bad line in it ends the run before a
// host or a machine exists. The host then outlives the machine, and the machine outlives its
// installation as the current one, so unwinding takes them apart in reverse order. What the host
// captured is copied out also after a caught failure.
std::string WithLineEnd(std::string message) {
  if (message.empty() || message.back() != '\n') message += '\n';
  return message;
}

// Installs the machine for the program and takes it away again, also when
// the run ends by an exception.
class InstalledMachine {
 public:
  explicit InstalledMachine(pc::Machine& machine) { pc::InstallMachine(&machine); }
  ~InstalledMachine() { pc::InstallMachine(nullptr); }
  InstalledMachine(const InstalledMachine&) = delete;
  InstalledMachine& operator=(const InstalledMachine&) = delete;
};

}  // namespace

RunResult RunHeadless(std::string_view script, const RunOptions& options,
                      const std::function<int()>& program) {
  RunResult result;
  std::vector<Step> steps;
  try {
    steps = ParseScript(script);
  } catch (const ScriptError& error) {
    result.status = kFailureStatus;
    result.errorOutput = WithLineEnd(error.what());
    return result;
  }
  HeadlessHost host(std::move(steps), options.workFolder, *options.standardOutput);
  host.KeepPictures(options.keepPictures);
  if (options.feed != nullptr) host.Follow(*options.feed);
  try {
    // The machine is built and attached inside the try block, so that an exception from either
    // becomes a status too; the host stands outside it, because its captures are read after the
    // machine is gone.
    pc::Machine machine(host, options.settings, options.workFolder, options.programFolder);
    host.Attach(machine);
    InstalledMachine installed(machine);
    result.status = program();
  } catch (const pc::ProgramStop& stop) {
    result.status = stop.status;
    result.errorOutput = WithLineEnd(stop.message);
  } catch (const pc::PowerOff&) {
    result.status = kPoweredOffStatus;
  } catch (const pc::PlatformError& error) {
    result.status = kFailureStatus;
    result.errorOutput =
        "palace-rivers: error " + std::to_string(error.number()) + ": " + error.what() + "\n";
  } catch (const ScriptError& error) {
    // The parsed script was accepted above, but a line that comes through the feed is parsed while
    // the program runs and can still be refused.
    result.status = kFailureStatus;
    result.errorOutput = WithLineEnd(error.what());
  } catch (const pc::SettingsError& error) {
    result.status = kFailureStatus;
    result.errorOutput = WithLineEnd(error.what());
  } catch (const std::exception& error) {
    // Handlers are tried in order: this one must stay last, or it would take the ScriptError meant
    // for the one above.
    result.status = kFailureStatus;
    result.errorOutput = std::string("palace-rivers: internal error: ") + error.what() + "\n";
  }
  result.pictures = host.pictures();
  result.texts = host.texts();
  result.notes = host.notes();
  return result;
}

}  // namespace headless

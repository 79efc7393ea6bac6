// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// palace-rivers-headless SCRIPT: the game on the headless host.

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/program.h"
#include "host/headless/headless_run.h"
#include "host/headless/live_script.h"
#include "host/launch.h"
#include "pc/settings.h"

namespace {

// Goes from the command line to an exit status: the launch is settled first, then the script is
// read whole from a file or, for the operand "-", followed live on standard input. Both ways end
// in the same call of RunHeadless; a live run passes an empty script text and hands its lines over
// through the feed. Errors of the run come back as text in the result and are printed here.
const host::BinaryInfo kInfo{
    "palace-rivers-headless",
    pc::Binary::kHeadless,
    "SCRIPT",
    1,
    "Runs Palace Rivers with no window: the keys, clicks and waits come from SCRIPT,\n"
    "which can write screenshots, the text on the screen and the sounds to files.",
    "Script lines: key NAME [COUNT], type TEXT, mouse X Y, press B [B], release B [B],\n"
    "click B [X Y], wait MS, idle, screenshot FILE, text FILE, sounds FILE, and\n"
    "serial COMn attach|carrier on|off|send TEXT|sent FILE|received FILE|address FILE|\n"
    "await TEXT|await-carrier on|off (see palace-rivers(6)).\n"
    "SCRIPT - reads the lines from standard input as they come, in real time.\n"
    "Output files are written relative to the games' folder. Exit status: the\n"
    "program's own; 3 when the script runs out while the program runs; 2 for a\n"
    "bad script line, a script that is no regular file of at most 1 MiB, an output\n"
    "file not written in full, a malformed setting or an untrapped platform error.\n"};

}  // namespace

int main(int argc, char** argv) {
  host::Launch launch;
  // A status here means that the launch is already answered, and nothing is run.
  if (const auto status = host::SettleLaunch(kInfo, argc, argv, std::getenv, launch)) {
    return *status;
  }
  std::string script;
  // Declared outside the try block because the options keep a plain pointer to it: it must live
  // until RunHeadless has returned.
  std::optional<headless::LiveScript> live;
  try {
    if (launch.operands[0] == "-") {
      // The reader thread starts here; lines that arrive before the host follows the feed wait in
      // its queue.
      live.emplace(STDIN_FILENO);
    } else {
      script = headless::ReadScriptFile(launch.operands[0]);
    }
  } catch (const std::runtime_error& error) {
    std::cerr << "palace-rivers-headless: " << error.what() << "\n";
    return headless::kFailureStatus;
  }
  headless::RunOptions options;
  options.settings = launch.settings;
  options.workFolder = launch.gamesFolder;
  options.programFolder = host::PictureFolder(argv[0]);
  options.keepPictures = false;
  if (live) options.feed = &*live;
  headless::RunResult result = headless::RunHeadless(script, options, RunProgram);
  std::cerr << result.errorOutput;
  return result.status;
}

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One run of a program on the headless host: the machine set up, the script
// played, and what the run produced, for the binary and for in-process tests.

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/headless_host.h"
#include "pc/settings.h"

namespace headless {

struct RunOptions {
  std::filesystem::path workFolder;     // DOS's current directory; output files go here
  std::filesystem::path programFolder;  // the folder of the executable (piece pictures)
  pc::MachineSettings settings;
  std::ostream* standardOutput = &std::cout;  // for "text -" and "sounds -"
  bool keepPictures = true;                   // false: screenshots are written only, not returned
  StepFeed* feed = nullptr;                   // further lines as they arrive (see LiveScript)
};

struct RunResult {
  // The program's own status; 3 when the script ran out while the program
  // still ran; 2 for a bad script, a bad setting or a platform error that
  // reached the top; a ProgramStop's status.
  int status = 0;
  std::string errorOutput;  // what goes to standard error
  std::vector<Picture> pictures;
  std::vector<TextDump> texts;
  std::vector<LoggedNote> notes;
};

inline constexpr int kPoweredOffStatus = 3;
inline constexpr int kFailureStatus = 2;

// Parses `script` and runs `program` (the program entry) on a fresh machine
// under it. Never throws for the failures above: they become the status and
// the error output.
RunResult RunHeadless(std::string_view script, const RunOptions& options,
                      const std::function<int()>& program);

}  // namespace headless

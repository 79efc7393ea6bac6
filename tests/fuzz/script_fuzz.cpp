// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target for the headless host's script parser: any text is either a
// list of steps, each with a line number of the text and a sane value, or
// refused with a ScriptError naming such a line; nothing else escapes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/headless/script.h"

namespace {

int LineCount(std::string_view text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

bool IsSane(const headless::Step& step, int lines) {
  if (step.lineNumber < 1 || step.lineNumber > lines) return false;
  if (step.x < 0 || step.y < 0 || step.ms < 0) return false;
  return step.button >= 0 && step.button <= 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = LineCount(text);
  try {
    for (const headless::Step& step : headless::ParseScript(text)) {
      if (!IsSane(step, lines)) __builtin_trap();
    }
  } catch (const headless::ScriptError& error) {
    if (error.lineNumber() < 1 || error.lineNumber() > lines) __builtin_trap();
  }
  return 0;
}

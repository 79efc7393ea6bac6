// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target for game files through the whole program, for one accepted
// file in eight and one refused file in thirty-two (by the reader's verdict
// and the input's length, so that a finding replays): the bytes as a file in
// the current folder are loaded with L and the game saved with S, through the
// main loop's keys, and the program ends normally (game_file_checks.h says
// what else holds). game_file_fuzz drives the same two commands in-process for
// every input, far faster; this one costs a program run per input and finds
// what only the main loop around the commands can get wrong.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <sstream>

#include "frame/program.h"
#include "fuzz/game_file_checks.h"
#include "host/headless/headless_run.h"
#include "support/program_memory.h"

namespace {

// L on the file, a key for the notice a refusal shows ("R" is no command
// when there is none), S to the proposed name, then Quit.
void CheckProgram(std::span<const uint8_t> bytes, const GameFileContents& contents) {
  const std::filesystem::path& folder = fuzz_support::GameFolder(bytes);
  headless::RunOptions options;
  options.workFolder = folder;
  options.programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  std::ostringstream out;
  options.standardOutput = &out;
  options.keepPictures = false;
  ResetProgramMemory();
  const headless::RunResult result = headless::RunHeadless(
      "key l\ntype GAME.SGF\nkey Enter\nkey r\nkey s\nkey Enter\nkey q\nkey y\n", options,
      RunProgram);
  if (result.status != 0) __builtin_trap();
  fuzz_support::CheckSaved(folder, contents);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const GameFileContents contents = fuzz_support::CheckReader(bytes);
  // A refused file takes the main loop through the same notice and redraw
  // whatever its bytes; an accepted one leaves a game of its own on the board.
  const std::size_t every = contents.problem == GameFileProblem::None ? 8 : 32;
  if (size % every == 0) CheckProgram(bytes, contents);
  return 0;
}

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target for game files. The reader: any bytes are either refused with no
// moves, or accepted as well-formed records that fit the move list and read
// back the same after being written. The S and L commands, for one input in
// eight (by its length, so that a finding replays; a whole run of the program
// costs what thousands of parses do): the same bytes as a file in the current
// folder are loaded with L and the game saved with S; the saved file holds the
// accepted moves, or no moves when the file was refused, and the program ends
// normally.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "frame/program.h"
#include "host/headless/headless_run.h"
#include "rules/game_file_format.h"
#include "support/program_memory.h"

namespace {

namespace fs = std::filesystem;

bool SameMoves(const std::vector<MoveRecord>& written, const std::vector<MoveRecord>& read) {
  if (written.size() != read.size()) return false;
  for (std::size_t i = 0; i < written.size(); ++i) {
    // The sixth character, the captured piece, is not stored in the file.
    if (written[i].substr(0, 5) != read[i].substr(0, 5) || read[i][5] != ' ') return false;
  }
  return true;
}

void CheckReader(std::span<const uint8_t> bytes, GameFileContents& contents) {
  contents = ParseGameFile(BytesSource(bytes));
  if (contents.problem != GameFileProblem::None) {
    if (!contents.moves.empty()) __builtin_trap();
    return;
  }
  if (contents.moves.size() > static_cast<std::size_t>(kMostMoves)) __builtin_trap();
  for (const MoveRecord& record : contents.moves) {
    if (!IsWellFormedRecord(record)) __builtin_trap();
  }
  const std::string text = GameFileText(contents.moves);
  const std::vector<uint8_t> again(text.begin(), text.end());
  const GameFileContents reread = ParseGameFile(BytesSource(again));
  if (reread.problem != GameFileProblem::None || !SameMoves(contents.moves, reread.moves)) {
    __builtin_trap();
  }
}

// One folder for the whole run, emptied before each input.
const fs::path& WorkFolder() {
  static const fs::path folder = [] {
    fs::path made = fs::temp_directory_path() / ("palace_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  return folder;
}

fs::path ProgramFolder() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// L on the file, a key for the notice a refusal shows ("R" is no command
// when there is none), S to the proposed name, then Quit.
void CheckDialog(std::span<const uint8_t> bytes, const GameFileContents& contents) {
  const fs::path& folder = WorkFolder();
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) fs::remove(entry);
  std::ofstream(folder / "GAME.SGF", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  headless::RunOptions options;
  options.workFolder = folder;
  options.programFolder = ProgramFolder();
  std::ostringstream out;
  options.standardOutput = &out;
  options.keepPictures = false;
  ResetProgramMemory();
  const headless::RunResult result = headless::RunHeadless(
      "key l\ntype GAME.SGF\nkey Enter\nkey r\nkey s\nkey Enter\nkey q\nkey y\n", options,
      RunProgram);
  if (result.status != 0) __builtin_trap();
  const bool accepted = contents.problem == GameFileProblem::None;
  const std::string saved = ReadAll(folder / DefaultFileName(0));
  if (saved != GameFileText(accepted ? contents.moves : std::vector<MoveRecord>{})) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  GameFileContents contents;
  CheckReader(bytes, contents);
  constexpr std::size_t kDialogEvery = 8;
  if (size % kDialogEvery == 0) CheckDialog(bytes, contents);
  return 0;
}

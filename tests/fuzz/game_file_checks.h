// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What both game-file fuzz targets check. The reader: any bytes are either
// refused with no moves, or accepted as well-formed records that fit the move
// list and read back the same after being written. The commands: after L on
// the bytes and S, the saved file holds the accepted moves, or no moves when
// the file was refused.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "rules/game_file_format.h"

namespace fuzz_support {

inline bool SameMoves(const std::vector<MoveRecord>& written, const std::vector<MoveRecord>& read) {
  if (written.size() != read.size()) return false;
  for (std::size_t i = 0; i < written.size(); ++i) {
    // The sixth character, the captured piece, is not stored in the file.
    if (written[i].substr(0, 5) != read[i].substr(0, 5) || read[i][5] != ' ') return false;
  }
  return true;
}

inline GameFileContents CheckReader(std::span<const uint8_t> bytes) {
  GameFileContents contents = ParseGameFile(BytesSource(bytes));
  if (contents.problem != GameFileProblem::None) {
    if (!contents.moves.empty()) __builtin_trap();
    return contents;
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
  return contents;
}

// One folder for the whole run, emptied and given the bytes as GAME.SGF
// before each input that runs the commands.
inline const std::filesystem::path& GameFolder(std::span<const uint8_t> bytes) {
  namespace fs = std::filesystem;
  static const fs::path folder = [] {
    fs::path made = fs::temp_directory_path() / ("palace_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) fs::remove(entry);
  std::ofstream(folder / "GAME.SGF", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return folder;
}

inline void CheckSaved(const std::filesystem::path& folder, const GameFileContents& contents) {
  std::ifstream in(folder / DefaultFileName(0), std::ios::binary);
  const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const bool accepted = contents.problem == GameFileProblem::None;
  if (saved != GameFileText(accepted ? contents.moves : std::vector<MoveRecord>{})) {
    __builtin_trap();
  }
}

}  // namespace fuzz_support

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
#include <system_error>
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
// before each input that runs the commands. It is in memory where the machine
// has such a file system (/dev/shm): on a disk's, the kernel's calls for the
// files each input makes and removes were a fifth of the run.
inline const std::filesystem::path& GameFolder(std::span<const uint8_t> bytes) {
  namespace fs = std::filesystem;
  // Removed with what it holds when the run ends: in memory it would hold
  // that memory until the machine restarts.
  struct Folder {
    Folder() {
      std::error_code error;
      const fs::path memory = "/dev/shm";
      const fs::path parent = fs::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0
                                  ? memory
                                  : fs::temp_directory_path();
      path = parent / ("palace_fuzz_" + std::to_string(::getpid()));
      fs::create_directories(path);
    }
    ~Folder() {
      std::error_code error;
      fs::remove_all(path, error);
    }
    fs::path path;
  };
  static const Folder folder;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path)) fs::remove(entry);
  std::ofstream(folder.path / "GAME.SGF", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return folder.path;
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

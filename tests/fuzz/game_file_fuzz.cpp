// Fuzz target for the game-file reader: any bytes are either refused with no
// moves, or accepted as well-formed records that fit the move list and read
// back the same after being written.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "rules/game_file_format.h"

namespace {

bool SameMoves(const std::vector<MoveRecord>& written, const std::vector<MoveRecord>& read) {
  if (written.size() != read.size()) return false;
  for (std::size_t i = 0; i < written.size(); ++i) {
    // The sixth character, the captured piece, is not stored in the file.
    if (written[i].substr(0, 5) != read[i].substr(0, 5) || read[i][5] != ' ') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const GameFileContents contents = ParseGameFile(BytesSource(std::span(data, size)));
  if (contents.problem != GameFileProblem::None) {
    if (!contents.moves.empty()) __builtin_trap();
    return 0;
  }
  if (contents.moves.size() > static_cast<std::size_t>(kMostMoves)) __builtin_trap();
  for (const MoveRecord& record : contents.moves) {
    if (!IsWellFormedRecord(record)) __builtin_trap();
  }
  const std::string text = GameFileText(contents.moves);
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  const GameFileContents again = ParseGameFile(BytesSource(bytes));
  if (again.problem != GameFileProblem::None || !SameMoves(contents.moves, again.moves)) {
    __builtin_trap();
  }
  return 0;
}

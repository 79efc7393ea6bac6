// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target for game files, in-process (game_file_checks.h says what holds).
// Every input goes through the reader, then through the L command itself on a
// machine put back between inputs (fuzz_machine.h): the bytes as a file in
// the current folder are loaded and any notice is answered with a key. After
// a load the game is saved with S to the proposed name and the file checked.
// After a refusal (four inputs in five) the game must be the one before it,
// with no file left open: S would save the empty game every time, which an
// accepted file of no moves takes through S as well. The machine shows
// the Hercules card's two pages, on which the dialog keeps the board by a
// page copy, as the program does on such a card: in mode 12 each notice and
// each save would cost a full redraw. game_file_program_fuzz runs the same
// commands through the whole program.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz/fuzz_machine.h"
#include "fuzz/game_file_checks.h"
#include "pc/program_stop.h"
#include "play/game_file_dialog.h"
#include "rules/board.h"
#include "rules/history.h"

namespace {

constexpr int kHerculesMode = 3;

// Keys the command reads, one for each wait for a key. A command that waits
// for more switches the machine off, which traps.
void Type(testing_support::TestHost& host, std::string_view keys) {
  for (const char key : keys) {
    host.Then([key](pc::Machine& machine) { machine.PressKey(static_cast<uint8_t>(key), 0); });
  }
}

// The game as the load found it.
struct Game {
  BoardGrid board;
  int nextMoveIndex;
  int movesPlayed;
  int takeBackFloor;
  MoveRecord firstSlot;
  bool operator==(const Game&) const = default;
};

Game CurrentGame() {
  return Game{Board, NextMoveIndex, MovesPlayed, TakeBackFloor, MoveList[1]};
}

void CheckCommands(std::span<const uint8_t> bytes, const GameFileContents& contents) {
  const std::filesystem::path& folder = fuzz_support::GameFolder(bytes);
  static fuzz_support::FuzzMachine machine(folder, kHerculesMode);
  testing_support::InstalledMachine& pc = machine.Restart();
  const bool accepted = contents.problem == GameFileProblem::None;
  const Game before = CurrentGame();
  try {
    // The name, then a key for the notice a refusal shows.
    Type(pc.host, "GAME.SGF\r ");
    LoadGame();
    pc.host.Forget();
    if (pc.machine.files().OpenCount() != 0) __builtin_trap();
    if (accepted) {
      // The proposed name.
      Type(pc.host, "\r");
      SaveGame();
    } else if (CurrentGame() != before) {
      __builtin_trap();
    }
  } catch (const pc::PowerOff&) {
    __builtin_trap();
  }
  // What the input allocated goes with it (libFuzzer runs an input that ends
  // with more allocations than releases again under the leak checker).
  pc.host.Forget();
  if (accepted) fuzz_support::CheckSaved(folder, contents);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  CheckCommands(bytes, fuzz_support::CheckReader(bytes));
  return 0;
}

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Costs of the game's busiest steps on the virtual PC: a full redraw of the
// board (start-up's first, then New Game and every restore in mode 12), one
// move's legality test, and reading the screen back as text (every `text`
// line of a script).
// Run: build/bin/palace_bench

#include <benchmark/benchmark.h>

#include <filesystem>

#include "display/board_drawing.h"
#include "display/geometry.h"
#include "display/pieces.h"
#include "game_tools/quiet_machine.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "rules/board.h"
#include "rules/legality.h"

namespace {

// Mode 12, the pictures loaded from beside the binaries, the initial position.
class Game {
 public:
  Game() : machine_(host_, pc::MachineSettings{}, PALACE_BIN_DIR, PALACE_BIN_DIR) {
    pc::InstallMachine(&machine_);
    pc::Screen(12);
    ComputeScreenGeometry(12);
    FillPixelTables();
    CreatePieceImages();
    LoadPieceImages();
    ClearBoard();
    SetUpInitialPosition();
    MovesPlayed = 0;
  }
  ~Game() { pc::InstallMachine(nullptr); }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

 private:
  game_tools::SilentHost host_;
  pc::Machine machine_;
};

void RedrawTheWholeScreen(benchmark::State& state) {
  Game game;
  for (auto _ : state) RedrawScreen();
}
BENCHMARK(RedrawTheWholeScreen)->Unit(benchmark::kMicrosecond);

// The first redraw with these pictures (start-up's first paint): each piece
// is drawn in full and its box kept. A bit of the pictures past their 26
// columns (the last row's column 31 in plane 3) flips every time, so that no
// box drawn before is used.
void RedrawTheWholeScreenFirstTime(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    for (PieceImage& image : PieceImages) image.back() ^= 0x0100;
    RedrawScreen();
  }
}
BENCHMARK(RedrawTheWholeScreenFirstTime)->Unit(benchmark::kMicrosecond);

// Red's central soldier one step forward: a legal move, so the whole test
// runs (movement, facing generals, the check scan, the check display).
void TestOneLegalMove(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    Board[5][7] = kEmpty;  // lifted, as the main loop does
    benchmark::DoNotOptimize(IsLegalMove('G', 5, 7, 5, 6));
  }
}
BENCHMARK(TestOneLegalMove)->Unit(benchmark::kMicrosecond);

void ReadTheScreenAsText(benchmark::State& state) {
  Game game;
  RedrawScreen();
  for (auto _ : state) {
    for (int row = 1; row <= ScreenGeometry.TextRows; ++row) {
      benchmark::DoNotOptimize(pc::CurrentMachine().text().RowText(row));
    }
  }
}
BENCHMARK(ReadTheScreenAsText)->Unit(benchmark::kMicrosecond);

}  // namespace

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The S command in a crowded folder: finding the default name reads the
// folder once, however many files it holds (each probe by name would scan it
// again, up to a hundred times). Aborted at the name prompt with a blank, so
// only the search, the prompt and the screen's save and restore are timed.
// Run: build/bin/palace_bench --benchmark_filter=SaveDialog

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "display/board_drawing.h"
#include "display/geometry.h"
#include "game_tools/quiet_machine.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "play/game_file_dialog.h"

namespace {

namespace fs = std::filesystem;

// A folder of `files` empty files and XQGAME.G00 to XQGAME.G49, removed at the end.
class CrowdedFolder {
 public:
  explicit CrowdedFolder(int files)
      : path_(fs::temp_directory_path() / ("palace_bench_" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
    for (int i = 0; i < files; ++i) std::ofstream(path_ / ("F" + std::to_string(i) + ".TXT"));
    for (int i = 0; i < 50; ++i) {
      std::ofstream(path_ / ("XQGAME.G" + std::to_string(i / 10) + std::to_string(i % 10)));
    }
  }
  ~CrowdedFolder() { fs::remove_all(path_); }
  CrowdedFolder(const CrowdedFolder&) = delete;
  CrowdedFolder& operator=(const CrowdedFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void SaveDialogInACrowdedFolder(benchmark::State& state) {
  const CrowdedFolder folder(static_cast<int>(state.range(0)));
  game_tools::SilentHost host;
  pc::Machine machine(host, pc::MachineSettings{}, folder.path(), folder.path());
  pc::InstallMachine(&machine);
  pc::Screen(12);
  ComputeScreenGeometry(12);
  FillPixelTables();
  for (auto _ : state) {
    machine.PressKey(' ', 0x39);
    machine.PressKey('\r', 0x1C);
    SaveGame();
  }
  pc::InstallMachine(nullptr);
}
BENCHMARK(SaveDialogInACrowdedFolder)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

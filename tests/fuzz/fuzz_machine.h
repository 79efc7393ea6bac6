// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The machine an in-process fuzz target runs its inputs on, one after another
// in the fuzzer's own process: each input starts from a started program's
// memory (the game's globals as ResetProgramMemory leaves them, the initial
// position, the screen mode asked for) on a virtual PC put back between
// inputs (a cleared screen with the cursor home, an empty keyboard buffer,
// the mouse reset, no notes logged, no input queued), so that a finding
// replays alone. The PC itself is made once: a new one per input would cost
// more in fresh pages under AddressSanitizer than the input does, and so
// would a full redraw of the board, which is why the board is not drawn
// (nothing the game decides reads the screen). The piece pictures are read
// from the program folder once.

#include <array>
#include <filesystem>

#include "display/geometry.h"
#include "display/pieces.h"
#include "mouse/mouse.h"
#include "pc/pc.h"
#include "rules/board.h"
#include "rules/history.h"
#include "support/program_memory.h"
#include "support/test_host.h"

namespace fuzz_support {

class FuzzMachine {
 public:
  // `workFolder` is DOS's current directory; the pictures come from the
  // build's program folder. `mode` is 12 (VGA) or 3 (Hercules).
  explicit FuzzMachine(const std::filesystem::path& workFolder, int mode = 12)
      : pc_({}, workFolder, PALACE_BIN_DIR), mode_(mode) {
    pc::Screen(mode_);
    CreatePieceImages();
    LoadPieceImages();
    pictures_ = PieceImages;
  }

  // The state every input starts from.
  testing_support::InstalledMachine& Restart() {
    ResetProgramMemory();
    VideoMode = mode_;
    LineEnd = "\r\n";
    pc_.host.Forget();
    while (pc_.machine.keyboard().Pop()) {
    }
    pc::Cls();
    ComputeScreenGeometry(VideoMode);
    FillPixelTables();
    PieceImages = pictures_;
    ClearBoard();
    SetUpInitialPosition();
    MoveList[1] = kEndMarker;
    MousePresent = MouseReset() == -1;
    return pc_;
  }

 private:
  testing_support::InstalledMachine pc_;
  int mode_;
  std::array<PieceImage, 14> pictures_;
};

}  // namespace fuzz_support

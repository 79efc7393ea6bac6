// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A virtual PC on the test host for the rules tests: the "Check!" notice is
// read back from the text shadow, the check tune from the host's note log.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "display/board_drawing.h"
#include "display/geometry.h"
#include "display/pieces.h"
#include "link/link_state.h"
#include "mouse/mouse.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "play/move_history.h"
#include "rules/board.h"
#include "rules/history.h"
#include "rules/legality.h"
#include "rules/position_text.h"
#include "state/play_state.h"
#include "support/test_host.h"

namespace rules_test {

using testing_support::LoggedNote;

// A fresh game on a mode 12 screen: empty move list, initial position, no
// link, nothing held, CheckMemo 0.
class RulesTest : public ::testing::Test {
 protected:
  RulesTest() {
    pc::Screen(12);
    MousePresent = false;
    ComputeScreenGeometry(12);
    FillPixelTables();
    CreatePieceImages();
    // One black pixel for every picture: a drawn piece is its rim and fill
    // alone, so the centre of a point shows the side's colour.
    for (PieceImage& image : PieceImages) {
      image[0] = 1;
      image[1] = 1;
    }
    ClearBoard();
    SetUpInitialPosition();
    MoveList.fill("");
    MoveList[1] = kEndMarker;
    NextMoveIndex = 1;
    MovesPlayed = 0;
    TakeBackFloor = 0;
    CheckMemo = 0;
    CheckScanActive = false;
    CapturedCode.clear();
    LinkUp = false;
    PlayState = PlayStateRecord{};
  }

  // Installs a position written in the perft file format.
  static void SetPosition(std::string_view text) {
    PositionSetup setup;
    std::string error;
    ASSERT_TRUE(ParsePositionText(text, setup, error)) << error;
    InstallPosition(setup);
  }

  // The six cells of the "Check!" notice.
  std::string CheckCells() { return pc_.machine.text().CellsText(5, 64, 6); }
  std::string TextRow(int row) { return pc_.machine.text().RowText(row); }
  // The colour at the centre of a board point.
  static int PointColour(int file, int rank) {
    return pc::Point(ScreenGeometry.FileX[file], ScreenGeometry.RankY[rank]);
  }

  // The notes played so far, in order.
  const std::vector<LoggedNote>& notes() const { return pc_.host.notes(); }

  testing_support::InstalledMachine pc_;
};

// A local put-down: the piece is lifted first, and the board is written as
// the game writes it for a legal move.
inline bool PutDown(int fromFile, int fromRank, int toFile, int toRank) {
  const PieceCode piece = Board[fromFile][fromRank];
  const PieceCode target = Board[toFile][toRank];
  Board[fromFile][fromRank] = kEmpty;
  if (!IsLegalMove(piece, fromFile, fromRank, toFile, toRank)) {
    Board[fromFile][fromRank] = piece;
    return false;
  }
  const MoveRecord record{piece,
                          NumberToLetter(fromFile),
                          NumberToLetter(fromRank),
                          NumberToLetter(toFile),
                          NumberToLetter(toRank),
                          target};
  if (!AppendMove(record)) {
    Board[fromFile][fromRank] = piece;
    return false;
  }
  Board[fromFile][fromRank] = kEmpty;
  Board[toFile][toRank] = piece;
  return true;
}

}  // namespace rules_test

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "display/board_drawing.h"

#include "display/geometry.h"
#include "display/pieces.h"
#include "mouse/mouse.h"
#include "pc/pc.h"
#include "rules/board.h"
#include "rules/history.h"
#include "state/play_state.h"
#include "trap/error_trap.h"

namespace {

// Paints the whole screen from the pixel tables in ScreenGeometry: the bare board first, then the
// pieces found in Board, with the turn banner worked out from MovesPlayed. RebuildPosition goes
// through RedrawScreen, and so does RestoreScreen when there is no second page. SaveScreen has to
// run before RestoreScreen, because its guarded copy settles which way back is taken.
constexpr int kBoardBlue = 1;
constexpr int kLineGrey = 7;

// The "(F10) Menu" box in code page 437 frame characters.
constexpr const char* kMenuBoxTop = "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
constexpr const char* kMenuBoxMiddle = "\xB3 (F10) Menu \xB3";
constexpr const char* kMenuBoxBottom = "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9";
constexpr int kPanelColumn = 64;

// FillPixelTables must have run first; files count from 1, so slot 0 holds no board point.
int X(int file) {
  return ScreenGeometry.FileX[file];
}
int Y(int rank) {
  return ScreenGeometry.RankY[rank];
}

void DrawGrid() {
  for (int file = 1; file <= 9; ++file) pc::Line(X(file), Y(10), X(file), Y(1), kLineGrey);
  for (int rank = 1; rank <= 10; ++rank) pc::Line(X(1), Y(rank), X(9), Y(rank), kLineGrey);
}

// Wipes the inner files between ranks 5 and 6; the edge files and the banks stay.
void DrawRiver() {
  pc::FilledBox(X(1) + 1, Y(5) + 1, X(9) - 1, Y(6) - 1, kBoardBlue);
}

// ClearSquare redraws pieces of these same lines, so a change here needs one in
// RedrawPalaceDiagonals too.
void DrawPalaceDiagonals() {
  pc::Line(X(4), Y(1), X(6), Y(3), kLineGrey);
  pc::Line(X(6), Y(1), X(4), Y(3), kLineGrey);
  pc::Line(X(4), Y(8), X(6), Y(10), kLineGrey);
  pc::Line(X(6), Y(8), X(4), Y(10), kLineGrey);
}

void DrawMenuBox() {
  pc::PrintAt(11, kPanelColumn, kMenuBoxTop, true);
  pc::PrintAt(12, kPanelColumn, kMenuBoxMiddle, true);
  pc::PrintAt(13, kPanelColumn, kMenuBoxBottom, true);
}

}  // namespace

void DrawBoard() {
  const int h = ScreenGeometry.HalfSize;
  MouseHide();
  pc::Cls();
  // Reaches one rank spacing below rank 10: in mode 12 the corner is 22 + 476 = 498 across and 96
  // + 408 = 504 down.
  pc::FilledBox(0, 0, h + X(9), 2 * ScreenGeometry.RankSpacing + Y(9), kBoardBlue);
  DrawGrid();
  // Must follow DrawGrid, whose file lines run straight across the river.
  DrawRiver();
  DrawPalaceDiagonals();
  DrawMenuBox();
  ShowTurn();
  MouseShow();
}

void RedrawScreen() {
  DrawBoard();
  for (int rank = 1; rank <= kRanks; ++rank) {
    for (int file = 1; file <= kFiles; ++file) {
      // The bare-square drawing is allowed only because DrawBoard has just wiped everything.
      if (Board[file][rank] != kEmpty) DrawPieceOnBareSquare(Board[file][rank], file, rank);
    }
  }
}

void ShowTurn() {
  // The two trailing blanks cover the longer text.
  pc::PrintAt(1, kPanelColumn, MovesPlayed % 2 == 0 ? "Red's Turn  " : "Green's Turn", true);
}

void SaveScreen() {
  MouseHide();
  // Mode 12 has no second page: the trap records SecondPageMissing and the
  // save goes on without the copy.
  GuardedStep([] { pc::PCopy(0, 1); });
  MouseShow();
}

void RestoreScreen() {
  MouseHide();
  if (SecondPageMissing) {
    // Rebuilt from Board alone, so a cursor outline or message text does not come back.
    RedrawScreen();
  } else {
    pc::PCopy(1, 0);
  }
  MouseShow();
}

void RebuildPosition() {
  ShowTurn();
  PlayState.holding = false;
  // Board has to be recomputed before RedrawScreen reads it.
  ReplayMoveList();
  RedrawScreen();
}

void ReturnHeldPiece() {
  const Square& cursor = PlayState.cursor;
  if (OnBoard(cursor.file, cursor.rank)) {
    ClearSquare(cursor.file, cursor.rank);
    const PieceCode standing = Board[cursor.file][cursor.rank];
    if (standing != kEmpty) DrawPiece(standing, cursor.file, cursor.rank);
  }
  // The origin comes second: when the cursor still stands on it, clearing afterwards would wipe
  // the returned piece.
  const Square& origin = PlayState.origin;
  if (OnBoard(origin.file, origin.rank)) {
    DrawPiece(PlayState.heldPiece, origin.file, origin.rank);
    Board[origin.file][origin.rank] = PlayState.heldPiece;
  }
  PlayState.holding = false;
}

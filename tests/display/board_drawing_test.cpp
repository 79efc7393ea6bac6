// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "display/board_drawing.h"

#include <gtest/gtest.h>

#include "display/pieces.h"
#include "screen_fixture.h"

namespace display_test {
namespace {

// Checks the drawn board by reading back single pixels and text cells, first in mode 12 and then,
// with a second fixture, in mode 3. A test sets the shared Board or MovesPlayed where it needs to,
// calls a drawing function and looks at the screen. Piece pictures are loaded in SetUp, after the
// machine has started in the wanted mode. The save and restore tests of the two modes expect
// different results, because only mode 3 has a second page to copy to.
class BoardDrawingTest : public ScreenTest {
 protected:
  void SetUp() override {
    StartMachine(12);
    LoadPieceImages();
  }
};

TEST_F(BoardDrawingTest, BlueAreaCoversColumns0To498AndEveryRow) {
  DrawBoard();
  for (int y = 0; y < 480; ++y) {
    ASSERT_NE(Pixel(0, y), 0) << "row " << y;
    ASSERT_NE(Pixel(498, y), 0) << "row " << y;
    // The blue ends half a square past the last file: 476 + 22 = 498, so column 499 must still be
    // black.
    ASSERT_EQ(Pixel(499, y), 0) << "row " << y;
  }
}

TEST_F(BoardDrawingTest, GridCornersAndNothingBeyondThem) {
  DrawBoard();
  for (auto [x, y] : {std::pair{28, 24}, {476, 24}, {28, 456}, {476, 456}}) {
    EXPECT_EQ(Pixel(x, y), kGrey) << x << "," << y;
  }
  // These four points lie one pixel outside the top-left and bottom-right corners, so a grid line
  // drawn one pixel too long fails here.
  EXPECT_EQ(Pixel(27, 24), kBlue);
  EXPECT_EQ(Pixel(28, 23), kBlue);
  EXPECT_EQ(Pixel(477, 456), kBlue);
  EXPECT_EQ(Pixel(476, 457), kBlue);
}

TEST_F(BoardDrawingTest, RiverWipesTheInnerFilesOnly) {
  DrawBoard();
  for (int file = 1; file <= 9; ++file) {
    // The two edge files run on through the river; the seven between them are interrupted.
    const int expected = file == 1 || file == 9 ? kGrey : kBlue;
    for (int y = Y(5) + 1; y < Y(6); ++y) {
      ASSERT_EQ(Pixel(X(file), y), expected) << "file " << file << " y " << y;
    }
    // One pixel beyond each bank the file lines must be there again, which catches a wipe that
    // reaches too far.
    EXPECT_EQ(Pixel(X(file), Y(5) - 1), kGrey) << "file " << file;
    EXPECT_EQ(Pixel(X(file), Y(6) + 1), kGrey) << "file " << file;
  }
  EXPECT_EQ(Pixel(X(3) + 10, Y(5)), kGrey);  // the banks stay
  EXPECT_EQ(Pixel(X(3) + 10, Y(6)), kGrey);
}

TEST_F(BoardDrawingTest, PalaceDiagonals) {
  DrawBoard();
  // Each diagonal rises or falls 96 pixels over 112: exact at 28 pixels across.
  EXPECT_EQ(Pixel(X(4) + 28, Y(1) + 24), kGrey);
  EXPECT_EQ(Pixel(X(6) - 28, Y(1) + 24), kGrey);
  EXPECT_EQ(Pixel(X(4) + 28, Y(8) + 24), kGrey);
  EXPECT_EQ(Pixel(X(6) - 28, Y(8) + 24), kGrey);
  // No diagonals elsewhere, such as in the middle of the board.
  EXPECT_EQ(Pixel(X(4) + 28, Y(4) + 24), kBlue);
}

TEST_F(BoardDrawingTest, MenuBoxAndBanner) {
  DrawBoard();
  // Two blanks pad the text to the 12 cells of "Green's Turn", so the shorter banner covers the
  // longer one.
  EXPECT_EQ(Text(1, 64, 12), "Red's Turn  ");
  EXPECT_EQ(Text(11, 64, 14), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(Text(12, 64, 14), "\xB3 (F10) Menu \xB3");
  EXPECT_EQ(Text(13, 64, 14), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(pc::CursorRow(), 2);  // the banner ends with a line end
  EXPECT_EQ(pc::CursorColumn(), 1);
  EXPECT_TRUE(PointerVisible());
}

TEST_F(BoardDrawingTest, DrawBoardClearsWhatWasThere) {
  pc::PrintAt(20, 64, "leftover");
  pc::FilledBox(600, 400, 639, 479, 4);
  DrawBoard();
  EXPECT_EQ(Text(20, 64, 8), "        ");
  EXPECT_EQ(Pixel(620, 450), 0);
}

TEST_F(BoardDrawingTest, BannerFollowsTheMoveCount) {
  // The cells of "Green's Turn" from column 64, 8 x 16 pixels each.
  auto whitePixelsInCells = [&](int firstColumn, int lastColumn) {
    int count = 0;
    for (int y = 0; y < 16; ++y) {
      // Text columns count from 1 and pixels from 0: columns 74 to 75 are x 584 to 599.
      for (int x = (firstColumn - 1) * 8; x < lastColumn * 8; ++x) count += Pixel(x, y) == 15;
    }
    return count;
  };
  const struct {
    int movesPlayed;
    const char* banner;
  } cases[] = {{0, "Red's Turn  "},
               {1, "Green's Turn"},
               {2, "Red's Turn  "},
               {7, "Green's Turn"},
               {676, "Red's Turn  "}};
  // The board is drawn once only, so each ShowTurn writes over the banner of the case before it.
  DrawBoard();
  for (const auto& c : cases) {
    MovesPlayed = c.movesPlayed;
    ShowTurn();
    EXPECT_EQ(Text(1, 64, 17), std::string(c.banner) + "     ") << c.movesPlayed;
    if (c.banner[0] == 'R') {
      // Columns 74 and 75 held the "rn" of "Green's Turn"; after Red's banner no white pixel of
      // them may remain.
      EXPECT_EQ(whitePixelsInCells(74, 75), 0) << c.movesPlayed;
    }
  }
}

TEST_F(BoardDrawingTest, RedrawScreenDrawsEveryPieceOfTheBoard) {
  Board[1][10] = 'E';
  Board[5][1] = 'a';
  Board[7][4] = 'g';
  RedrawScreen();
  EXPECT_EQ(Pixel(X(1) - H(), Y(10)), 15);  // the rims
  EXPECT_EQ(Pixel(X(5) + H(), Y(1)), 15);
  EXPECT_EQ(Pixel(X(7), Y(4) - H()), 15);
  EXPECT_EQ(Pixel(X(1) - 12, Y(10) - 12), 4);  // the fills at the pictures' corners
  EXPECT_EQ(Pixel(X(5) - 12, Y(1) - 12), 2);
  EXPECT_EQ(Pixel(X(7) - 12, Y(4) - 12), 2);
  EXPECT_EQ(Pixel(X(2), Y(10) - H()), kGrey);  // an empty square keeps its board picture
  EXPECT_TRUE(PointerVisible());
}

TEST_F(BoardDrawingTest, SaveAndRestoreInMode12RedrawFromTheBoard) {
  Board[3][7] = 'G';
  RedrawScreen();
  const std::vector<uint8_t> drawn = Pixels();
  SaveScreen();
  EXPECT_TRUE(SecondPageMissing);
  EXPECT_TRUE(PointerVisible());

  // A dialog covers the screen; meanwhile the piece is picked up and a
  // message written.
  pc::Cls();
  pc::PrintAt(15, 64, "a message");
  Board[3][7] = kEmpty;
  Board[4][7] = 'G';
  SaveScreen();  // a later save tries again and fails again
  EXPECT_TRUE(SecondPageMissing);
  // With no saved page the screen is drawn from Board as it stands now, so the pawn appears at its
  // new square and the message is lost.
  RestoreScreen();
  EXPECT_TRUE(PointerVisible());
  EXPECT_EQ(Text(15, 64, 9), "         ");
  EXPECT_EQ(Text(12, 64, 14), "\xB3 (F10) Menu \xB3");
  EXPECT_EQ(Pixel(X(4) - 12, Y(7) - 12), 4);
  EXPECT_EQ(Pixel(X(3), Y(7)), kGrey);  // the square it left is empty again
  // The pawn now stands on file 4 instead of 3, so the picture cannot equal the one taken before
  // the save.
  EXPECT_NE(Pixels(), drawn);
}

class HerculesBoardTest : public ScreenTest {
 protected:
  void SetUp() override {
    StartMachine(3);
    LoadPieceImages();
  }
};

TEST_F(HerculesBoardTest, BoardAreaIsLitTo559AndClippedAtTheBottom) {
  DrawBoard();
  for (int y = 0; y < 348; ++y) {
    // As in mode 12 the area ends half a square past the last file: 544 + 15 = 559.
    ASSERT_NE(Pixel(559, y), 0) << "row " << y;
    ASSERT_EQ(Pixel(560, y), 0) << "row " << y;
  }
  EXPECT_EQ(Text(12, 64, 14), "\xB3 (F10) Menu \xB3");
  EXPECT_EQ(Text(1, 64, 12), "Red's Turn  ");
}

TEST_F(HerculesBoardTest, SaveAndRestoreCopyThePage) {
  Board[2][2] = 'f';
  RedrawScreen();
  pc::PrintAt(15, 64, "a message");
  const std::vector<uint8_t> saved = Pixels();
  SaveScreen();
  EXPECT_FALSE(SecondPageMissing);
  pc::Cls();
  // Emptying the square after the save tells the two ways of restoring apart: a redraw from Board
  // would lose this piece, a copied page brings it back.
  Board[2][2] = kEmpty;
  RestoreScreen();
  EXPECT_EQ(Pixels(), saved);
  EXPECT_EQ(Text(15, 64, 9), "a message");
  EXPECT_TRUE(PointerVisible());
}

}  // namespace
}  // namespace display_test

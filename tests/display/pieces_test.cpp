// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "display/pieces.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

#include "display/board_drawing.h"
#include "screen_fixture.h"

namespace display_test {
namespace {

struct PieceName {
  PieceCode code;
  const char* name;
};
constexpr PieceName kPieceNames[] = {
    {'A', "king1"},  {'a', "king2"},  {'B', "guard1"}, {'b', "guard2"}, {'C', "eleph1"},
    {'c', "eleph2"}, {'D', "horse1"}, {'E', "car1"},   {'F', "canon1"}, {'d', "horse2"},
    {'e', "car2"},   {'f', "canon2"}, {'G', "pawn1"},  {'g', "pawn2"}};

// The 26 rows of a piece's text pixel map.
std::vector<std::string> ReadMap(const std::string& name) {
  std::ifstream in(std::string(PALACE_TEST_DATA) + "/../assets/pieces/" + name + ".txt");
  std::vector<std::string> rows;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line) && rows.size() < 26) rows.push_back(line);
  return rows;
}

class PiecesTest : public ScreenTest {
 protected:
  void SetUp() override {
    StartMachine(12);
    CreatePieceImages();
    LoadPieceImages();
    DrawBoard();
  }
  bool InsideDisc(int file, int rank, int x, int y, int radius) {
    const int dx = x - X(file);
    const int dy = y - Y(rank);
    return dx * dx + dy * dy < radius * radius;
  }
  // The colours of the pixels strictly inside the rim of the piece's disc.
  std::set<int> DiscColours(int file, int rank) {
    std::set<int> colours;
    for (int y = Y(rank) - H(); y <= Y(rank) + H(); ++y) {
      for (int x = X(file) - H(); x <= X(file) + H(); ++x) {
        if (InsideDisc(file, rank, x, y, H() - 1)) colours.insert(Pixel(x, y));
      }
    }
    return colours;
  }
};

TEST_F(PiecesTest, EveryPictureIsDrawnAsItsMapOnTheSidesFill) {
  for (const PieceName& piece : kPieceNames) {
    SCOPED_TRACE(piece.name);
    const int file = 5, rank = 4;
    const int fill = IsGreen(piece.code) ? kGreen : kRed;
    DrawPiece(piece.code, file, rank);
    EXPECT_EQ(DiscColours(file, rank), (std::set<int>{fill, kWhite}));
    const std::vector<std::string> map = ReadMap(piece.name);
    ASSERT_EQ(map.size(), 26u);
    int mismatches = 0;
    for (int row = 0; row < 26; ++row) {
      for (int column = 0; column < 26; ++column) {
        const int expected = map[row][column] == '#' ? kWhite : fill;
        mismatches += Pixel(X(file) - 12 + column, Y(rank) - 12 + row) != expected;
      }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(Pixel(X(file) + H(), Y(rank)), kWhite);     // the rim
    EXPECT_EQ(Pixel(X(file) + H() + 1, Y(rank)), kGrey);  // the grid beyond it
  }
  EXPECT_TRUE(PointerVisible());
}

TEST_F(PiecesTest, CaptureLeavesNoTraceOfTheOldPiece) {
  ClearSquare(3, 7);
  DrawPiece('D', 3, 7);
  const std::vector<uint8_t> onEmptySquare = Pixels();

  ClearSquare(3, 7);
  DrawPiece('e', 3, 7);
  DrawPiece('D', 3, 7);
  EXPECT_EQ(DiscColours(3, 7), (std::set<int>{kRed, kWhite}));
  EXPECT_EQ(Pixels(), onEmptySquare);
}

TEST_F(PiecesTest, CodeWithoutPictureGetsABareDisc) {
  DrawPiece('Z', 2, 3);
  EXPECT_EQ(DiscColours(2, 3), std::set<int>{kRed});
  EXPECT_EQ(Pixel(X(2) - H(), Y(3)), kWhite);
}

// What ClearSquare leaves of the cross through the point: half-lines towards
// the four sides.
struct ClearCase {
  int file, rank;
  bool left, right, up, down;
};

TEST_F(PiecesTest, ClearSquareKeepsOnlyTheBoardsLines) {
  const ClearCase cases[] = {
      {1, 10, false, true, true, false}, {5, 5, true, true, true, false},
      {1, 5, false, true, true, true},   {9, 6, true, false, true, true},
      {9, 1, true, false, false, true},  {3, 6, true, true, false, true},
      {5, 1, true, true, false, true},   {6, 9, true, true, true, true},
  };
  for (const ClearCase& c : cases) {
    SCOPED_TRACE("square " + std::to_string(c.file) + "," + std::to_string(c.rank));
    DrawPiece('a', c.file, c.rank);
    ClearSquare(c.file, c.rank);
    const int x = X(c.file), y = Y(c.rank), h = H();
    for (int d = 1; d <= h; ++d) {
      ASSERT_EQ(Pixel(x - d, y), c.left ? kGrey : kBlue) << "left " << d;
      ASSERT_EQ(Pixel(x + d, y), c.right ? kGrey : kBlue) << "right " << d;
      ASSERT_EQ(Pixel(x, y - d), c.up ? kGrey : kBlue) << "up " << d;
      ASSERT_EQ(Pixel(x, y + d), c.down ? kGrey : kBlue) << "down " << d;
    }
    EXPECT_EQ(Pixel(x, y), kGrey);
  }
}

TEST_F(PiecesTest, ClearSquareAwayFromTheDiagonalsRestoresTheBoardPicture) {
  const std::vector<uint8_t> board = Pixels();
  const std::set<std::pair<int, int>> diagonalPoints = {{4, 1}, {6, 1}, {5, 2}, {4, 3},  {6, 3},
                                                        {4, 8}, {6, 8}, {5, 9}, {4, 10}, {6, 10}};
  for (int rank = 1; rank <= 10; ++rank) {
    for (int file = 1; file <= 9; ++file) {
      if (diagonalPoints.count({file, rank})) continue;
      DrawPiece('C', file, rank);
      ClearSquare(file, rank);
      ASSERT_EQ(BoxChanges(board, file, rank).size(), 0u) << file << "," << rank;
    }
  }
  EXPECT_EQ(Pixels(), board);
}

TEST_F(PiecesTest, ClearSquareRedrawsThePalaceDiagonalsThroughThePoint) {
  // Grey pixels off the horizontal line in the column 10 pixels from the
  // point towards the palace centre (right of files 4 and 5, left of file 6):
  // above it (a diagonal rising that way) and below it (falling).
  auto diagonals = [&](int file, int rank) {
    const int column = X(file) + (file == 6 ? -10 : 10);
    bool above = false, below = false;
    for (int dy = 1; dy <= H(); ++dy) {
      above = above || Pixel(column, Y(rank) - dy) == kGrey;
      below = below || Pixel(column, Y(rank) + dy) == kGrey;
    }
    return std::pair{above, below};
  };
  const struct {
    int file, rank;
    bool above, below;
  } cases[] = {{5, 2, true, true},   {5, 9, true, true},   {4, 1, false, true},
               {4, 8, false, true},  {4, 3, true, false},  {4, 10, true, false},
               {6, 1, false, true},  {6, 8, false, true},  {6, 3, true, false},
               {6, 10, true, false}, {5, 1, false, false}, {6, 2, false, false}};
  for (const auto& c : cases) {
    DrawPiece('b', c.file, c.rank);
    ClearSquare(c.file, c.rank);
    EXPECT_EQ(diagonals(c.file, c.rank), std::pair(c.above, c.below)) << c.file << "," << c.rank;
  }
  // Both segments through the palace centre run past the box, end point to end point.
  const int x = X(5), y = Y(2), h = H();
  EXPECT_EQ(Pixel(x - h - 2, y - h + 2), kGrey);
  EXPECT_EQ(Pixel(x + h + 1, y + h - 2), kGrey);
  EXPECT_EQ(Pixel(x + h + 1, y - h + 2), kGrey);
  EXPECT_EQ(Pixel(x - h - 2, y + h - 2), kGrey);
}

// The Hercules mode has two colours: the rim is colour 1 (both fills are 1
// too, so the disc shows only the picture's black strokes), and drawing and
// clearing a piece touch nothing outside the 31 x 31 box of its point, though
// the picture reaches 3 pixels past it to the right and below.
class HerculesPiecesTest : public PiecesTest {
 protected:
  void SetUp() override {
    StartMachine(3);
    CreatePieceImages();
    LoadPieceImages();
    DrawBoard();
  }
  // The pixels outside the box of (file, rank) where the screen differs from `before`.
  int ChangesOutsideTheBox(const std::vector<uint8_t>& before, int file, int rank) {
    const int width = machine().video().width();
    int changes = 0;
    for (std::size_t at = 0; at < before.size(); ++at) {
      const int x = static_cast<int>(at) % width, y = static_cast<int>(at) / width;
      const bool inBox = std::abs(x - X(file)) <= H() && std::abs(y - Y(rank)) <= H();
      changes += !inBox && Pixels()[at] != before[at];
    }
    return changes;
  }
};

TEST_F(HerculesPiecesTest, PiecesAreDrawnAndClearedInTheirBoxWithRimColourOne) {
  ASSERT_EQ(H(), 15);
  ASSERT_EQ(pc::HighestColour(), 1);
  const std::vector<uint8_t> board = Pixels();
  const struct {
    PieceCode code;
    int file, rank;
  } cases[] = {{'E', 3, 7}, {'g', 1, 4}, {'A', 9, 10}, {'d', 8, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.code) + " at " + std::to_string(c.file) + "," +
                 std::to_string(c.rank));
    DrawPiece(c.code, c.file, c.rank);
    const int x = X(c.file), y = Y(c.rank);
    for (const auto& [rimX, rimY] : {std::pair(x - H(), y), std::pair(x + H(), y),
                                     std::pair(x, y - H()), std::pair(x, y + H())}) {
      EXPECT_EQ(Pixel(rimX, rimY), 1) << rimX << "," << rimY;
    }
    EXPECT_FALSE(BoxChanges(board, c.file, c.rank).empty());
    EXPECT_EQ(ChangesOutsideTheBox(board, c.file, c.rank), 0);
    ClearSquare(c.file, c.rank);
    EXPECT_EQ(Pixels(), board);
    EXPECT_TRUE(PointerVisible());
  }
}

TEST_F(PiecesTest, EraseCursorMarkOnEmptySquaresRestoresTheGrid) {
  const std::vector<uint8_t> board = Pixels();
  const std::set<std::pair<int, int>> diagonalPoints = {{4, 1}, {6, 1}, {5, 2}, {4, 3},  {6, 3},
                                                        {4, 8}, {6, 8}, {5, 9}, {4, 10}, {6, 10}};
  for (int rank = 1; rank <= 10; ++rank) {
    for (int file = 1; file <= 9; ++file) {
      DrawCursorMark(file, rank);
      ASSERT_EQ(Pixel(X(file) - H(), Y(rank) - H()), kWhite);
      EraseCursorMark(file, rank);
      const auto changes = BoxChanges(board, file, rank);
      if (!diagonalPoints.count({file, rank})) {
        ASSERT_EQ(changes.size(), 0u) << file << "," << rank;
        continue;
      }
      // Where the outline crossed a palace diagonal a one-pixel gap remains.
      ASSERT_FALSE(changes.empty()) << file << "," << rank;
      for (auto [x, y] : changes) {
        ASSERT_TRUE(std::abs(x - X(file)) == H() || std::abs(y - Y(rank)) == H());
        ASSERT_EQ(Pixel(x, y), kBlue);
      }
    }
  }
  EXPECT_TRUE(PointerVisible());
}

TEST_F(PiecesTest, EraseCursorMarkOnAnOccupiedSquareRedrawsThePiece) {
  for (auto [file, rank] : {std::pair{1, 1}, {5, 5}, {9, 10}}) {
    Board[file][rank] = 'F';
    DrawPiece('F', file, rank);
    const std::vector<uint8_t> withPiece = Pixels();
    DrawCursorMark(file, rank);
    ASSERT_FALSE(BoxChanges(withPiece, file, rank).empty());
    EraseCursorMark(file, rank);
    EXPECT_EQ(Pixels(), withPiece) << file << "," << rank;
  }
}

// The picture files of a folder: each of `names` copied from the build's
// pictures, cut to `lastBytes` bytes for the last one.
class PictureFileTest : public ScreenTest {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("palace_pictures_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    ScreenTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  void CopyPictures(std::initializer_list<const char*> names, std::size_t lastBytes = 420) {
    std::size_t i = 0;
    for (const char* name : names) {
      const std::string file = std::string(name) + ".PCE";
      std::filesystem::copy_file(PictureFolder() / file, folder_ / file);
      if (++i == names.size()) std::filesystem::resize_file(folder_ / file, lastBytes);
    }
  }
  // The status and message LoadPieceImages stopped with.
  pc::ProgramStop LoadStop() {
    StartMachine(12, folder_);
    try {
      LoadPieceImages();
    } catch (const pc::ProgramStop& stop) {
      return stop;
    }
    return {0, "no stop"};
  }
  std::filesystem::path folder_;
};

TEST_F(PictureFileTest, MissingPictureStopsNamingTheFile) {
  CopyPictures({"king1", "king2"});
  const pc::ProgramStop stop = LoadStop();
  EXPECT_EQ(stop.status, 1);
  EXPECT_EQ(stop.message, "Piece picture guard1.PCE is missing");
}

// A picture that is no regular file stops the program at once, never
// waiting for a FIFO's writer or reading a device for ever.
TEST_F(PictureFileTest, APictureThatIsNoFileStopsAtOnce) {
  CopyPictures({"king1", "king2"});
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  } cases[] = {
      {"fifo", [](const std::filesystem::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"device",
       [](const std::filesystem::path& path) {
         std::filesystem::create_symlink("/dev/zero", path);
       }},
      {"folder",
       [](const std::filesystem::path& path) { std::filesystem::create_directory(path); }},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder_ / "guard1.PCE");
    c.make(folder_ / "guard1.PCE");
    const pc::ProgramStop stop = LoadStop();
    EXPECT_EQ(stop.status, 1) << c.what;
    EXPECT_EQ(stop.message,
              "Piece picture guard1.PCE cannot be read: not a regular file: guard1.PCE")
        << c.what;
  }
}

TEST_F(PictureFileTest, ShortPictureStopsWithItsLength) {
  CopyPictures({"king1", "king2", "guard1"}, 100);
  const pc::ProgramStop stop = LoadStop();
  EXPECT_EQ(stop.status, 1);
  EXPECT_EQ(stop.message, "Piece picture guard1.PCE is 100 bytes long, 420 are needed");
}

TEST_F(PictureFileTest, APictureLargerThanItsBufferStopsNamingTheFile) {
  CopyPictures({"king1", "king2"});
  {
    std::fstream file(folder_ / "king2.PCE", std::ios::in | std::ios::out | std::ios::binary);
    file.write("\x20\x00\x40\x00", 4);  // 32 x 64 pixels: 1028 bytes of planes
  }
  const pc::ProgramStop stop = LoadStop();
  EXPECT_EQ(stop.status, 1);
  EXPECT_EQ(stop.message,
            "Piece picture king2.PCE is damaged: a picture of 32 x 64 pixels does not fit in "
            "420 bytes");
}

TEST_F(PictureFileTest, ExtraBytesAreIgnoredAndTheFileIsClosed) {
  CopyPictures({"king1", "king2", "guard1", "guard2", "eleph1", "eleph2", "horse1", "car1",
                "canon1", "horse2", "car2", "canon2", "pawn1", "pawn2"},
               500);
  CreatePieceImages();
  EXPECT_EQ(LoadStop().message, "no stop");
  EXPECT_EQ(PieceImages[13][0], 26);  // width and height of pawn2
  EXPECT_EQ(PieceImages[13][1], 26);
  pc::Open(1, "king1.PCE", pc::FileMode::Input, pc::Folder::Program);  // number 1 is free
  pc::Close(1);
}

// A piece put on a square of a fresh board from what it drew there before
// leaves every pixel of the screen as DrawPiece leaves it, in both modes, for
// every picture and every square; a changed picture or another geometry is
// drawn afresh.
class BareSquareTest : public ScreenTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    StartMachine(GetParam());
    CreatePieceImages();
    LoadPieceImages();
  }
  // The screen after DrawBoard and `draw` on every square of the board: the
  // boxes of two squares never meet, so one board holds all 90.
  std::vector<uint8_t> OnEverySquare(const std::function<void(int, int)>& draw) {
    DrawBoard();
    for (int rank = 1; rank <= kRanks; ++rank) {
      for (int file = 1; file <= kFiles; ++file) draw(file, rank);
    }
    return Pixels();
  }
  // Every square once by DrawPiece and twice from the pictures of bare
  // squares (the first may draw them, the second surely puts them back).
  void ExpectSameAsDrawPiece(PieceCode code) {
    const std::vector<uint8_t> drawn =
        OnEverySquare([&](int file, int rank) { DrawPiece(code, file, rank); });
    for (int pass = 1; pass <= 2; ++pass) {
      SCOPED_TRACE(pass);
      EXPECT_EQ(OnEverySquare([&](int file, int rank) { DrawPieceOnBareSquare(code, file, rank); }),
                drawn);
    }
  }
};

TEST_P(BareSquareTest, EveryPictureOnEverySquareIsDrawnToThePixel) {
  for (const PieceName& piece : kPieceNames) {
    SCOPED_TRACE(piece.name);
    ExpectSameAsDrawPiece(piece.code);
  }
}

TEST_P(BareSquareTest, RedrawScreenOfAPositionIsDrawnToThePixel) {
  SetUpInitialPosition();
  Board[5][6] = 'g';
  Board[2][5] = 'D';
  Board[9][10] = kEmpty;
  DrawBoard();
  for (int rank = 1; rank <= kRanks; ++rank) {
    for (int file = 1; file <= kFiles; ++file) {
      if (Board[file][rank] != kEmpty) DrawPiece(Board[file][rank], file, rank);
    }
  }
  const std::vector<uint8_t> drawn = Pixels();
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    RedrawScreen();
    EXPECT_EQ(Pixels(), drawn);
  }
}

TEST_P(BareSquareTest, AChangedPictureIsDrawnAfresh) {
  ExpectSameAsDrawPiece('E');
  // Another picture in the chariot's buffer: a horse.
  PieceImages[7] = PieceImages[6];
  ExpectSameAsDrawPiece('E');
  LoadPieceImages();
  ExpectSameAsDrawPiece('E');
}

TEST_P(BareSquareTest, AnotherModeBetweenIsForgotten) {
  ExpectSameAsDrawPiece('a');
  const int other = GetParam() == 12 ? 3 : 12;
  StartMachine(other);
  LoadPieceImages();
  ExpectSameAsDrawPiece('a');
  StartMachine(GetParam());
  LoadPieceImages();
  ExpectSameAsDrawPiece('a');
}

TEST_P(BareSquareTest, ACodeWithoutPictureIsADisc) {
  ExpectSameAsDrawPiece('Z');
}

INSTANTIATE_TEST_SUITE_P(Modes, BareSquareTest, ::testing::Values(12, 3));

}  // namespace
}  // namespace display_test

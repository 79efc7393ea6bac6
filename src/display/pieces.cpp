// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "display/pieces.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "display/geometry.h"
#include "mouse/mouse.h"
#include "pc/pc.h"

std::array<PieceImage, 14> PieceImages;

namespace {

constexpr int kBlack = 0;
constexpr int kBoardBlue = 1;
constexpr int kGreenFill = 2;
constexpr int kRedFill = 4;
constexpr int kLineGrey = 7;
constexpr int kCursorWhite = 15;
constexpr std::size_t kPictureBytes = 420;

struct PictureName {
  const char* baseName;
  PieceCode code;
};

// The order in which the buffers are created and the files read.
constexpr std::array<PictureName, 14> kPictures = {{{"king1", 'A'},
                                                    {"king2", 'a'},
                                                    {"guard1", 'B'},
                                                    {"guard2", 'b'},
                                                    {"eleph1", 'C'},
                                                    {"eleph2", 'c'},
                                                    {"horse1", 'D'},
                                                    {"car1", 'E'},
                                                    {"canon1", 'F'},
                                                    {"horse2", 'd'},
                                                    {"car2", 'e'},
                                                    {"canon2", 'f'},
                                                    {"pawn1", 'G'},
                                                    {"pawn2", 'g'}}};

// The buffer index of `code`, or -1 for a code without a picture.
int PictureIndex(PieceCode code) {
  for (std::size_t i = 0; i < kPictures.size(); ++i) {
    if (kPictures[i].code == code) return static_cast<int>(i);
  }
  return -1;
}

int X(int file) {
  return ScreenGeometry.FileX[file];
}
int Y(int rank) {
  return ScreenGeometry.RankY[rank];
}

// Reads the 420 bytes of `fileName` into `image`, or stops the program with a
// message saying what is wrong with the file.
void LoadPicture(const std::string& fileName, PieceImage& image) {
  std::array<uint8_t, kPictureBytes> bytes{};
  std::size_t count = 0;
  bool open = false;
  try {
    pc::Open(1, fileName, pc::FileMode::Input, pc::Folder::Program);
    open = true;
    count = pc::GetBytes(1, bytes);
    pc::Close(1);
  } catch (const pc::PlatformError& error) {
    if (open) pc::Close(1);
    if (error.number() == pc::kFileNotFound) {
      pc::Stop(1, "Piece picture " + fileName + " is missing");
    }
    pc::Stop(1, "Piece picture " + fileName + " cannot be read: " + error.what());
  }
  if (count < kPictureBytes) {
    pc::Stop(1, "Piece picture " + fileName + " is " + std::to_string(count) +
                    " bytes long, 420 are needed");
  }
  for (std::size_t word = 0; word < image.size(); ++word) {
    image[word] = static_cast<int16_t>(bytes[2 * word] | bytes[2 * word + 1] << 8);
  }
  // The picture must fit its buffer: 4 bytes of size, then four planes of
  // ceil(width / 8) bytes for each row.
  const int width = image[0];
  const int height = image[1];
  if (width < 1 || height < 1 ||
      4 + 4 * ((width + 7) / 8) * height > static_cast<int>(kPictureBytes)) {
    pc::Stop(1, "Piece picture " + fileName + " is damaged: a picture of " + std::to_string(width) +
                    " x " + std::to_string(height) + " pixels does not fit in 420 bytes");
  }
}

// The segments of the palace diagonals that pass through the point of
// (file, rank), redrawn after the square was cleared. They approximate the
// slope of the full diagonals.
void RedrawPalaceDiagonals(int file, int rank, int x, int y, int h) {
  const bool topCorner = rank == 1 || rank == 8;
  const bool bottomCorner = rank == 3 || rank == 10;
  if (file == 4 && topCorner) pc::Line(x, y, x + h + 3, y + h, kLineGrey);
  if (file == 6 && topCorner) pc::Line(x, y, x - h, y + h - 4, kLineGrey);
  if (file == 4 && bottomCorner) pc::Line(x, y, x + h + 3, y - h, kLineGrey);
  if (file == 6 && bottomCorner) pc::Line(x, y, x - h, y - h + 4, kLineGrey);
  if (file == 5 && (rank == 2 || rank == 9)) {
    pc::Line(x - h - 2, y - h + 2, x + h + 1, y + h - 2, kLineGrey);
    pc::Line(x + h + 1, y - h + 2, x - h - 2, y + h - 2, kLineGrey);
  }
}

struct SavedPixel {
  int x, y, colour;
};

// The pixels of the picture's rectangle at (left, top) that lie outside the
// square box of half size h around (x, y). In mode 3 a 26-pixel picture 7
// pixels left of and above the point reaches 3 pixels past the box of 15 to
// the right and below, where ClearSquare would never take it away again.
std::vector<SavedPixel> PixelsBeyondTheBox(const PieceImage& image, int left, int top, int x, int y,
                                           int h) {
  std::vector<SavedPixel> saved;
  const int right = left + image[0];
  // Columns [from, to) of the row; a row through the box keeps only the
  // columns either side of it (not a test per pixel: a full redraw asks for
  // this 32 times).
  const auto save = [&](int row, int from, int to) {
    for (int column = from; column < to; ++column) {
      saved.push_back({column, row, pc::Point(column, row)});
    }
  };
  for (int row = top; row < top + image[1]; ++row) {
    if (std::abs(row - y) > h) {
      save(row, left, right);
    } else {
      save(row, left, std::min(right, x - h));
      save(row, std::max(left, x + h + 1), right);
    }
  }
  return saved;
}

// Cuts the cross of an empty point back where the board has no line.
void CutBackCross(int file, int rank, int x, int y, int h) {
  const bool innerFile = file != 1 && file != 9;
  if (rank == 5 && innerFile) pc::FilledBox(x - h, y + 1, x + h, y + h, kBoardBlue);
  if (rank == 6 && innerFile) pc::FilledBox(x - h, y - h, x + h, y - 1, kBoardBlue);
  if (rank == 10) pc::FilledBox(x - h, y + 1, x + h, y + h, kBoardBlue);
  if (file == 1) pc::FilledBox(x - h, y - h, x - 1, y + h, kBoardBlue);
  if (rank == 1) pc::FilledBox(x - h, y - h, x + h, y - 1, kBoardBlue);
  if (file == 9) pc::FilledBox(x + 1, y - h, x + h, y + h, kBoardBlue);
}

// Puts back the grid pixels where the lines cross the cursor outline of an
// empty point.
void RestoreGridCrossings(int file, int rank, int x, int y, int h) {
  const bool edgeFile = file == 1 || file == 9;
  if (file != 1) pc::PSet(x - h, y, kLineGrey);
  if (file != 9) pc::PSet(x + h, y, kLineGrey);
  if ((rank != 1 && rank != 6) || (rank == 6 && edgeFile)) pc::PSet(x, y - h, kLineGrey);
  if ((rank != 10 && rank != 5) || (rank == 5 && edgeFile)) pc::PSet(x, y + h, kLineGrey);
}

// What DrawPiece leaves in the box of each square of a board just drawn by
// DrawBoard, by picture, file and rank: it depends only on the mode, the
// geometry and the picture, so a redraw puts the box back in one PUT instead
// of two circles, two flood fills and a picture each time (a full redraw
// draws 32 of them). The pixels beyond the box are the board's own again
// after a piece is drawn, and the boxes of two squares never meet, so the box
// is all a piece changes on such a board.
class BareSquareDrawings {
 public:
  // The box of `index`'s picture at (file, rank), empty when it has not been
  // drawn with this mode, geometry and picture; forgets what another
  // geometry or picture drew.
  std::vector<int16_t>& Find(int index, int file, int rank) {
    const int mode = pc::ScreenMode();
    if (mode != mode_ || !(ScreenGeometry == geometry_)) {
      boxes_.clear();
      mode_ = mode;
      geometry_ = ScreenGeometry;
    }
    if (PieceImages[index] != pictures_[index]) {
      std::erase_if(boxes_, [index](const auto& entry) { return entry.first / kSquares == index; });
      pictures_[index] = PieceImages[index];
    }
    return boxes_[index * kSquares + (file - 1) * kRanks + rank - 1];
  }

 private:
  static constexpr int kSquares = kFiles * kRanks;
  int mode_ = -1;
  ScreenGeometryRecord geometry_;
  std::array<PieceImage, kPictures.size()> pictures_{};
  // Only the squares drawn so far: a redraw of a game draws a few dozen.
  std::unordered_map<int, std::vector<int16_t>> boxes_;
};

BareSquareDrawings& Drawings() {
  static BareSquareDrawings drawings;
  return drawings;
}

// Words of a GET of a w x h rectangle in any mode (four planes at most).
std::size_t BoxWords(int w, int h) {
  return 2 + (4 * static_cast<std::size_t>((w + 7) / 8) * h + 1) / 2;
}

}  // namespace

void CreatePieceImages() {
  for (PieceImage& image : PieceImages) image.fill(0);
}

void LoadPieceImages() {
  for (std::size_t i = 0; i < kPictures.size(); ++i) {
    LoadPicture(std::string(kPictures[i].baseName) + ".PCE", PieceImages[i]);
  }
}

int PictureOffset() {
  const double h = ScreenGeometry.HalfSize;
  return static_cast<int>(std::lround(std::sqrt(2.0 * h * h))) / 2 - 3;
}

void DrawPiece(PieceCode code, int file, int rank) {
  const int x = X(file);
  const int y = Y(rank);
  const int h = ScreenGeometry.HalfSize;
  const int offset = PictureOffset();
  const int rim = pc::HighestColour();
  MouseHide();
  pc::Circle(x, y, h, kBlack);
  pc::Paint(x, y, kBlack, kBlack);
  const int index = PictureIndex(code);
  std::vector<SavedPixel> beyond;
  if (index >= 0) {
    beyond = PixelsBeyondTheBox(PieceImages[index], x - offset, y - offset, x, y, h);
    pc::PutImage(x - offset, y - offset, PieceImages[index]);
  }
  pc::Circle(x, y, h, rim);
  pc::Paint(x - offset, y - offset, IsGreen(code) ? kGreenFill : kRedFill, rim);
  // A piece covers its square's box and nothing beyond it.
  for (const SavedPixel& pixel : beyond) pc::PSet(pixel.x, pixel.y, pixel.colour);
  MouseShow();
}

void ClearSquare(int file, int rank) {
  const int x = X(file);
  const int y = Y(rank);
  const int h = ScreenGeometry.HalfSize;
  MouseHide();
  pc::FilledBox(x - h, y - h, x + h, y + h, kBoardBlue);
  pc::Line(x - h, y, x + h, y, kLineGrey);
  pc::Line(x, y - h, x, y + h, kLineGrey);
  CutBackCross(file, rank, x, y, h);
  RedrawPalaceDiagonals(file, rank, x, y, h);
  MouseShow();
}

void EraseCursorMark(int file, int rank) {
  const int x = X(file);
  const int y = Y(rank);
  const int h = ScreenGeometry.HalfSize;
  MouseHide();
  pc::Box(x - h, y - h, x + h, y + h, kBoardBlue);
  if (Board[file][rank] == kEmpty) {
    RestoreGridCrossings(file, rank, x, y, h);
  } else {
    DrawPiece(Board[file][rank], file, rank);
  }
  MouseShow();
}

void DrawCursorMark(int file, int rank) {
  const int x = X(file);
  const int y = Y(rank);
  const int h = ScreenGeometry.HalfSize;
  MouseHide();
  pc::Box(x - h, y - h, x + h, y + h, kCursorWhite);
  MouseShow();
}

void DrawPieceOnBareSquare(PieceCode code, int file, int rank) {
  const int index = PictureIndex(code);
  if (index < 0) return DrawPiece(code, file, rank);
  std::vector<int16_t>& box = Drawings().Find(index, file, rank);
  const int h = ScreenGeometry.HalfSize;
  const int left = X(file) - h;
  const int top = Y(rank) - h;
  if (!box.empty()) {
    MouseHide();
    pc::PutImage(left, top, box);
    MouseShow();
    return;
  }
  DrawPiece(code, file, rank);
  box.resize(BoxWords(2 * h + 1, 2 * h + 1));
  pc::GetImage(left, top, left + 2 * h, top + 2 * h, box);
}

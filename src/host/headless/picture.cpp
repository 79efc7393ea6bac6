// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/headless/picture.h"

#include "host/png.h"

namespace headless {

namespace {

// The pointer, hot spot at the top left: 'X' outline (black), 'o' fill
// (white), blank transparent.
constexpr const char* kPointer[] = {
    "X          ", "XX         ", "XoX        ", "XooX       ", "XoooX      ",
    "XooooX     ", "XoooooX    ", "XooooooX   ", "XoooooooX  ", "XooooXXXXX ",
    "XooXooX    ", "XoX XooX   ", "XX   XooX  ", "      XooX ", "       XX  ",
};

// Points off the picture are dropped, so a pointer near the right or bottom edge is cut off there
// instead of writing past a row or the buffer.
void PutRgb(Picture& picture, int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
  // Three bytes a pixel, row by row: in a picture 640 wide, x 5 and y 2 give (2 * 640 + 5) * 3 =
  // 3855.
  std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
  picture.rgb[at] = static_cast<uint8_t>(rgb >> 16);
  picture.rgb[at + 1] = static_cast<uint8_t>(rgb >> 8);
  picture.rgb[at + 2] = static_cast<uint8_t>(rgb);
}

// Blanks in the pattern write nothing, so the screen shows through around the arrow.
void DrawPointer(Picture& picture, int hotX, int hotY) {
  int row = 0;
  for (const char* line : kPointer) {
    for (int column = 0; line[column] != 0; ++column) {
      if (line[column] == 'X') PutRgb(picture, hotX + column, hotY + row, 0x000000);
      if (line[column] == 'o') PutRgb(picture, hotX + column, hotY + row, 0xFFFFFF);
    }
    ++row;
  }
}

}  // namespace

Picture CapturePicture(pc::Machine& machine) {
  const pc::Video& video = machine.video();
  Picture picture;
  picture.width = video.width();
  picture.height = video.height();
  picture.rgb = host::IndexedToRgb(video.pixels(0), video.palette());
  const pc::MouseDriver& mouse = machine.mouse();
  // The pointer is drawn last and into the RGB copy only; the machine's own pixels stay as they
  // are. Width and height must be set by now, as PutRgb clips against them.
  if (mouse.pointerVisible()) DrawPointer(picture, mouse.x(), mouse.y());
  return picture;
}

bool WritePng(const std::filesystem::path& path, const Picture& picture) {
  return host::WritePng(path, picture.width, picture.height, picture.rgb);
}

}  // namespace headless

#include "host/headless/picture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>

namespace headless {

namespace {

// The pointer, hot spot at the top left: 'X' outline (black), 'o' fill
// (white), blank transparent.
constexpr const char* kPointer[] = {
    "X          ", "XX         ", "XoX        ", "XooX       ", "XoooX      ",
    "XooooX     ", "XoooooX    ", "XooooooX   ", "XoooooooX  ", "XooooXXXXX ",
    "XooXooX    ", "XoX XooX   ", "XX   XooX  ", "      XooX ", "       XX  ",
};

void PutRgb(Picture& picture, int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
  std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
  picture.rgb[at] = static_cast<uint8_t>(rgb >> 16);
  picture.rgb[at + 1] = static_cast<uint8_t>(rgb >> 8);
  picture.rgb[at + 2] = static_cast<uint8_t>(rgb);
}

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
  picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
  const auto& palette = video.palette();
  const std::vector<uint8_t>& pixels = video.pixels(0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      PutRgb(picture, x, y, palette[pixels[static_cast<std::size_t>(y) * picture.width + x] & 15]);
    }
  }
  const pc::MouseDriver& mouse = machine.mouse();
  if (mouse.pointerVisible()) DrawPointer(picture, mouse.x(), mouse.y());
  return picture;
}

bool WritePng(const std::filesystem::path& path, const Picture& picture) {
  // Encoded in memory and written here: stb's own file writer does not
  // report a failed write, so a full disk would leave an empty file unseen.
  int length = 0;
  unsigned char* png = stbi_write_png_to_mem(picture.rgb.data(), picture.width * 3, picture.width,
                                             picture.height, 3, &length);
  if (!png) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file && std::fwrite(png, 1, static_cast<std::size_t>(length), file) ==
                             static_cast<std::size_t>(length);
  if (file && std::fclose(file) != 0) written = false;
  STBIW_FREE(png);
  return written;
}

}  // namespace headless

#include "host/png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>

namespace host {

std::vector<uint8_t> IndexedToRgb(const std::vector<uint8_t>& pixels,
                                  const std::array<uint32_t, 16>& palette) {
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (const uint8_t index : pixels) {
    const uint32_t colour = palette[index & 0x0F];
    rgb.push_back(static_cast<uint8_t>(colour >> 16));
    rgb.push_back(static_cast<uint8_t>(colour >> 8));
    rgb.push_back(static_cast<uint8_t>(colour));
  }
  return rgb;
}

bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<uint8_t>& rgb) {
  // Encoded in memory and written here: stb's own file writer does not
  // report a failed write, so a full disk would leave an empty file unseen.
  int length = 0;
  unsigned char* png = stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &length);
  if (!png) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file && std::fwrite(png, 1, static_cast<std::size_t>(length), file) ==
                             static_cast<std::size_t>(length);
  if (file && std::fclose(file) != 0) written = false;
  STBIW_FREE(png);
  return written;
}

}  // namespace host

#include "host/sdl/screenshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <system_error>

namespace host {
namespace {

// Past this many pictures in one folder the key gives up rather than search on.
constexpr int kMostShots = 9999;

std::vector<uint8_t> ToRgb(const std::vector<uint8_t>& pixels,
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

}  // namespace

ShotResult WriteScreenshot(const std::filesystem::path& folder, int width, int height,
                           const std::vector<uint8_t>& pixels,
                           const std::array<uint32_t, 16>& palette) {
  for (int number = 1; number <= kMostShots; ++number) {
    const std::string name = "palace-rivers-" + std::to_string(number) + ".png";
    const std::filesystem::path path = folder / name;
    std::error_code error;
    if (std::filesystem::exists(path, error) || error) continue;
    const std::vector<uint8_t> rgb = ToRgb(pixels, palette);
    if (stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) == 0) {
      return ShotResult{false, "cannot write " + path.string()};
    }
    return ShotResult{true, name};
  }
  return ShotResult{false, "no free picture name in " + folder.string()};
}

}  // namespace host

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The picture converter run as the build runs it: a map in, a .PCE out.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PcegenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("palace_pcegen_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs pcegen on `map`; returns its exit status, its message in `message`.
  int Run(const std::string& map, std::string& message) {
    std::ofstream(folder_ / "map.txt") << map;
    fs::remove(folder_ / "out.PCE");
    const std::string command =
        std::string(PALACE_BIN_DIR) + "/pcegen " + (folder_ / "map.txt").string() + " " +
        (folder_ / "out.PCE").string() + " 2>" + (folder_ / "err.txt").string();
    const int result = std::system(command.c_str());
    std::ifstream err(folder_ / "err.txt");
    message.assign(std::istreambuf_iterator<char>(err), {});
    return WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  }
  std::vector<uint8_t> Output() {
    std::ifstream in(folder_ / "out.PCE", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path folder_;
};

// A map of background with stroke pixels where `strokes` says.
std::string Map(const std::string& header, std::vector<std::pair<int, int>> strokes = {},
                int rows = 26, int columns = 26) {
  std::vector<std::string> lines(rows, std::string(columns, '.'));
  for (auto [x, y] : strokes) lines[y][x] = '#';
  std::string text = header + "\n";
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST_F(PcegenTest, EncodesPlanesRowsAndSideColour) {
  std::string message;
  ASSERT_EQ(Run(Map("# car2 x green", {{0, 1}, {9, 1}, {25, 25}}), message), 0) << message;
  const std::vector<uint8_t> bytes = Output();
  ASSERT_EQ(bytes.size(), 420u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
            (std::vector<uint8_t>{26, 0, 26, 0}));
  // Row 0: background 2 everywhere, so plane 1 holds all 26 pixels.
  const std::array<uint8_t, 16> row0 = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(row0.begin(), row0.end(), bytes.begin() + 4));
  // Row 1: strokes (15) at x 0 and 9 set every plane.
  const std::array<uint8_t, 16> row1 = {0x80, 0x40, 0, 0, 0xFF, 0xFF, 0xFF, 0xC0,
                                        0x80, 0x40, 0, 0, 0x80, 0x40, 0,    0};
  EXPECT_TRUE(std::equal(row1.begin(), row1.end(), bytes.begin() + 20));
  // The last pixel of the last row is bit 6 of each plane's fourth byte:
  // planes 2 and 3 hold the stroke alone, plane 1 the background beside it too.
  EXPECT_EQ(bytes[411], 0xC0);
  EXPECT_EQ(bytes[415], 0x40);
  EXPECT_EQ(bytes[419], 0x40);

  ASSERT_EQ(Run(Map("# car1 x red"), message), 0) << message;
  const std::vector<uint8_t> red = Output();
  EXPECT_EQ(red[4 + 2 * 4], 0xFF);  // background 4: plane 2
  EXPECT_EQ(red[4 + 1 * 4], 0);
}

TEST_F(PcegenTest, RefusesMalformedMaps) {
  const struct {
    std::string map;
    std::string says;
  } cases[] = {
      {"", "empty"},
      {Map("king1 x red"), "line 1"},
      {Map("# king1 x blue"), "red or green"},
      {Map("# king1 x red", {}, 25), "25 rows"},
      {Map("# king1 x red", {}, 27), "more than 26 rows"},
      {Map("# king1 x red", {}, 26, 25), "25 characters"},
      {Map("# king1 x red", {{0, 0}}), "top-left"},
      {"# king1 x red\n" + std::string(26, '.') + "\n" + std::string(12, '.') + "o" +
           std::string(13, '.') + "\n",
       "column 13"},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(Run(c.map, message), 2) << c.says;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(folder_ / "out.PCE")) << c.says;
  }
}

}  // namespace

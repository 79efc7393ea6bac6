// The reading of small files the user names, and the quoting of their values
// in messages: what a script and the modem's phonebook are read through.

#include "pc/bounded_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace pc {
namespace {

namespace fs = std::filesystem;

class BoundedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) / ("bounded-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return folder_ / name;
  }
  // The reason ReadBoundedFile gives, or "" when it read the file.
  static std::string Refusal(const fs::path& path, std::uintmax_t largest) {
    try {
      ReadBoundedFile(path, largest);
      return "";
    } catch (const BoundedFileError& error) {
      return error.what();
    }
  }
  fs::path folder_;
};

TEST_F(BoundedFileTest, ReadsARegularFileUpToItsLimitAndRefusesTheRestAtOnce) {
  const fs::path fifo = folder_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    fs::path path;
    std::uintmax_t largest;
    std::string refusal;
  };
  const Case cases[] = {
      {Write("book", "555 host:1\n"), 11, ""},
      {Write("big", std::string(12, 'x')), 11, "larger than 11 bytes"},
      {fifo, 11, "not a regular file"},  // no writer: opened without waiting
      {"/dev/zero", 1 << 20, "not a regular file"},
      {folder_, 1 << 20, "not a regular file"},
      {folder_ / "missing", 11, "No such file or directory"},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Refusal(c.path, c.largest), c.refusal) << c.path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.path;
  }
  EXPECT_EQ(ReadBoundedFile(folder_ / "book", 11), "555 host:1\n");
}

TEST(QuotedValue, EscapesControlBytesAndCutsAtEightyCharacters) {
  struct Case {
    std::string value;
    std::string quoted;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"plain text", "\"plain text\""},
      {"tab\tcr\rlf\n", "\"tab\\tcr\\rlf\\n\""},
      {"\x1b[2J\x7f", "\"\\x1B[2J\\x7F\""},
      {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
      {std::string(80, 'a'), "\"" + std::string(80, 'a') + "\""},
      {std::string(81, 'a'), "\"" + std::string(80, 'a') + "\"..."},
      {std::string(300000000 / 1000, 'b'), "\"" + std::string(80, 'b') + "\"..."},
      {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},  // bytes above 7Fh are left as they are
  };
  for (const Case& c : cases) EXPECT_EQ(QuotedValue(c.value), c.quoted) << c.quoted;
}

}  // namespace
}  // namespace pc

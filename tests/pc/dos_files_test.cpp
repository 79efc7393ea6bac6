// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "pc/platform_error.h"
#include "support/platform_errors.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// Gives a test its own folder with two subfolders, "program" and "current", which stand for the
// two folders that DosFiles is built with. Files are made and checked behind its back with plain
// file calls, so a test does not rely on DosFiles to judge itself.
class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes that run side by side apart. create_directories
    // accepts a folder that is already there, so a shared name would mix their files without an
    // error.
    folder_ =
        fs::temp_directory_path() / ("dos_files_test_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_ / "program");
    fs::create_directories(folder_ / "current");
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path Current() const { return folder_ / "current"; }
  fs::path Program() const { return folder_ / "program"; }

  void MakeFile(const fs::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
  }

  // Reads from the present position until ReadByte gives nothing, and leaves the number open. A
  // second call without reopening therefore yields an empty string, which is why tests close and
  // open again between two reads.
  std::string ReadAll(DosFiles& files, int number) {
    std::string text;
    while (auto byte = files.ReadByte(number)) text.push_back(static_cast<char>(*byte));
    return text;
  }

  fs::path folder_;
};

TEST_F(DosFilesTest, NameCheck) {
  // These go up to the full eight characters and three of extension, as in 12345678.123, and lower
  // case is accepted.
  const char* good[] = {"A", "XQGAME.G00", "king1.PCE", "12345678.123", "A-B_C.$$$", "~{}.!#"};
  // One character too many on either side of the dot is refused (123456789, A.1234), as are an
  // empty base (.G00), a dot with nothing after it (A.) and a second dot.
  const char* bad[] = {"",   ".G00", "123456789", "A.1234", "A.B.C", "A B", "A*", "A?.TXT", "A+B",
                       "A.", "A;B",  "A\"",       "A<B",    "A[1]",  "A=B", ",",  "A|B",    "."};
  for (const char* name : good) EXPECT_TRUE(DosFiles::IsValidDosName(name)) << name;
  for (const char* name : bad) EXPECT_FALSE(DosFiles::IsValidDosName(name)) << name;
}

TEST_F(DosFilesTest, OpensAFileWhateverTheCaseOfItsName) {
  MakeFile(Current() / "Game.g01", "abc");
  DosFiles files(Current(), Program());
  // Neither spelling used here equals the name on disk, Game.g01, so an exact lookup would miss it
  // on a case-sensitive file system.
  files.Open(1, "GAME.G01", FileMode::Input);
  EXPECT_EQ(ReadAll(files, 1), "abc");
  files.Close(1);
  files.Open(1, "game.G01", FileMode::Input);
  EXPECT_EQ(ReadAll(files, 1), "abc");
}

TEST_F(DosFilesTest, ReadsFromTheProgramFolderWhenAsked) {
  MakeFile(Program() / "KING1.PCE", "k");
  DosFiles files(Current(), Program());
  // The default folder is the current one, and a miss there does not fall back to the program
  // folder.
  EXPECT_EQ(ErrorNumberOf([&] { files.Open(1, "king1.pce", FileMode::Input); }), kFileNotFound);
  files.Open(1, "king1.pce", FileMode::Input, Folder::Program);
  EXPECT_EQ(ReadAll(files, 1), "k");
}

TEST_F(DosFilesTest, CreatesNewFilesInUpperCaseAndRewritesExistingOnes) {
  DosFiles files(Current(), Program());
  files.Open(2, "newgame.g05", FileMode::Output);
  files.Write(2, "(;GM[7])");
  files.Close(2);
  // The pair of checks needs a case-sensitive file system: elsewhere the lower-case name would be
  // found too.
  EXPECT_TRUE(fs::exists(Current() / "NEWGAME.G05"));
  EXPECT_FALSE(fs::exists(Current() / "newgame.g05"));

  // The old text has 15 characters and the new one 3, so a rewrite that failed to truncate would
  // leave a tail for the read below to show.
  MakeFile(Current() / "old.txt", "a long old text");
  files.Open(2, "OLD.TXT", FileMode::Output);
  files.Write(2, "new");
  files.Close(2);
  EXPECT_FALSE(fs::exists(Current() / "OLD.TXT"));  // the existing name is kept
  files.Open(3, "old.txt", FileMode::Input);
  EXPECT_EQ(ReadAll(files, 3), "new");
}

TEST_F(DosFilesTest, InputAtTheEndOfTheFileGivesNothing) {
  MakeFile(Current() / "TWO", "xy");
  DosFiles files(Current(), Program());
  files.Open(1, "TWO", FileMode::Input);
  uint8_t bytes[8] = {};
  EXPECT_EQ(files.Read(1, bytes), 2u);
  EXPECT_EQ(bytes[0], 'x');
  // The end of the file is a count of 0 or an empty optional, not an error, and asking again gives
  // the same answer.
  EXPECT_EQ(files.Read(1, bytes), 0u);
  EXPECT_FALSE(files.ReadByte(1));
  EXPECT_FALSE(files.ReadByte(1));
}

TEST_F(DosFilesTest, BinaryFilesAreCreatedAndReadAfterWriting) {
  DosFiles files(Current(), Program());
  files.Open(4, "data.bin", FileMode::Binary);
  files.Write(4, "hello");
  // Closing and reopening puts the position back at the start; the second spelling must find the
  // file made by the first.
  files.Close(4);
  files.Open(4, "DATA.BIN", FileMode::Binary);
  EXPECT_EQ(ReadAll(files, 4), "hello");
}

TEST_F(DosFilesTest, ErrorNumbers) {
  MakeFile(Current() / "HERE.TXT", "x");
  fs::create_directories(Current() / "SUB");
  DosFiles files(Current(), Program());
  // Number 1 stays open on HERE.TXT to the end of the test. The checks for a number in use, a file
  // in use, a wrong mode and a refused removal depend on it.
  files.Open(1, "here.txt", FileMode::Input);

  EXPECT_EQ(ErrorNumberOf([&] { files.Open(2, "MISSING.TXT", FileMode::Input); }), kFileNotFound);
  EXPECT_EQ(ErrorNumberOf([&] { files.Open(1, "OTHER.TXT", FileMode::Output); }), kFileAlreadyOpen);
  // Here the number is free but the file is not: it is recognised as open although it was opened
  // as here.txt.
  EXPECT_EQ(ErrorNumberOf([&] { files.Open(2, "HERE.TXT", FileMode::Input); }), kFileAlreadyOpen);
  EXPECT_EQ(ErrorNumberOf([&] { files.Open(2, "BAD*NAME", FileMode::Output); }), kBadFileName);
  EXPECT_EQ(ErrorNumberOf([&] { files.Open(2, "TOOLONGNAME", FileMode::Output); }), kBadFileName);
  // SUB exists, yet a name with a separator or a drive letter is refused as a path instead of
  // being followed.
  EXPECT_EQ(ErrorNumberOf([&] { files.Open(2, "SUB\\A.TXT", FileMode::Output); }), kPathNotFound);
  EXPECT_EQ(ErrorNumberOf([&] { files.Open(2, "SUB/A.TXT", FileMode::Output); }), kPathNotFound);
  EXPECT_EQ(ErrorNumberOf([&] { files.Open(2, "C:A.TXT", FileMode::Input); }), kPathNotFound);
  // The lookup ignores case for folders as well, so "sub" finds SUB and fails because it is no
  // regular file, not because it is missing.
  EXPECT_EQ(ErrorNumberOf([&] { files.Open(2, "sub", FileMode::Input); }), kPathFileAccessError);
  EXPECT_EQ(ErrorNumberOf([&] { files.Open(0, "A.TXT", FileMode::Output); }), kBadFileNameOrNumber);
  EXPECT_EQ(ErrorNumberOf([&] { files.Open(256, "A.TXT", FileMode::Output); }),
            kBadFileNameOrNumber);
  EXPECT_EQ(ErrorNumberOf([&] { files.ReadByte(9); }), kBadFileNameOrNumber);
  EXPECT_EQ(ErrorNumberOf([&] { files.Write(9, "x"); }), kBadFileNameOrNumber);
  EXPECT_EQ(ErrorNumberOf([&] { files.Write(1, "x"); }), kBadFileMode);
  files.Open(3, "OUT.TXT", FileMode::Output);
  EXPECT_EQ(ErrorNumberOf([&] { files.ReadByte(3); }), kBadFileMode);
  files.Close(3);
  EXPECT_EQ(ErrorNumberOf([&] { files.Remove("here.txt"); }), kFileAlreadyOpen);
  // Opens with numbers 0 and 256 must fail before the file is created; otherwise A.TXT would be
  // left behind.
  EXPECT_FALSE(fs::exists(Current() / "A.TXT"));
  EXPECT_EQ(ReadAll(files, 1), "x");  // the refused write changed nothing
}

// Only regular files are opened, at once whatever the entry is; a file is
// never created or written through a symbolic link, dangling or not.
TEST_F(DosFilesTest, SpecialEntriesAndLinks) {
  MakeFile(Current() / "REAL.TXT", "real");
  // Nothing holds the other end of this pipe, so an ordinary blocking open would hang the test
  // instead of failing it.
  ASSERT_EQ(mkfifo((Current() / "FIFO.TXT").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", Current() / "ZERO.TXT");
  fs::create_symlink(Current() / "REAL.TXT", Current() / "TOREAL.TXT");
  fs::create_symlink(folder_ / "elsewhere.txt", Current() / "DANGLING.TXT");
  const struct {
    const char* name;
    FileMode mode;
    // 0 means the open must succeed, since ErrorNumberOf gives 0 when nothing was raised.
    int error;
  } cases[] = {
      {"FIFO.TXT", FileMode::Input, kPathFileAccessError},
      {"FIFO.TXT", FileMode::Output, kPathFileAccessError},
      {"FIFO.TXT", FileMode::Binary, kPathFileAccessError},
      {"ZERO.TXT", FileMode::Input, kPathFileAccessError},
      {"ZERO.TXT", FileMode::Output, kFileAlreadyExists},
      {"TOREAL.TXT", FileMode::Input, 0},  // reading through a link is harmless
      {"TOREAL.TXT", FileMode::Output, kFileAlreadyExists},
      {"TOREAL.TXT", FileMode::Binary, kFileAlreadyExists},
      {"DANGLING.TXT", FileMode::Input, kFileNotFound},
      {"DANGLING.TXT", FileMode::Output, kFileAlreadyExists},
      {"DANGLING.TXT", FileMode::Binary, kFileAlreadyExists},
  };
  DosFiles files(Current(), Program());
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorNumberOf([&] { files.Open(1, c.name, c.mode); }), c.error) << c.name;
    // Frees number 1 after a successful open; after a refused one it does nothing. Without it the
    // case after TOREAL.TXT would report a number in use.
    files.Close(1);
  }
  EXPECT_FALSE(fs::exists(folder_ / "elsewhere.txt"));
  files.Open(2, "REAL.TXT", FileMode::Input);
  EXPECT_EQ(ReadAll(files, 2), "real");
  EXPECT_EQ(files.Length(2), 4u);
  // Names lists links and special entries too, even those Open refuses. Sorting makes the
  // comparison independent of directory order.
  std::vector<std::string> names = files.Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DANGLING.TXT", "FIFO.TXT", "REAL.TXT", "TOREAL.TXT",
                                             "ZERO.TXT"}));
}

// A disk with little space left: a write writes what fits, then fails with 61.
TEST_F(DosFilesTest, AFullDiskTakesWhatFitsAndRefusesTheRest) {
  DosFiles files(Current(), Program());
  // Of the 5 bytes, "abc" takes 3. "defg" then gets "de" onto the disk before failing, "h" finds
  // no room, and an empty write still succeeds because it needs none.
  files.SetFreeSpace(5);
  files.Open(1, "FULL.TXT", FileMode::Output);
  files.Write(1, "abc");
  EXPECT_EQ(ErrorNumberOf([&] { files.Write(1, "defg"); }), kDiskFull);
  EXPECT_EQ(ErrorNumberOf([&] { files.Write(1, "h"); }), kDiskFull);
  EXPECT_EQ(ErrorNumberOf([&] { files.Write(1, ""); }), 0);
  files.Close(1);
  std::ifstream in(Current() / "FULL.TXT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abcde");
}

TEST_F(DosFilesTest, PermissionRefusedIsSeventy) {
  MakeFile(Current() / "LOCKED.TXT", "x");
  fs::permissions(Current() / "LOCKED.TXT", fs::perms::owner_read);
  DosFiles files(Current(), Program());
  // A user who may write any file gets no error here, so the test is skipped, not failed.
  int error = ErrorNumberOf([&] { files.Open(1, "LOCKED.TXT", FileMode::Output); });
  if (error == 0) GTEST_SKIP() << "running with the right to write any file (root)";
  EXPECT_EQ(error, kPermissionDenied);
}

TEST_F(DosFilesTest, KillDeletesWhateverTheCaseAndIgnoresAMissingFile) {
  MakeFile(Current() / "Gone.G00", "x");
  DosFiles files(Current(), Program());
  files.Remove("GONE.G00");
  EXPECT_FALSE(fs::exists(Current() / "Gone.G00"));
  EXPECT_EQ(ErrorNumberOf([&] { files.Remove("GONE.G00"); }), 0);
  EXPECT_EQ(ErrorNumberOf([&] { files.Remove("A/B"); }), kPathNotFound);
}

TEST_F(DosFilesTest, CloseOfANumberNotOpenDoesNothingAndFreesTheNumber) {
  MakeFile(Current() / "A.TXT", "a");
  DosFiles files(Current(), Program());
  files.Close(7);
  files.Open(7, "A.TXT", FileMode::Input);
  files.Close(7);
  // Opening the same file under the same number again proves that Close released both.
  files.Open(7, "A.TXT", FileMode::Input);
  files.CloseAll();
  EXPECT_EQ(ErrorNumberOf([&] { files.ReadByte(7); }), kBadFileNameOrNumber);
}

}  // namespace
}  // namespace pc

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/headless/script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace headless {
namespace {

// Turns script text into steps and checks the result at three levels: single key names, whole
// scripts, and script files on disk. The parser tests hand their text straight to ParseScript,
// while the fixture at the end makes a folder of files for ReadScriptFile, which returns text and
// parses nothing. Expected indices and line numbers follow from the order of lines in each script,
// so a line added to a script shifts the numbers checked after it.
TEST(ScriptTest, KeyNamesHaveTheirPcScanCodesAndCharacters) {
  struct Case {
    const char* name;
    uint8_t character;
    uint8_t scanCode;
  };
  // A name matches in either case ("enter" as "Enter"), but a single letter keeps its own, so "Q"
  // gives 'Q'. Keys that type nothing have character 0. A shifted sign has the scan code of its
  // key on a US keyboard: '*' has 0x09, that of the 8 key. Ctrl with a letter gives the letter's
  // place in the alphabet, 26 for z.
  const Case cases[] = {
      {"Enter", 13, 0x1C}, {"Esc", 27, 0x01},    {"Backspace", 8, 0x0E}, {"Tab", 9, 0x0F},
      {"Space", 32, 0x39}, {"Up", 0, 0x48},      {"Down", 0, 0x50},      {"Left", 0, 0x4B},
      {"Right", 0, 0x4D},  {"Home", 0, 0x47},    {"End", 0, 0x4F},       {"PgUp", 0, 0x49},
      {"PgDn", 0, 0x51},   {"F1", 0, 0x3B},      {"F10", 0, 0x44},       {"enter", 13, 0x1C},
      {"Ctrl+A", 1, 0x1E}, {"Ctrl+z", 26, 0x2C}, {"a", 'a', 0x1E},       {"Q", 'Q', 0x10},
      {"1", '1', 0x02},    {"0", '0', 0x0B},     {"?", '?', 0x35},       {"*", '*', 0x09},
      {"m", 'm', 0x32},    {"N", 'N', 0x31},     {"y", 'y', 0x15},
  };
  for (const Case& c : cases) {
    auto key = KeyByName(c.name);
    // This must stop the test on failure, since the next lines dereference the result.
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(key->character, c.character) << c.name;
    EXPECT_EQ(key->scanCode, c.scanCode) << c.name;
  }
  // Ctrl+Break is no key here, though a script may name it: ParseScript makes a CtrlBreak step of
  // it. The euro sign is not in code page 437.
  for (const char* unknown : {"F11", "Ctrl+1", "ab", "Ctrl+Break", "€"}) {
    EXPECT_FALSE(KeyByName(unknown)) << unknown;
  }
}

TEST(ScriptTest, GoodLinesBecomeSteps) {
  const char* script =
      "# a comment\n"
      "\n"
      "key Enter\n"
      "key Down 3   # three presses\n"
      "key Ctrl+Break\n"
      "type Hi #1\n"
      "mouse 10 20\n"
      "click left 5 6\r\n"
      "press right\n"
      "release middle\n"
      "wait 250\n"
      "idle\n"
      "screenshot shot.png\n"
      "text -\n"
      "sounds out.txt\n";
  std::vector<Step> steps = ParseScript(script);
  std::vector<StepKind> kinds;
  for (const Step& step : steps) kinds.push_back(step.kind);
  using K = StepKind;
  // One line may give several steps: "key Down 3" gives steps 1 to 3, "type Hi #1" gives 5 to 9,
  // and a click gives 11 to 13, a move followed by the button going down and up.
  EXPECT_EQ(kinds,
            (std::vector<K>{
                K::Key,    K::Key,    K::Key,  K::Key,       K::CtrlBreak,  K::Key,    K::Key,
                K::Key,    K::Key,    K::Key,  K::MoveMouse, K::MoveMouse,  K::Button, K::Button,
                K::Button, K::Button, K::Wait, K::Idle,      K::Screenshot, K::Text,   K::Sounds}));
  // Comments and empty lines give no step but still count as lines.
  EXPECT_EQ(steps[0].lineNumber, 3);
  EXPECT_EQ(steps[1].key.scanCode, 0x50);
  std::string typed;
  for (int i = 5; i < 10; ++i) typed.push_back(static_cast<char>(steps[i].key.character));
  EXPECT_EQ(typed, "Hi #1");  // a type line is taken as it stands
  // Typed characters carry the scan codes of their keys too: 0x23 for H, 0x39 for the space.
  EXPECT_EQ(steps[5].key.scanCode, 0x23);
  EXPECT_EQ(steps[7].key.scanCode, 0x39);
  EXPECT_EQ(steps[11].x, 5);
  EXPECT_EQ(steps[11].y, 6);
  EXPECT_TRUE(steps[12].down);
  EXPECT_FALSE(steps[13].down);
  // Buttons are numbered 0 for left, 1 for right and 2 for middle.
  EXPECT_EQ(steps[14].button, 1);
  EXPECT_EQ(steps[15].button, 2);
  EXPECT_EQ(steps[16].ms, 250);
  EXPECT_EQ(steps[18].file, "shot.png");
  EXPECT_EQ(steps[19].file, "-");
  EXPECT_EQ(steps[20].lineNumber, 15);
}

TEST(ScriptTest, TypedCharactersBeyondAsciiAreCodePage437) {
  std::vector<Step> steps = ParseScript("type é");
  ASSERT_EQ(steps.size(), 1u);
  // The two UTF-8 bytes of the letter become one step with one code page byte. Its scan code is 0,
  // as no key is given for it.
  EXPECT_EQ(steps[0].key.character, 0x82);
  EXPECT_EQ(steps[0].key.scanCode, 0);
}

TEST(ScriptTest, ABadLineIsReportedWithItsNumber) {
  // Besides unknown words and missing or extra arguments, these cover a count of 0, a count far
  // too large, the same button named twice, three buttons at once, and lines that are too long.
  // The last one shows that trailing spaces count towards the length.
  const std::string badLines[] = {
      "jump",
      "key",
      "key F13",
      "key a 0",
      "key a b",
      "key a 2 3",
      "type",
      "mouse 1",
      "mouse -1 5",
      "mouse a b",
      "press",
      "press up",
      "click left 5",
      "release left x",
      "wait",
      "wait -5",
      "wait soon",
      "idle now",
      "screenshot",
      "text a b",
      "key Up 200000000",
      "release left left",
      "press left right middle",
      "type " + std::string(5000, 'x'),
      "key Enter " + std::string(4100, ' '),
  };
  for (const std::string& bad : badLines) {
    // The bad line comes third, behind a good line and a comment, so the expected number 3 proves
    // that comments are counted.
    std::string script = std::string("key Enter\n# fine\n") + bad + "\nkey Esc\n";
    try {
      ParseScript(script);
      ADD_FAILURE() << "accepted: " << bad;
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.lineNumber(), 3) << bad;
      EXPECT_NE(std::string(error.what()).find("line 3"), std::string::npos) << error.what();
    }
  }
}

TEST(ScriptTest, TwoButtonsChangeInOneStep) {
  const std::vector<Step> steps =
      ParseScript("press left right\nrelease right middle\nrelease left\n");
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].kind, StepKind::Button);
  EXPECT_TRUE(steps[0].down);
  EXPECT_EQ(std::pair(steps[0].button, steps[0].alsoButton), std::pair(0, 1));
  EXPECT_FALSE(steps[1].down);
  EXPECT_EQ(std::pair(steps[1].button, steps[1].alsoButton), std::pair(1, 2));
  // With a single button named, alsoButton is -1, which cannot be mistaken for left, button 0.
  EXPECT_EQ(steps[2].alsoButton, -1);
}

// A script is bounded in its steps as in its lines: a few lines of counted
// keys cannot fill the memory.
TEST(ScriptTest, TooManyStepsAreRefused) {
  std::string script;
  for (int line = 0; line < 101; ++line) script += "key a 1000\n";
  try {
    ParseScript(script);
    ADD_FAILURE() << "accepted 101 000 steps";
  } catch (const ScriptError& error) {
    EXPECT_EQ(error.lineNumber(), 101);
    EXPECT_NE(std::string(error.what()).find("more than 100000 steps"), std::string::npos);
  }
  // Without its last 11 characters, one whole line with its line end, the script has exactly
  // 100000 steps, which is still allowed.
  EXPECT_EQ(ParseScript(script.substr(0, script.size() - 11)).size(), 100000u);
}

class ScriptFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    folder_ =
        std::filesystem::temp_directory_path() / ("script_file_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

// Only a regular file of at most 1 MiB is read, and nothing waits: a FIFO
// without a writer or an endless device is refused at once, saying why.
TEST_F(ScriptFileTest, OnlyARegularFileOfBoundedSizeIsRead) {
  namespace fs = std::filesystem;
  // Each stream is a temporary, closed at the end of its statement, so the contents are on file
  // before anything reads them.
  std::ofstream(folder_ / "good") << "key q\nkey y\n";
  // The two sizes lie on either side of the limit: exactly kLargestScriptBytes is read, one byte
  // more is refused.
  std::ofstream(folder_ / "largest") << std::string(kLargestScriptBytes, '\n');
  std::ofstream(folder_ / "large") << std::string(kLargestScriptBytes + 1, '\n');
  ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  // The link is judged by the device it points to. TearDown removes only the link.
  fs::create_symlink("/dev/zero", folder_ / "zero");
  EXPECT_EQ(ReadScriptFile(folder_ / "good"), "key q\nkey y\n");
  EXPECT_EQ(ReadScriptFile(folder_ / "largest").size(), kLargestScriptBytes);
  const struct {
    const char* name;
    const char* why;
  } refused[] = {
      {"", "not a regular file"},      // the folder itself
      {"fifo", "not a regular file"},  //
      {"zero", "not a regular file"}, {"large", "larger than 1048576 bytes"},
      {"missing", "No such file"},
  };
  for (const auto& c : refused) {
    try {
      ReadScriptFile(folder_ / c.name);
      ADD_FAILURE() << "read " << c.name;
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      // Searching backwards from position 0 can match only at the start, so the message has to
      // begin with this text and the path.
      EXPECT_EQ(message.rfind("cannot read the script " + (folder_ / c.name).string() + ": ", 0),
                0u)
          << message;
      EXPECT_NE(message.find(c.why), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace headless

// Whole runs on the headless host, with small programs over the pc API in
// place of the game.

#include "host/headless/headless_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "pc/pc.h"

namespace headless {
namespace {

namespace fs = std::filesystem;

class HeadlessRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() / ("headless_run_test_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
    options_.workFolder = folder_;
    options_.programFolder = folder_;
    options_.standardOutput = &out_;
  }
  void TearDown() override { fs::remove_all(folder_); }

  RunResult Run(const std::string& script, const std::function<int()>& program) {
    return RunHeadless(script, options_, program);
  }

  std::string ReadFile(const std::string& name) {
    std::ifstream file(folder_ / name, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
  }

  fs::path folder_;
  RunOptions options_;
  std::ostringstream out_;
};

// Echoes keys until Esc, then ends with status 7.
int EchoUntilEsc() {
  pc::Screen(12);
  while (true) {
    std::string key = pc::InKey();
    if (key == "\x1B") return 7;
    if (key.size() == 1) pc::Print(key, false);
    if (key.size() == 2) pc::Print("<" + std::to_string(static_cast<uint8_t>(key[1])) + ">", false);
  }
}

TEST_F(HeadlessRunTest, KeysReachTheProgramAndTextIsDumped) {
  RunResult result = Run("type ab\nkey Up\nkey c 2\ntext -\nkey Esc\n", EchoUntilEsc);
  EXPECT_EQ(result.status, 7);
  ASSERT_EQ(result.texts.size(), 1u);
  EXPECT_EQ(result.texts[0].rows.size(), 30u);
  EXPECT_EQ(result.texts[0].rows[0], "ab<72>cc" + std::string(72, ' '));
  EXPECT_EQ(out_.str().substr(0, 81), result.texts[0].rows[0] + "\n");
  EXPECT_EQ(result.errorOutput, "");
}

TEST_F(HeadlessRunTest, AProgramStillRunningAfterTheScriptIsSwitchedOff) {
  RunResult result = Run("key a\n", EchoUntilEsc);
  EXPECT_EQ(result.status, kPoweredOffStatus);
}

TEST_F(HeadlessRunTest, AProgramStopGivesItsStatusAndMessage) {
  RunResult result = Run("", [] {
    pc::Stop(4, "no graphics");
    return 0;
  });
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.errorOutput, "no graphics\n");
}

TEST_F(HeadlessRunTest, CtrlBreakStopsAProgramThatLeftDosHandlerInPlace) {
  RunResult result = Run("key a\nkey Ctrl+Break\nkey Esc\n", EchoUntilEsc);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errorOutput, "^C\n");
}

TEST_F(HeadlessRunTest, APlatformErrorAtTheTopIsReportedWithItsNumber) {
  RunResult result = Run("", [] {
    pc::Open(1, "NOFILE.TXT", pc::FileMode::Input);
    return 0;
  });
  EXPECT_EQ(result.status, kFailureStatus);
  EXPECT_EQ(result.errorOutput.rfind("palace-rivers: error 53: ", 0), 0u) << result.errorOutput;
}

TEST_F(HeadlessRunTest, ABadScriptLineRunsNothing) {
  bool ran = false;
  RunResult result = Run("key a\nkey Nope\n", [&] {
    ran = true;
    return 0;
  });
  EXPECT_FALSE(ran);
  EXPECT_EQ(result.status, kFailureStatus);
  EXPECT_NE(result.errorOutput.find("line 2"), std::string::npos);
}

TEST_F(HeadlessRunTest, WaitLetsMachineTimePassAndSoundsAreLogged) {
  RunResult result = Run("wait 1000\nkey a\nsounds notes.txt\nkey Esc\n", [] {
    pc::Sound(440, 0.5);
    while (pc::WaitKey() != "\x1B") {
      const std::pair<int, double> tune[] = {{880, 100.0}, {660, 55.0}};
      pc::PlayInBackground(tune);
    }
    return 0;
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadFile("notes.txt"), "0 440 27\n1027 880 100\n1127 660 55\n");
  ASSERT_EQ(result.notes.size(), 3u);
}

// A beep leaves the clock between two milliseconds (a tone is half a tick);
// every wait after it still passes exactly its own time, and ends.
TEST_F(HeadlessRunTest, WaitsFromAClockBetweenMillisecondsPassExactlyTheirTime) {
  std::string script = "key a\n";
  int totalMs = 0;
  for (int i = 0; i < 200; ++i) {
    const int ms = 1 + (i * 37) % 23;
    script += "wait " + std::to_string(ms) + "\n";
    totalMs += ms;
  }
  script += "key b\nkey Esc\n";
  RunResult result = Run(script, [] {
    while (pc::WaitKey() != "\x1B") pc::Sound(440, 0.5);
    return 0;
  });
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(result.notes.size(), 2u);
  EXPECT_NEAR(result.notes[1].startMs, result.notes[0].startMs + result.notes[0].lengthMs + totalMs,
              0.001);
}

TEST_F(HeadlessRunTest, ATimedPauseRunsOutInMachineTimeBeforeTheNextLine) {
  RunResult result = Run("key x\nkey Esc\n", [] {
    pc::Screen(12);
    // Up to three seconds for a key, reading the clock as it waits.
    double end = pc::Timer() + 3;
    std::string key;
    while ((key = pc::InKey()).empty() && pc::Timer() < end) {
    }
    pc::Print(key.empty() ? "timeout" : key, false);
    return pc::WaitKey() == "x" ? 0 : 9;
  });
  // The pause ends by its time: the script's key comes when the program
  // waits for input without a deadline.
  EXPECT_EQ(result.status, 0);
}

TEST_F(HeadlessRunTest, ScreenshotsAreThePaletteColoursWithThePointerOnTop) {
  RunResult result = Run("mouse 100 50\nscreenshot a.png\nkey Esc\n", [] {
    pc::Screen(12);
    pc::FilledBox(0, 0, 639, 479, 1);
    pc::MouseRegisters registers{0, 0, 0, 0};
    pc::MouseInterrupt(registers);
    registers = {1, 0, 0, 0};
    pc::MouseInterrupt(registers);
    while (pc::WaitKey() != "\x1B") {
    }
    return 0;
  });
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(result.pictures.size(), 1u);
  const Picture& picture = result.pictures[0];
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  auto rgb = [&](int x, int y) {
    std::size_t at = (static_cast<std::size_t>(y) * 640 + x) * 3;
    return picture.rgb[at] << 16 | picture.rgb[at + 1] << 8 | picture.rgb[at + 2];
  };
  EXPECT_EQ(rgb(300, 300), 0x0000AA);  // colour 1 of the default VGA palette
  EXPECT_EQ(rgb(100, 50), 0x000000);   // the pointer's outline at its hot spot
  EXPECT_EQ(rgb(101, 53), 0xFFFFFF);   // and its white inside
  std::string png = ReadFile("a.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(HeadlessRunTest, AHiddenPointerIsNotDrawn) {
  RunResult result = Run("mouse 100 50\nscreenshot b.png\n", [] {
    pc::Screen(12);
    pc::FilledBox(0, 0, 639, 479, 1);
    while (true) pc::WaitKey();
    return 0;
  });
  ASSERT_EQ(result.pictures.size(), 1u);
  const Picture& picture = result.pictures[0];
  std::size_t at = (50 * 640 + 100) * 3;
  EXPECT_EQ(picture.rgb[at + 2], 0xAA);
}

// Every output file the script asks for fails the run when the disk is full
// (/dev/full answers every write so): status 2 and the line named, never
// status 0 with an empty file.
TEST_F(HeadlessRunTest, AnOutputFileOnAFullDiskFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* line : {"screenshot /dev/full", "text /dev/full", "sounds /dev/full"}) {
    RunResult result = Run(std::string("key a\n") + line + "\nkey Esc\n", [] {
      pc::Screen(12);
      pc::Sound(440, 1);  // a sound log that is not empty
      while (pc::WaitKey() != "\x1B") {
      }
      return 0;
    });
    EXPECT_EQ(result.status, kFailureStatus) << line;
    EXPECT_NE(result.errorOutput.find("script line 2: cannot write /dev/full"), std::string::npos)
        << line << ": " << result.errorOutput;
  }
}

}  // namespace
}  // namespace headless

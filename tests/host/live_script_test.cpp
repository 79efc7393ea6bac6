// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A script read as it comes (palace-rivers-headless -): lines that arrive in
// pieces become the steps a script file gives, and a run ends with the input.

#include "host/headless/live_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/headless_run.h"
#include "pc/pc.h"

namespace headless {
namespace {

namespace fs = std::filesystem;

// A pipe whose write end the test holds and closes when it likes.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(::pipe(ends_), 0); }
  ~Pipe() {
    CloseWriting();
    ::close(ends_[0]);
  }
  int reading() const { return ends_[0]; }
  void Write(const std::string& bytes) {
    ASSERT_EQ(::write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWriting() {
    if (ends_[1] >= 0) ::close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

// Takes from `feed` until it has ended.
std::vector<Step> TakeAll(StepFeed& feed) {
  std::vector<Step> steps;
  while (feed.Take(steps)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return steps;
}

TEST(LiveScriptTest, LinesInPiecesGiveTheStepsOfTheWholeScript) {
  const std::string script = "key Enter\r\ntype Hi #1\n# nothing\n\nkey Down 2\nwait 30\ntext -";
  // Cut at every place: a line may arrive in two reads, or with the next one.
  for (std::size_t cut = 0; cut <= script.size(); ++cut) {
    Pipe pipe;
    LiveScript feed(pipe.reading());
    pipe.Write(script.substr(0, cut));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    pipe.Write(script.substr(cut));
    pipe.CloseWriting();
    const std::vector<Step> fed = TakeAll(feed);
    const std::vector<Step> parsed = ParseScript(script);
    ASSERT_EQ(fed.size(), parsed.size()) << "cut at " << cut;
    for (std::size_t i = 0; i < fed.size(); ++i) {
      EXPECT_EQ(fed[i].kind, parsed[i].kind) << "cut at " << cut << ", step " << i;
      EXPECT_EQ(fed[i].lineNumber, parsed[i].lineNumber) << "cut at " << cut << ", step " << i;
      EXPECT_EQ(fed[i].key.character, parsed[i].key.character) << "cut at " << cut;
      EXPECT_EQ(fed[i].file, parsed[i].file) << "cut at " << cut;
    }
  }
}

TEST(LiveScriptTest, ABadLineIsRefusedWithItsNumberWhenTaken) {
  Pipe pipe;
  LiveScript feed(pipe.reading());
  pipe.Write("key a\nkey NoSuchKey\n");
  pipe.CloseWriting();
  std::vector<Step> steps;
  try {
    while (feed.Take(steps)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    FAIL() << "the bad line was taken";
  } catch (const ScriptError& error) {
    EXPECT_EQ(error.lineNumber(), 2);
  }
}

TEST(LiveScriptTest, ALineLongerThanAnyScriptLineIsRefusedNotKept) {
  Pipe pipe;
  LiveScript feed(pipe.reading());
  pipe.Write("type " + std::string(5000, 'x'));  // no line end: still refused
  EXPECT_THROW(TakeAll(feed), ScriptError);
}

// Waits for keys and echoes them until Esc, then ends with status 7.
int WaitAndEchoUntilEsc() {
  pc::Screen(12);
  while (true) {
    const std::string key = pc::WaitKey();
    if (key == "\x1B") return 7;
    pc::Print(key, false);
  }
}

class LiveRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() / ("live_run_test_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
    options_.workFolder = folder_;
    options_.programFolder = folder_;
    options_.standardOutput = &out_;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs the echo program on `script` and then on what `write` writes to
  // the pipe, from a thread of its own, as it writes it.
  RunResult RunWhileWriting(const std::string& script, const std::function<void(Pipe&)>& write) {
    Pipe pipe;
    LiveScript feed(pipe.reading());
    options_.feed = &feed;
    std::thread writer([&] { write(pipe); });
    RunResult result = RunHeadless(script, options_, WaitAndEchoUntilEsc);
    writer.join();
    return result;
  }

  fs::path folder_;
  RunOptions options_;
  std::ostringstream out_;
};

// The writer goes on only once the run has carried out its first lines: the
// run takes each line as it comes, between the program's steps.
TEST_F(LiveRunTest, TheProgramRunsBetweenLinesAsTheyArrive) {
  bool tookFirstLines = false;
  const RunResult result = RunWhileWriting("", [&](Pipe& pipe) {
    pipe.Write("type ab\ntext first.txt\n");
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(folder_ / "first.txt") && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    tookFirstLines = fs::exists(folder_ / "first.txt");
    pipe.Write("type c\n");
    pipe.Write("text -\nkey Esc\n");
  });
  EXPECT_TRUE(tookFirstLines) << "the run waited for more input than its lines";
  EXPECT_EQ(result.status, 7) << result.errorOutput;
  ASSERT_EQ(result.texts.size(), 2u);
  EXPECT_EQ(result.texts[0].rows[0].substr(0, 3), "ab ");
  EXPECT_EQ(result.texts[1].rows[0].substr(0, 3), "abc");
}

TEST_F(LiveRunTest, TheEndOfTheInputSwitchesTheMachineOff) {
  const RunResult result = RunWhileWriting("text -\n", [](Pipe& pipe) {
    pipe.Write("type ab\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pipe.CloseWriting();
  });
  EXPECT_EQ(result.status, kPoweredOffStatus);
  ASSERT_EQ(result.texts.size(), 1u);  // the parsed script's line came first
}

}  // namespace
}  // namespace headless

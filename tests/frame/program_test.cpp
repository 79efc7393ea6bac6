// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up and shutdown of the whole program on the headless host: the video
// mode fallback, the Ctrl-Break vector, the error trap and the exit status.

#include <gtest/gtest.h>

#include "e2e/game_run.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace e2e {
namespace {

constexpr char kNoGraphics[] =
    "You do not have the required graphics capability.  If you have a hercules card, use MSHERC "
    "from DOS and use the /HALF option if you are using a colour monitor.";

// What the machine looked like when the program ended.
struct EndState {
  int screenMode = -1;
  int framesDrawn = -1;
  std::array<uint8_t, 4> breakVector{};
  std::string firstRow;
};

class ProgramTest : public GameRunTest {
 protected:
  // Runs the program and notes the machine's state at its end, however it ends.
  headless::RunResult RunAndWatch(const std::string& script) {
    ResetProgramMemory();
    return headless::RunHeadless(script, options_, [this] {
      for (int i = 0; i < 4; ++i) {
        pc::Poke(0, static_cast<uint16_t>(0x6C + i), kLoadedVector[i]);
      }
      try {
        const int status = RunProgram();
        Note();
        return status;
      } catch (const pc::ProgramStop&) {
        Note();
        throw;
      }
    });
  }
  void Note() {
    end_.screenMode = pc::ScreenMode();
    for (int i = 0; i < 4; ++i) end_.breakVector[i] = pc::Peek(0, static_cast<uint16_t>(0x6C + i));
    end_.framesDrawn = ScreenGeometry.TextRows;
  }

  static constexpr uint8_t kLoadedVector[4] = {0x47, 0x01, 0x70, 0x00};
  EndState end_;
};

TEST_F(ProgramTest, QuitEndsInTextModeWithStatusZeroAndTheVectorRestored) {
  const headless::RunResult result = RunAndWatch("key Ctrl+Break\nkey q\nkey y\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(end_.screenMode, 0);
  EXPECT_EQ(end_.breakVector, (std::array<uint8_t, 4>{0x47, 0x01, 0x70, 0x00}));
  EXPECT_TRUE(result.errorOutput.empty()) << result.errorOutput;
}

TEST_F(ProgramTest, CtrlBreakDoesNothingDuringPlay) {
  // The vector points at the BIOS's return-only handler while the game runs.
  const headless::RunResult result = RunAndWatch("key Ctrl+Break\ntext -\n");
  EXPECT_EQ(result.status, headless::kPoweredOffStatus);
  EXPECT_TRUE(result.texts.at(0).rows[0].ends_with("Red's Turn       "));
}

struct Fallback {
  const char* name;
  bool vga;
  bool hercules;
  int textRows;  // of the mode the game runs in; 0: none
};

class FallbackTest : public ProgramTest, public ::testing::WithParamInterface<Fallback> {};

TEST_P(FallbackTest, ChoosesTheModeTheMachineCanShow) {
  const Fallback& fallback = GetParam();
  options_.settings.hasVga = fallback.vga;
  options_.settings.hasHercules = fallback.hercules;
  const headless::RunResult result = RunAndWatch("text -\nkey q\nkey y\n");
  if (fallback.textRows == 0) {
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errorOutput, std::string(kNoGraphics) + "\n");
    EXPECT_EQ(end_.screenMode, 0);      // nothing was drawn: still the text screen
    EXPECT_EQ(end_.framesDrawn, 0);     // the geometry was never computed
    EXPECT_TRUE(result.texts.empty());  // the program stopped before it waited for a key
    // The vector was never touched.
    EXPECT_EQ(end_.breakVector, (std::array<uint8_t, 4>{0x47, 0x01, 0x70, 0x00}));
    return;
  }
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(result.texts.size(), 1u);
  EXPECT_EQ(static_cast<int>(result.texts[0].rows.size()), fallback.textRows);
  EXPECT_EQ(VideoMode, fallback.textRows == 30 ? 12 : 3);
}

INSTANTIATE_TEST_SUITE_P(Displays, FallbackTest,
                         ::testing::Values(Fallback{"VgaAndHercules", true, true, 30},
                                           Fallback{"VgaOnly", true, false, 30},
                                           Fallback{"HerculesOnly", false, true, 25},
                                           Fallback{"Neither", false, false, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ProgramTest, NoGraphicsMessageIsOnTheTextScreen) {
  options_.settings.hasVga = false;
  options_.settings.hasHercules = false;
  std::string firstRow;
  ResetProgramMemory();
  const headless::RunResult result = headless::RunHeadless("", options_, [&] {
    try {
      return RunProgram();
    } catch (const pc::ProgramStop&) {
      firstRow = pc::CurrentMachine().text().RowText(1);
      throw;
    }
  });
  EXPECT_EQ(firstRow, std::string(kNoGraphics).substr(0, 80));
}

TEST_F(ProgramTest, ErrorTrapDecisions) {
  // Outside the mode trial error 5 is the missing second page; 53 and 55 are
  // the file-open failures; both go on after the failed step.
  ModeTrialActive = false;
  SecondPageMissing = false;
  FileOpenFailed = false;
  EXPECT_EQ(ErrorTrap(5), TrapAction::Continue);
  EXPECT_TRUE(SecondPageMissing);
  EXPECT_EQ(ErrorTrap(53), TrapAction::Continue);
  EXPECT_TRUE(FileOpenFailed);
  FileOpenFailed = false;
  EXPECT_EQ(ErrorTrap(55), TrapAction::Continue);
  EXPECT_TRUE(FileOpenFailed);
}

TEST_F(ProgramTest, AnyOtherTrappedErrorStopsWithItsNumber) {
  ResetProgramMemory();
  std::string row;
  const headless::RunResult result = headless::RunHeadless("", options_, [&] {
    pc::Screen(12);
    try {
      GuardedStep([] { throw pc::PlatformError(61, "disk full"); });
    } catch (const pc::ProgramStop&) {
      row = pc::CurrentMachine().text().RowText(1);
      throw;
    }
    return 0;
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(row.substr(0, 35), "Unknown Error.  Error Number : 61  ");
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_EQ(result.notes[0].toneHz, 440);
  EXPECT_NEAR(result.notes[0].lengthMs, 500.0 / 18.2065, 0.01);
}

}  // namespace
}  // namespace e2e

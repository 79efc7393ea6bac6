// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mouse/mouse.h"

#include <gtest/gtest.h>

#include "pc/pc.h"
#include "pc/program_stop.h"
#include "support/test_host.h"

namespace {

using testing_support::InstalledMachine;

class MouseModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // MousePresent is global and decides whether WaitKeyOrClick heeds the mouse, so it is set from
    // the reset's answer here and lowered again in TearDown.
    MousePresent = MouseReset() == -1;
    ASSERT_TRUE(MousePresent);
  }
  void TearDown() override { MousePresent = false; }
  pc::MouseDriver& driver() { return pc.machine.mouse(); }
  void Click(int button) {
    driver().Button(button, true);
    driver().Button(button, false);
  }

  InstalledMachine pc;
};

TEST_F(MouseModuleTest, PixelsBecomeCellsCountedFromOne) {
  struct Case {
    int x, y, row, column;
  };
  // A cell is 8 pixels each way, so cell = pixel / 8 + 1: 632 gives column 80, 472 gives row 60,
  // and 15 is already row 2 while 7 is still column 1.
  const Case cases[] = {{0, 0, 1, 1}, {632, 472, 60, 80}, {7, 15, 2, 1}, {8, 7, 1, 2}};
  for (const Case& c : cases) {
    driver().Moved(c.x, c.y);
    int row = 0, column = 0;
    bool left, right;
    MouseStatus(row, column, left, right);
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
  }
}

TEST_F(MouseModuleTest, SetPositionTakesCells) {
  // The row comes first, then the column. The pointer lands on the cell's first pixel: (79 - 1) *
  // 8 = 624.
  MouseSetPosition(1, 79);
  EXPECT_EQ(driver().x(), 624);
  EXPECT_EQ(driver().y(), 0);
}

TEST_F(MouseModuleTest, TheStartUpWindowConfinesThePointer) {
  struct Case {
    int width, height, textRows, maxY;
  };
  // The window has two mouse rows for each text row, and its limit is the first pixel of the last
  // cell: (60 - 1) * 8 = 472. With 25 text rows it is (50 - 1) * 8 = 392, which is beyond the 348
  // pixel height, so the window's limit counts and not the screen's.
  const Case cases[] = {{640, 480, 30, 472}, {720, 348, 25, 392}};
  for (const Case& c : cases) {
    driver().SetScreenSize(c.width, c.height);
    // The reset comes after the size change, so that the limits start from the new screen before
    // the window is set.
    MouseReset();
    MouseSetWindow(1, 1, 2 * c.textRows, 80);
    driver().Moved(5000, 5000);
    EXPECT_EQ(driver().x(), 632) << c.textRows;
    EXPECT_EQ(driver().y(), c.maxY) << c.textRows;
    driver().Moved(-1, -1);
    EXPECT_EQ(driver().x(), 0);
    EXPECT_EQ(driver().y(), 0);
  }
}

TEST_F(MouseModuleTest, ButtonStatesOtherThanOneTwoThreeReportNeither) {
  struct Case {
    int pressedMask;
    bool left, right;
  };
  const Case cases[] = {{0, false, false}, {1, true, false},  {2, false, true},  {3, true, true},
                        {4, false, false}, {5, false, false}, {6, false, false}, {7, false, false}};
  for (const Case& c : cases) {
    // All three buttons are set each time, which also releases those held by the case before.
    for (int button = 0; button < 3; ++button)
      driver().Button(button, (c.pressedMask >> button) & 1);
    int row, column;
    // Both start as the opposite of the expected answer, so a MouseStatus that left them unwritten
    // would fail.
    bool left = !c.left, right = !c.right;
    MouseStatus(row, column, left, right);
    EXPECT_EQ(left, c.left) << c.pressedMask;
    EXPECT_EQ(right, c.right) << c.pressedMask;
  }
}

TEST_F(MouseModuleTest, ReleaseCountsAreConsumedByOneRead) {
  driver().Moved(100, 50);
  Click(0);
  Click(0);
  int count, row, column;
  MouseReleaseInfo(0, count, row, column);
  EXPECT_EQ(count, 2);
  // The release at (100, 50) is given in cells: 50 / 8 + 1 = 7 and 100 / 8 + 1 = 13.
  EXPECT_EQ(row, 7);
  EXPECT_EQ(column, 13);
  MouseReleaseInfo(0, count, row, column);
  EXPECT_EQ(count, 0);
}

TEST_F(MouseModuleTest, ReadYesNoClickLetsRightWin) {
  struct Case {
    bool leftClick, rightClick;
    const char* answer;
  };
  const Case cases[] = {
      {false, false, "?"}, {true, false, "Y"}, {false, true, "N"}, {true, true, "N"}};
  for (const Case& c : cases) {
    if (c.leftClick) Click(0);
    if (c.rightClick) Click(1);
    // The answer is left alone when neither button was clicked, so the caller must give it a value
    // beforehand.
    std::string answer = "?";
    ReadYesNoClick(answer);
    EXPECT_EQ(answer, c.answer) << c.leftClick << c.rightClick;
  }
}

TEST_F(MouseModuleTest, WaitKeyOrClickEndsOnLeftRightOrAKey) {
  using Input = testing_support::TestHost::Input;
  // Press and release come in one step, so a look at the button state afterwards shows nothing
  // held; only the release count still tells of the click.
  const auto click = [](int button) -> Input {
    return [button](pc::Machine& m) {
      m.MouseButton(button, true);
      m.MouseButton(button, false);
    };
  };
  const Input left = click(0);
  const Input right = click(1);
  const Input key = [](pc::Machine& m) { m.PressKey('q', 0x10); };
  for (const Input& ending : {left, right, key}) {
    pc.host.Then(ending);
    WaitKeyOrClick();
  }
  // Nothing is left over for the next wait: the key was consumed.
  EXPECT_EQ(pc::InKey(), "");
}

TEST_F(MouseModuleTest, WaitKeyOrClickIgnoresTheMiddleButton) {
  pc.host.Then([](pc::Machine& m) {
    m.MouseButton(2, true);
    m.MouseButton(2, false);
  });
  // With nothing but the middle click the wait goes on until the machine is switched off.
  EXPECT_THROW(WaitKeyOrClick(), pc::PowerOff);
}

TEST(MouseWithoutDriver, ResetGivesZeroAndNothingElseHappens) {
  pc::MachineSettings settings;
  settings.hasMouse = false;
  InstalledMachine pc(settings);
  EXPECT_EQ(MouseReset(), 0);
  pc::MouseDriver& driver = pc.machine.mouse();
  // The position is noted before the calls, since without a driver neither the set position nor
  // the window may move it.
  const int x = driver.x(), y = driver.y();
  MouseSetPosition(1, 79);
  MouseSetWindow(1, 1, 60, 80);
  MouseShow();
  EXPECT_FALSE(driver.pointerVisible());
  EXPECT_EQ(driver.x(), x);
  EXPECT_EQ(driver.y(), y);
  // Without MousePresent the wait is for a key alone.
  MousePresent = false;
  // The click comes first and must not end the wait; the space queued behind it does, and is
  // consumed.
  pc.host.Then([](pc::Machine& m) {
    m.MouseButton(0, true);
    m.MouseButton(0, false);
  });
  pc.host.Then([](pc::Machine& m) { m.PressKey(' ', 0x39); });
  WaitKeyOrClick();
  EXPECT_EQ(pc::InKey(), "");
}

}  // namespace

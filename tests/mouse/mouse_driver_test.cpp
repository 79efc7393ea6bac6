// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/mouse_driver.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace pc {
namespace {

// `ax` selects the function and the others carry its arguments. The driver answers in the same
// registers, which are returned as it left them.
MouseRegisters Call(MouseDriver& driver, int16_t ax, int16_t bx = 0, int16_t cx = 0,
                    int16_t dx = 0) {
  MouseRegisters registers{ax, bx, cx, dx};
  driver.Interrupt(registers);
  return registers;
}

void Click(MouseDriver& driver, int button) {
  driver.Button(button, true);
  driver.Button(button, false);
}

TEST(MouseDriver, ResetAnswersAndRestoresTheStartState) {
  MouseDriver driver(true);
  // Everything a reset must undo is changed first: visibility, horizontal limits, position and a
  // counted click. The pointer then returns to the centre, 720 / 2 = 360 and 348 / 2 = 174.
  driver.SetScreenSize(720, 348);
  Call(driver, 1);
  Call(driver, 7, 0, 100, 200);
  driver.Moved(150, 10);
  Click(driver, 0);
  const MouseRegisters reset = Call(driver, 0);
  // -1 is all bits set, the answer for an installed driver; `bx` gives the number of buttons.
  EXPECT_EQ(reset.ax, -1);
  EXPECT_EQ(reset.bx, 2);
  EXPECT_FALSE(driver.pointerVisible());
  EXPECT_EQ(driver.x(), 360);
  EXPECT_EQ(driver.y(), 174);
  EXPECT_EQ(Call(driver, 6, 0).bx, 0);
  driver.Moved(719, 347);  // the limits are the whole screen again
  EXPECT_EQ(driver.x(), 719);
  EXPECT_EQ(driver.y(), 347);
}

// Counting visible as 0, a reset gives -1. Two shows stop at 0, two hides go down to -2, and so
// the next show reaches only -1 and the pointer stays hidden until one more.
TEST(MouseDriver, ShowRaisesTheCounterNoHigherThanVisible) {
  MouseDriver driver(true);
  Call(driver, 0);
  Call(driver, 1);
  EXPECT_TRUE(driver.pointerVisible());
  Call(driver, 1);  // stays at the visible state: one hide hides it
  Call(driver, 2);
  EXPECT_FALSE(driver.pointerVisible());
  Call(driver, 2);
  Call(driver, 1);
  EXPECT_FALSE(driver.pointerVisible());
  Call(driver, 1);
  EXPECT_TRUE(driver.pointerVisible());
}

TEST(MouseDriver, StatusReportsButtonsAsBitsAndThePosition) {
  MouseDriver driver(true);
  Call(driver, 0);
  driver.Moved(17, 33);
  driver.Button(0, true);
  driver.Button(2, true);
  const MouseRegisters status = Call(driver, 3);
  // Button n sets bit n: left 1 plus middle 4 makes 5, and right alone makes 2.
  EXPECT_EQ(status.bx, 5);
  EXPECT_EQ(status.cx, 17);
  EXPECT_EQ(status.dx, 33);
  driver.Button(0, false);
  driver.Button(2, false);
  driver.Button(1, true);
  EXPECT_EQ(Call(driver, 3).bx, 2);
}

TEST(MouseDriver, SetPositionAndHostMovesStayWithinTheLimits) {
  MouseDriver driver(true);
  Call(driver, 0);
  Call(driver, 7, 0, 632, 8);  // reversed: taken as 8 to 632
  Call(driver, 8, 0, 0, 472);
  // Function 4 clamps rather than refuses: 1000 becomes 632 and -20 becomes 0. Moves from the host
  // are held to the same limits.
  Call(driver, 4, 0, 1000, -20);
  EXPECT_EQ(driver.x(), 632);
  EXPECT_EQ(driver.y(), 0);
  driver.Moved(-5, 500);
  EXPECT_EQ(driver.x(), 8);
  EXPECT_EQ(driver.y(), 472);
  // Narrowing the limits pulls the pointer in.
  Call(driver, 8, 0, 0, 100);
  EXPECT_EQ(driver.y(), 100);
}

TEST(MouseDriver, ReleaseInfoCountsPerButtonAndResetsOnRead) {
  MouseDriver driver(true);
  Call(driver, 0);
  driver.Moved(10, 20);
  Click(driver, 1);
  driver.Moved(30, 40);
  Click(driver, 1);
  Click(driver, 0);
  driver.Button(2, true);  // held: pressed but not released
  // The position belongs to the button's last release, (30, 40), not to the first at (10, 20).
  // Reading clears the count of this button only.
  MouseRegisters right = Call(driver, 6, 1);
  EXPECT_EQ(right.ax, 4);  // the buttons now: middle held
  EXPECT_EQ(right.bx, 2);
  EXPECT_EQ(right.cx, 30);
  EXPECT_EQ(right.dx, 40);
  EXPECT_EQ(Call(driver, 6, 1).bx, 0);
  EXPECT_EQ(Call(driver, 6, 0).bx, 1);  // the left count was kept apart
  EXPECT_EQ(Call(driver, 6, 2).bx, 0);
  driver.Button(2, false);
  EXPECT_EQ(Call(driver, 6, 2).bx, 1);
}

TEST(MouseDriver, WithoutADriverNothingHappens) {
  MouseDriver driver(false);
  for (const int16_t function : std::initializer_list<int16_t>{0, 1, 3, 4, 6, 7, 8}) {
    // Recognisable values in all four registers show that an absent driver writes to none of them.
    const MouseRegisters loaded{function, 11, 22, 33};
    MouseRegisters registers = loaded;
    driver.Interrupt(registers);
    EXPECT_EQ(registers.ax, loaded.ax) << function;
    EXPECT_EQ(registers.bx, loaded.bx) << function;
    EXPECT_EQ(registers.cx, loaded.cx) << function;
    EXPECT_EQ(registers.dx, loaded.dx) << function;
  }
  EXPECT_FALSE(driver.pointerVisible());
  // The 0 is the function number itself, left untouched in `ax`. Callers read it as "no driver".
  EXPECT_EQ(Call(driver, 0).ax, 0);
}

}  // namespace
}  // namespace pc

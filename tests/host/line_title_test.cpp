// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's title from the serial ports as the UARTs show them.

#include "host/line_title.h"

#include <gtest/gtest.h>

namespace host {
namespace {

constexpr PortView kClosed{};
constexpr PortView kOpen{true, false, false};
constexpr PortView kOnLine{true, true, false};
constexpr PortView kRing{true, false, true};

TEST(LineTitleTest, EachPortsStateInTurn) {
  struct Case {
    PortViews ports;
    const char* title;
  };
  const Case cases[] = {
      {{kClosed, kClosed, kClosed, kClosed}, "Palace Rivers"},
      {{kOpen, kClosed, kClosed, kClosed}, "Palace Rivers"},
      {{kOnLine, kClosed, kClosed, kClosed}, "Palace Rivers \u2014 COM1 on line"},
      {{kRing, kClosed, kClosed, kClosed}, "Palace Rivers \u2014 COM1 ringing"},
      {{kClosed, kOnLine, kClosed, kOnLine}, "Palace Rivers \u2014 COM2 on line, COM4 on line"},
      {{kRing, kOnLine, kClosed, kClosed}, "Palace Rivers \u2014 COM1 ringing, COM2 on line"},
      // A cable's carrier on a port the program has not opened says nothing.
      {{PortView{false, true, false}, kClosed, kClosed, kClosed}, "Palace Rivers"},
      {{PortView{false, false, true}, kClosed, kClosed, kClosed}, "Palace Rivers"},
  };
  for (const Case& c : cases) {
    LineTitle title;
    title.Update(c.ports, 0);
    EXPECT_EQ(title.text(), c.title);
  }
}

TEST(LineTitleTest, RingingHoldsBetweenRingsAndEndsAfterTheLast) {
  LineTitle title;
  const PortViews ringing{kRing, kClosed, kClosed, kClosed};
  const PortViews quiet{kOpen, kClosed, kClosed, kClosed};
  EXPECT_TRUE(title.Update(ringing, 1000));
  EXPECT_EQ(title.NextChangeMs(), 1000 + LineTitle::kRingHoldMs);
  // RI is off between two rings (two seconds of three): still ringing.
  EXPECT_FALSE(title.Update(quiet, 2500));
  EXPECT_EQ(title.text(), "Palace Rivers \u2014 COM1 ringing");
  EXPECT_FALSE(title.Update(ringing, 4000));
  EXPECT_EQ(title.NextChangeMs(), 4000 + LineTitle::kRingHoldMs);
  // The caller gave up: the hold runs out.
  EXPECT_FALSE(title.Update(quiet, 4000 + LineTitle::kRingHoldMs - 1));
  EXPECT_TRUE(title.Update(quiet, 4000 + LineTitle::kRingHoldMs));
  EXPECT_EQ(title.text(), "Palace Rivers");
  EXPECT_FALSE(title.NextChangeMs());
}

TEST(LineTitleTest, AnAnsweredRingIsOnLineAtOnceAndAHangUpEndsIt) {
  LineTitle title;
  title.Update({kRing, kClosed, kClosed, kClosed}, 0);
  EXPECT_TRUE(title.Update({kOnLine, kClosed, kClosed, kClosed}, 10));
  EXPECT_EQ(title.text(), "Palace Rivers \u2014 COM1 on line");
  EXPECT_FALSE(title.NextChangeMs()) << "no ring is held once the call is up";
  EXPECT_FALSE(title.Update({kOnLine, kClosed, kClosed, kClosed}, 20)) << "no change, no update";
  EXPECT_TRUE(title.Update({kOpen, kClosed, kClosed, kClosed}, 30));
  EXPECT_EQ(title.text(), "Palace Rivers");
}

}  // namespace
}  // namespace host

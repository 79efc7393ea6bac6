// The machine's notifications, its idle wait and the keyboard, text and
// sound operations of the pc API, on a host that counts its waits.

#include "pc/machine.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "pc/pc.h"
#include "pc/program_stop.h"

namespace pc {
namespace {

class CountingHost : public Host {
 public:
  using Event = std::function<void(Machine&)>;

  // Each wait delivers the next event; with none left a wait with a deadline
  // lets the time pass and a wait without one switches the machine off.
  void Then(Event event) { events_.push_back(std::move(event)); }
  void SetMachine(Machine* machine) { machine_ = machine; }

  double NowMs() override { return nowMs_; }
  void Wait(std::optional<double> deadlineMs) override {
    if (deadlineMs) {
      ++timedWaits;
      lastDeadlineMs = *deadlineMs;
    } else {
      ++untimedWaits;
    }
    if (!events_.empty()) {
      Event event = std::move(events_.front());
      events_.pop_front();
      event(*machine_);
      return;
    }
    if (!deadlineMs) throw PowerOff{};
    nowMs_ = std::max(nowMs_, *deadlineMs);
  }
  void Note(double startMs, int toneHz, double lengthMs) override {
    notes.push_back({startMs, static_cast<double>(toneHz), lengthMs});
  }
  void Wake() override {}

  int timedWaits = 0;
  int untimedWaits = 0;
  double lastDeadlineMs = -1;
  std::vector<std::array<double, 3>> notes;

 private:
  Machine* machine_ = nullptr;
  std::deque<Event> events_;
  double nowMs_ = 0;
};

class MachineTest : public ::testing::Test {
 protected:
  MachineTest()
      : machine_(host_, MachineSettings{}, std::filesystem::temp_directory_path(),
                 std::filesystem::temp_directory_path()) {
    host_.SetMachine(&machine_);
    InstallMachine(&machine_);
  }
  ~MachineTest() override { InstallMachine(nullptr); }

  void TypeLater(KeyWord key) {
    host_.Then([key](Machine& machine) { machine.PressKey(key.character, key.scanCode); });
  }

  CountingHost host_;
  Machine machine_;
};

TEST_F(MachineTest, APollLoopThatFindsNothingWaitsOnTheHostWithoutDeadline) {
  TypeLater({'q', 0x10});
  std::string key;
  int polls = 0;
  while ((key = InKey()).empty()) ++polls;
  EXPECT_EQ(key, "q");
  EXPECT_EQ(polls, 1);  // one empty poll, one wait, then the key
  EXPECT_EQ(host_.untimedWaits, 1);
  EXPECT_EQ(host_.timedWaits, 0);
}

TEST_F(MachineTest, APollAfterSomethingWasFoundDoesNotWait) {
  TypeLater({'a', 0x1E});
  EXPECT_EQ(InKey(), "");  // waits; the key arrives
  machine_.Progress();     // e.g. a click found by the mouse poll of the same pass
  EXPECT_EQ(InKey(), "a");
  EXPECT_EQ(InKey(), "");  // a key was found since the last empty poll: no wait
  EXPECT_EQ(host_.untimedWaits, 1);
  EXPECT_THROW(InKey(), PowerOff);  // now the loop spins: it waits, and nothing comes
}

TEST_F(MachineTest, APollLoopThatReadsTheClockIsWokenAtTheNextTick) {
  // A pause of two seconds that a key would end.
  double end = Timer() + 2.0;
  int polls = 0;
  while (InKey().empty() && Timer() < end) ++polls;
  EXPECT_EQ(host_.untimedWaits, 0);
  EXPECT_GT(host_.timedWaits, 30);
  EXPECT_LT(host_.timedWaits, 40);  // about 18.2 ticks a second
  EXPECT_GE(machine_.NowMs(), 2000.0);
  EXPECT_LT(machine_.NowMs(), 2000.0 + 55.0);
  // Every deadline was the next tick boundary.
  EXPECT_NEAR(host_.lastDeadlineMs / (65536.0 / 1193.182), BiosTicks(), 1e-6);
  EXPECT_GT(polls, 0);
}

TEST_F(MachineTest, TimerAndTicksCountFromPowerOnInWholeTicks) {
  EXPECT_EQ(BiosTicks(), 0u);
  EXPECT_EQ(Timer(), 0.0);
  machine_.WaitUntil(1000.0);
  EXPECT_EQ(BiosTicks(), 18u);
  EXPECT_NEAR(Timer(), 18 * 65536.0 / 1193182.0, 1e-9);
}

TEST_F(MachineTest, CtrlBreakOnTheBiosReturnHandlerDoesNothing) {
  Poke(0, 0x6C, 0x53);
  Poke(0, 0x6D, 0xFF);
  Poke(0, 0x6E, 0x00);
  Poke(0, 0x6F, 0xF0);
  host_.Then([](Machine& machine) { machine.PressCtrlBreak(); });
  TypeLater({'x', 0x2D});
  EXPECT_EQ(WaitKey(), "x");
}

TEST_F(MachineTest, CtrlBreakOnTheDosHandlerStopsTheProgram) {
  host_.Then([](Machine& machine) { machine.PressCtrlBreak(); });
  try {
    WaitKey();
    FAIL() << "the program went on";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.status, 1);
    EXPECT_EQ(stop.message, "^C");
  }
}

TEST_F(MachineTest, ExtendedKeysReadAsZeroAndScanCode) {
  machine_.PressKey(0, 0x48);     // Up
  machine_.PressKey(0xE0, 0x50);  // grey Down of an enhanced keyboard
  machine_.PressKey(0xE0, 0);     // the character E0h typed on the keypad
  machine_.PressKey(27, 0x01);
  EXPECT_EQ(InKey(), std::string("\0\x48", 2));
  EXPECT_EQ(InKey(), std::string("\0\x50", 2));
  EXPECT_EQ(InKey(), "\xE0");
  EXPECT_EQ(WaitKey(), "\x1B");
}

TEST_F(MachineTest, KeysQueuedByPokeAreReadThroughInKey) {
  machine_.PressKey('z', 0x2C);  // lost: the program's queue replaces it
  const std::string text = "N";
  Poke(0, 0x041A, 0x1E);
  Poke(0, 0x041C, static_cast<uint8_t>(0x1E + 2 * text.size()));
  Poke(0, 0x041E, 'N');
  EXPECT_EQ(Peek(0, 0x041E), 'N');
  EXPECT_EQ(InKey(), "N");
  EXPECT_EQ(InKey(), "");
}

TEST_F(MachineTest, PeekAndPokeReachOnlySegmentZero) {
  Poke(0x40, 0x0100, 0x77);
  EXPECT_EQ(Peek(0x40, 0x0100), 0);
  EXPECT_EQ(Peek(0, 0x0500), 0);
}

TEST_F(MachineTest, LineInputEchoesAndErasesWithBackspace) {
  Screen(12);
  Locate(5, 10);
  for (char c : std::string("ab\bcd")) TypeLater({static_cast<uint8_t>(c), 0});
  TypeLater({0, 0x4B});   // Left: ignored
  TypeLater({27, 0x01});  // Esc: ignored
  TypeLater({8, 0x0E});
  TypeLater({'e', 0x12});
  TypeLater({13, 0x1C});
  EXPECT_EQ(LineInput(), "ace");
  EXPECT_EQ(machine_.text().RowText(5).substr(9, 4), "ace ");
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(MachineTest, BackspaceOnAnEmptyLineErasesNothing) {
  Screen(12);
  PrintAt(3, 1, "X:");
  for (uint8_t c : {uint8_t{8}, uint8_t{8}, uint8_t{'1'}, uint8_t{13}}) TypeLater({c, 0});
  EXPECT_EQ(LineInput(), "1");
  EXPECT_EQ(machine_.text().RowText(3).substr(0, 4), "X:1 ");
}

TEST_F(MachineTest, ToneWaitsForItsEndAndFollowsABackgroundTune) {
  const std::pair<int, double> tune[] = {{523, 100.0}, {659, 50.0}};
  PlayInBackground(tune);
  EXPECT_EQ(machine_.NowMs(), 0.0);  // the tune plays on while the program goes on
  Sound(440, 0.5);
  ASSERT_EQ(host_.notes.size(), 3u);
  EXPECT_EQ(host_.notes[0], (std::array<double, 3>{0.0, 523.0, 100.0}));
  EXPECT_EQ(host_.notes[1], (std::array<double, 3>{100.0, 659.0, 50.0}));
  EXPECT_EQ(host_.notes[2][0], 150.0);
  EXPECT_EQ(host_.notes[2][1], 440.0);
  EXPECT_NEAR(host_.notes[2][2], 27.46, 0.01);
  EXPECT_NEAR(machine_.NowMs(), 177.46, 0.01);
  EXPECT_THROW(Sound(20, 1), PlatformError);
}

TEST_F(MachineTest, ScreenResetsTextAndMouseLimitsAndClsClearsTheText) {
  Screen(3);
  EXPECT_EQ(ScreenMode(), 3);
  EXPECT_EQ(machine_.text().rows(), 25);
  machine_.MoveMouse(10000, 10000);
  EXPECT_EQ(machine_.mouse().x(), 719);
  EXPECT_EQ(machine_.mouse().y(), 347);
  PrintAt(2, 3, "hello");
  PSet(5, 5, 1);
  Cls();
  EXPECT_EQ(machine_.text().RowText(2), std::string(80, ' '));
  EXPECT_EQ(Point(5, 5), 0);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(MachineTest, PortsWithoutADeviceReadAllOnes) {
  EXPECT_EQ(Inp(0x0201), 0xFF);
  Out(0x0201, 0x12);
  EXPECT_EQ(Inp(0x3FE) & 0x80, 0);  // no carrier on COM1
}

TEST_F(MachineTest, AReleaseCountOrAMovedPointerIsSomethingFound) {
  MouseRegisters reset{0, 0, 0, 0};
  MouseInterrupt(reset);
  MouseRegisters status{3, 0, 0, 0};
  MouseInterrupt(status);
  EXPECT_EQ(InKey(), "");  // the first status answer is news; no wait yet
  host_.Then([](Machine& machine) {
    machine.MouseButton(0, true);
    machine.MouseButton(0, false);
  });
  EXPECT_EQ(InKey(), "");  // waits: the click comes
  MouseRegisters release{6, 0, 0, 0};
  MouseInterrupt(release);
  EXPECT_EQ(release.bx, 1);
  EXPECT_EQ(InKey(), "");  // the click was found: no wait
  EXPECT_EQ(host_.untimedWaits, 1);
  EXPECT_THROW(InKey(), PowerOff);
}

// A host whose clock runs on while the program works, as a real one does,
// and which delivers a key it holds only when the machine waits on it.
class RunningClockHost : public Host {
 public:
  double NowMs() override { return nowMs_ += 0.01; }
  void Wait(std::optional<double> deadlineMs) override {
    ++waits;
    if (keyHeld && machine != nullptr) {
      machine->PressKey('q', 0x10);
      keyHeld = false;
      return;
    }
    if (deadlineMs) nowMs_ = std::max(nowMs_, *deadlineMs);
  }
  void Note(double, int, double) override {}
  void Wake() override {}

  Machine* machine = nullptr;
  bool keyHeld = true;
  int waits = 0;

 private:
  double nowMs_ = 0;
};

// A loop that finds something on every pass besides the keys (a link that
// floods it with text) never waits; the host is still let in, within
// kBusyLookMs of its time, and the key it holds is read.
TEST(BusyMachineTest, AKeyReachesALoopThatIsNeverIdle) {
  RunningClockHost host;
  Machine machine(host, MachineSettings{}, std::filesystem::temp_directory_path(),
                  std::filesystem::temp_directory_path());
  host.machine = &machine;
  InstallMachine(&machine);
  machine.Progress();  // the flood is on from the first pass
  std::string key;
  double keyMs = -1;
  for (int pass = 0; pass < 100000 && key.empty(); ++pass) {
    key = InKey();
    if (key.empty()) machine.Progress();  // a byte of text found and shown
    keyMs = machine.NowMs();
  }
  InstallMachine(nullptr);
  EXPECT_EQ(key, "q");
  EXPECT_LT(keyMs, 2 * Machine::kBusyLookMs);
  EXPECT_EQ(host.waits, 1) << "one look, no wait";
}

}  // namespace
}  // namespace pc

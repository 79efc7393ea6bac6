// The modem use toggle: the set-up's three questions and what they open, and
// the quit-modem question.

#include "link/modem_setup.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "display/message_area.h"
#include "link/link_fixture.h"
#include "link/link_text.h"
#include "link/questions.h"

namespace link_test {
namespace {

class ModemSetUpTest : public play_test::GameTest {
 protected:
  void SetUp() override {
    Start(12);
    for (int port = 1; port <= 4; ++port) {
      auto device = std::make_unique<pc::ScriptedDevice>();
      devices[port - 1] = device.get();
      machine().serial().Attach(port, std::move(device));
    }
  }
  void TearDown() override {
    BringLinkDown();
    GameTest::TearDown();
  }
  // Types each answer as a line; the colour keys come last, and the screen
  // is read as the last one is pressed.
  void Answer(const std::vector<std::string>& lines, const std::string& colourKeys) {
    for (const std::string& line : lines) Keys(line + "\r");
    for (std::size_t i = 0; i + 1 < colourKeys.size(); ++i) Key(colourKeys[i]);
    const char last = colourKeys.back();
    Then([this, last](pc::Machine& m) {
      for (int row = 1; row <= 30; ++row) screen.push_back(Row(row));
      m.PressKey(static_cast<uint8_t>(last), 0);
    });
  }
  int RowsStartingWith(const std::string& text) const {
    int count = 0;
    for (const std::string& row : screen) count += row.starts_with(text) ? 1 : 0;
    return count;
  }
  // The port whose DTR is up (0 when none).
  int OpenedPort() const {
    for (int port = 1; port <= 4; ++port) {
      if (devices[port - 1]->dtr()) return port;
    }
    return 0;
  }

  std::array<pc::ScriptedDevice*, 4> devices{};
  std::vector<std::string> screen;
};

TEST_F(ModemSetUpTest, TheAnswersAndWhatTheyOpen) {
  struct Case {
    std::vector<std::string> lines;  // port answers, then speed answers
    std::string colourKeys;
    int portAsked;
    int speedAsked;
    int port;  // 0: the link stays down
    int speed;
    std::string colour;
  };
  const Case cases[] = {
      {{"0"}, "r", 1, 1, 1, 1200, "R"},
      {{"", ""}, "R", 1, 1, 0, 0, "R"},
      {{"   ", "1200"}, "G", 1, 1, 0, 0, "G"},
      {{"2", ""}, "G", 1, 1, 0, 0, "G"},
      {{"5", "abc", "3x", "2400 baud"}, "g", 3, 1, 3, 2400, "G"},
      {{"10", "2", "299", "115201", "115200"}, "r", 2, 3, 2, 115200, "R"},
      {{" 3", "4", "300"}, "xqg", 2, 1, 4, 300, "G"},
      {{"1", "1200"}, "R", 1, 1, 1, 1200, "R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front() + " / " + c.colourKeys);
    ClosePort();
    LinkUp = false;
    screen.clear();
    Answer(c.lines, c.colourKeys);
    ModemUseToggle();
    EXPECT_EQ(RowsStartingWith("To abort, press Enter successively."), c.portAsked);
    EXPECT_EQ(RowsStartingWith("Comm Port (1-4) : "), c.portAsked);
    EXPECT_EQ(RowsStartingWith("Baud Rate (300-115200) : "), c.speedAsked);
    EXPECT_EQ(LinkUp, c.port != 0);
    EXPECT_EQ(OpenedPort(), c.port);
    if (c.port != 0) {
      EXPECT_EQ(devices[c.port - 1]->lineSettings(), (pc::LineSettings{c.speed, 8, 1, 'N'}));
    }
    EXPECT_EQ(PlayState.localColour, c.colour);
    EXPECT_EQ(TakeQueuedKeys(), "") << "every answer was taken";
  }
}

// "0" types 1200 into the speed question; the colour key is not echoed, and
// after a wrong key the question is written again on the same line.
TEST_F(ModemSetUpTest, TheDefaultPortAnswersTheSpeedByItself) {
  Answer({"0"}, "xr");
  ModemUseToggle();
  EXPECT_EQ(RowsStartingWith("Baud Rate (300-115200) : 1200"), 1);
  EXPECT_EQ(RowsStartingWith("What colour do you play? (R/G) : What colour do you play? (R/G) : "),
            1);
  EXPECT_EQ(Text(1, 64, 12), "Red's Turn  ") << "the screen is back";
}

TEST_F(ModemSetUpTest, TheCarrierDecidesTheWatch) {
  for (const bool carrier : {false, true}) {
    ClosePort();
    LinkUp = false;
    devices[0]->SetCarrier(carrier);
    Answer({"0"}, "r");
    ModemUseToggle();
    EXPECT_EQ(CarrierWatch, carrier ? 2 : 1);
  }
}

TEST(PortAndSpeedAnswers, AsTheQuestionsReadThem) {
  struct Case {
    const char* answer;
    bool port;
    bool speed;
    double number;
  };
  const Case cases[] = {
      {"0", true, false, 0},
      {"", true, true, 0},
      {"1", true, false, 1},
      {"4", true, false, 4},
      {"5", false, false, 5},
      {"abc", false, false, 0},
      {"3x", true, false, 3},
      {"10", false, false, 10},
      {"3.6", true, false, 3.6},
      {" 3", false, false, 3},
      {"300", false, true, 300},
      {"299", false, false, 299},
      {"115200", false, true, 115200},
      {"115201", false, false, 115201},
      {"2400 baud", false, true, 2400},
      {"  1200", false, true, 1200},
      {"-300", false, false, -300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAcceptablePort(c.answer), c.port) << '"' << c.answer << '"';
    EXPECT_EQ(IsAcceptableSpeed(c.answer), c.speed) << '"' << c.answer << '"';
    EXPECT_DOUBLE_EQ(LeadingNumber(c.answer), c.number) << '"' << c.answer << '"';
  }
}

class QuitModemTest : public LinkTest {};

TEST_F(QuitModemTest, NoLeavesTheLinkUpAndYesSendsOneDisconnect) {
  Key('x');
  Then([this](pc::Machine& m) {
    EXPECT_EQ(MessageRow(15), "QUIT MODEM :    ");
    EXPECT_EQ(MessageRow(16), "Are you sure? _ ");
    m.PressKey('n', 0);
  });
  ModemUseToggle();
  EXPECT_TRUE(LinkUp);
  EXPECT_EQ(other->TakeSent(), "");
  EXPECT_EQ(MessageRow(15), std::string(16, ' '));
  EXPECT_EQ(MessageRow(16), std::string(16, ' '));
  Key('y');
  ModemUseToggle();
  EXPECT_FALSE(LinkUp);
  EXPECT_FALSE(other->dtr());
  EXPECT_EQ(other->TakeSent(), "\x84");
  EXPECT_EQ(MessageRow(15), std::string(16, ' '));
}

TEST_F(QuitModemTest, AskedForByTheOtherSideItSendsNothing) {
  PlayState.fromRemote = true;
  Key('Y');
  ModemUseToggle();
  EXPECT_FALSE(LinkUp);
  EXPECT_EQ(other->TakeSent(), "");
}

// The check points: a carrier that comes after a set-up without one is
// watched from then on; its loss brings the link down with "Disconnected".
TEST_F(QuitModemTest, ACarrierThatComesLaterIsWatched) {
  other->SetCarrier(false);
  SetCarrierWatch(1);
  CheckCarrier();
  EXPECT_EQ(CarrierWatch, 1);
  WriteText("ATD\r");
  EXPECT_EQ(other->TakeSent(), "ATD\r") << "watch 1 sends";
  other->SetCarrier(true);
  CheckCarrier();
  EXPECT_EQ(CarrierWatch, 2);
  other->SetCarrier(false);
  // The quit question is a check point, which raises no loss of its own: the
  // question stays until it is answered, and the next poll of the link finds
  // the loss.
  Then([this](pc::Machine& m) {
    EXPECT_EQ(MessageRow(15), "QUIT MODEM :    ");
    m.PressKey('n', 0);
  });
  AskQuestion("QUIT MODEM :");
  EXPECT_EQ(AskYesNo(), "N");
  EraseQuestion(12);
  EXPECT_TRUE(LinkUp);
  EXPECT_FALSE(PollLink());
  EXPECT_FALSE(LinkUp);
  EXPECT_EQ(MessageRow(15), "Disconnected    ");
}

}  // namespace
}  // namespace link_test

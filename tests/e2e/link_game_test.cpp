// Whole runs with the other machine played by the script's serial device: the
// set-up typed as a player types it, then the messages both ways through the
// main loop.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/game_run.h"
#include "link/link_state.h"
#include "rules/board.h"
#include "rules/history.h"
#include "state/play_state.h"

namespace e2e {
namespace {

// The script's device with a carrier from the start: the program opens with
// the set-up, which is answered with the default port and Red.
std::string LinkedStart() {
  return "serial COM1 attach\n"
         "serial COM1 carrier on\n"
         "type 0\n"
         "key Enter\n"
         "key r\n";
}

class LinkGameTest : public GameRunTest {
 protected:
  static std::string Row(const headless::RunResult& result, std::size_t dump, int row) {
    return result.texts.at(dump).rows.at(row - 1).substr(63);
  }
};

// The other player gives up: "I give up." until a key, then "New Game :"
// here; yes sends the new-game message and starts the new game.
TEST_F(LinkGameTest, TheOtherSideGivesUpAndANewGameStartsOnBothSides) {
  ScriptBuilder script;
  script.Line(LinkedStart());
  script.Move({1, 10}, {1, 8});
  script.Line("serial COM1 send \\x80eaaac\\x20");
  script.Line("serial COM1 send \\x83").Line("text -").Key("Space").Line("text -").Key("y");
  script.Line("text -").Line("serial COM1 sent -");
  const headless::RunResult result = Run(script.str());
  ASSERT_EQ(result.texts.size(), 3u) << result.errorOutput;
  EXPECT_TRUE(Row(result, 0, 9).starts_with("I give up."));
  EXPECT_TRUE(Row(result, 1, 15).starts_with("New Game :"));
  EXPECT_TRUE(Row(result, 2, 1).starts_with("Red's Turn"));
  EXPECT_TRUE(LinkUp);
  EXPECT_EQ(NextMoveIndex, 1);
  EXPECT_EQ(Board[1][10], 'E');
  EXPECT_EQ(Board[1][1], 'e');
  EXPECT_NE(out_.str().find("\x80"
                            "Eajah \x82"),
            std::string::npos)
      << "the move, then the new game; nothing for the give-up";
}

// This player gives up: 131 goes out and nothing changes until the other
// side's new-game message comes back, which starts the game without asking.
TEST_F(LinkGameTest, GivingUpHereWaitsForTheOtherSidesNewGame) {
  ScriptBuilder script;
  script.Line(LinkedStart());
  script.Move({1, 10}, {1, 8});
  script.Key("g").Key("y").Line("text -");
  script.Line("serial COM1 send \\x82").Line("text -").Line("serial COM1 sent -");
  const headless::RunResult result = Run(script.str());
  ASSERT_EQ(result.texts.size(), 2u) << result.errorOutput;
  EXPECT_EQ(Row(result, 0, 1), "Green's Turn     ") << "the game stays until the answer";
  EXPECT_EQ(Row(result, 1, 1), "Red's Turn       ");
  EXPECT_EQ(Row(result, 1, 15), std::string(17, ' ')) << "no question asked";
  EXPECT_EQ(NextMoveIndex, 1);
  EXPECT_NE(out_.str().find("\x80"
                            "Eajah \x83"),
            std::string::npos);
}

// Take-backs both ways, a transmit error, the link test and the other side's
// disconnect, all through the main loop's poll.
TEST_F(LinkGameTest, TakeBacksAndNoticesThroughTheMainLoop) {
  ScriptBuilder script;
  script.Line(LinkedStart());
  script.Move({1, 10}, {1, 8});
  script.Line("serial COM1 send \\x81");  // the other side takes it back here
  script.Move({1, 10}, {1, 8}).Key("t");  // and this side takes its next one back
  script.Line("serial COM1 send \\x86").Line("text -");
  script.Line("serial COM1 send \\xff").Key("1");
  script.Line("serial COM1 send \\x84").Line("text -").Line("serial COM1 sent -");
  const headless::RunResult result = Run(script.str());
  ASSERT_EQ(result.texts.size(), 2u) << result.errorOutput;
  EXPECT_EQ(Row(result, 0, 15), "Transmit Error   ");
  EXPECT_EQ(Row(result, 1, 15), "Disconnected     ");
  EXPECT_FALSE(LinkUp);
  EXPECT_EQ(NextMoveIndex, 1);
  const std::string sent = out_.str();
  EXPECT_NE(sent.find("\x80"
                      "Eajah \x80"
                      "Eajah \x81Testing 1, 2, 3\r\n"),
            std::string::npos)
      << "one 129, for this side's take-back only; then the test text";
  EXPECT_NE(sent.find("then it works.\xff"), std::string::npos) << "the key 1 asks in turn";
}

// A set-up without a carrier (a modem still idle) watches nothing; the call
// made afterwards is watched from the first poll that finds its carrier, so
// that its loss brings the link down.
TEST_F(LinkGameTest, ACallMadeAfterTheSetUpIsWatched) {
  ScriptBuilder script;
  script.Line("serial COM1 attach").Key("m").Line("type 0").Key("Enter").Key("r");
  script.Line("serial COM1 carrier on").Line("text -");
  script.Line("serial COM1 carrier off").Line("text -");
  script.Move({1, 10}, {1, 8}).Line("serial COM1 sent sent.bin");
  const headless::RunResult result = Run(script.str());
  ASSERT_EQ(result.texts.size(), 2u) << result.errorOutput;
  EXPECT_EQ(Row(result, 0, 15), std::string(17, ' '));
  EXPECT_EQ(Row(result, 1, 15), "Disconnected     ");
  EXPECT_FALSE(LinkUp);
  EXPECT_EQ(NextMoveIndex, 2) << "the move is made here";
  std::ifstream sent(folder_ / "sent.bin", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(sent), {}), "") << "and not sent";
}

// The other side's move waited in the buffer while this side's "New Game :"
// was open: it was sent before the other side knew of the new game, so it is
// carried out first, then the new game starts here and goes out; both boards
// show the start position.
TEST_F(LinkGameTest, AMoveThatWaitedDuringTheNewGameQuestionComesFirst) {
  ScriptBuilder script;
  script.Line(LinkedStart());
  script.Move({1, 10}, {1, 8});
  script.Key("n").Line("serial COM1 send \\x80eaaab\\x20").Key("y");
  script.Line("text -").Line("serial COM1 sent -");
  const headless::RunResult result = Run(script.str());
  ASSERT_EQ(result.texts.size(), 1u) << result.errorOutput;
  EXPECT_EQ(Row(result, 0, 1), "Red's Turn       ");
  EXPECT_EQ(NextMoveIndex, 1);
  EXPECT_EQ(MovesPlayed, 0);
  EXPECT_EQ(Board[1][10], 'E');
  EXPECT_EQ(Board[1][1], 'e');
  EXPECT_EQ(Board[1][2], kEmpty);
  EXPECT_TRUE(LinkUp);
  EXPECT_NE(out_.str().find("\x80"
                            "Eajah \x82"),
            std::string::npos);
}

// The same for the load dialog: the other side's move that waited while the
// file name was typed is carried out before the loaded game replaces it on
// both sides.
TEST_F(LinkGameTest, AMoveThatWaitedDuringTheLoadDialogComesFirst) {
  std::filesystem::copy_file(
      std::filesystem::path(PALACE_TEST_DATA) / "fixtures/games/twelve_moves.sgf",
      folder_ / "TWELVE.SGF");
  ScriptBuilder script;
  script.Line(LinkedStart());
  script.Move({1, 10}, {1, 8});
  script.Key("l").Line("type TWELVE.SGF").Line("serial COM1 send \\x80eaaab\\x20").Key("Enter");
  script.Line("text -").Line("serial COM1 sent -");
  const headless::RunResult result = Run(script.str());
  ASSERT_EQ(result.texts.size(), 1u) << result.errorOutput;
  EXPECT_EQ(NextMoveIndex, 13);
  EXPECT_EQ(TakeBackFloor, 12);
  EXPECT_EQ(Row(result, 0, 1), "Red's Turn       ");
  EXPECT_TRUE(LinkUp);
  EXPECT_NE(out_.str().find("\x85 12"), std::string::npos);
}

// A take-back held during chat, and the line lost before chat ends: the
// take-back is still carried out and leaves no fromRemote, so the next N asks.
TEST_F(LinkGameTest, ATakeBackHeldFromALinkNowDownLeavesNothingBehind) {
  ScriptBuilder script;
  script.Line(LinkedStart());
  script.Move({1, 10}, {1, 8});
  script.Key("c").Line("serial COM1 send \\x81").Line("serial COM1 carrier off");
  script.Line("type x").Key("Esc").Key("n").Line("text -");
  const headless::RunResult result = Run(script.str());
  ASSERT_EQ(result.texts.size(), 1u) << result.errorOutput;
  EXPECT_FALSE(LinkUp);
  EXPECT_EQ(NextMoveIndex, 1) << "the move was taken back";
  EXPECT_TRUE(Row(result, 0, 15).starts_with("New Game :")) << "N asks";
  EXPECT_FALSE(PlayState.fromRemote);
}

// A carrier lost while a question is open: the question stays until it is
// answered, and "Disconnected" comes after it, whole.
TEST_F(LinkGameTest, AQuestionOpenWhileTheLineIsLostStaysAndDisconnectedFollows) {
  for (const char* command : {"n", "g", "q"}) {
    SCOPED_TRACE(command);
    ScriptBuilder script;
    script.Line(LinkedStart());
    script.Key(command).Line("serial COM1 carrier off").Line("text -");
    script.Key("n").Line("text -");
    const headless::RunResult result = Run(script.str());
    ASSERT_EQ(result.texts.size(), 2u) << result.errorOutput;
    EXPECT_EQ(Row(result, 0, 16), "Are you sure? _  ") << "the question is still open";
    EXPECT_EQ(Row(result, 1, 15), "Disconnected     ");
    EXPECT_FALSE(LinkUp);
  }
}

}  // namespace
}  // namespace e2e

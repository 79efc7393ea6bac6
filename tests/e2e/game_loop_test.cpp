// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Whole games at one machine, played through the headless host by keys and
// by mouse, checked on the move list, the board, the pixels of the squares,
// the text shadow and the sound log.

#include <gtest/gtest.h>

#include <fstream>

#include "e2e/game_run.h"
#include "link/link_state.h"
#include "link/serial_kit.h"
#include "pc/machine.h"
#include "pc/program_stop.h"
#include "pc/serial/scripted_device.h"
#include "pc/serial/serial_ports.h"
#include "play/move_history.h"
#include "rules/history.h"
#include "state/play_state.h"

namespace e2e {
namespace {

using GameLoopTest = GameRunTest;

TEST_F(GameLoopTest, ShortGameByKeys) {
  ScriptBuilder script;
  script
      .Move({2, 8}, {5, 8})   // Red's cannon to the centre
      .Move({2, 1}, {3, 3})   // Green's horse
      .Move({2, 10}, {3, 8})  // Red's horse
      .Line("screenshot game.png")
      .Line("text -");
  const headless::RunResult result = Run(script.str());

  EXPECT_EQ(result.status, headless::kPoweredOffStatus);
  EXPECT_EQ(MoveList[1], "Fbheh ");
  EXPECT_EQ(MoveList[2], "dbacc ");
  EXPECT_EQ(MoveList[3], "Dbjch ");
  EXPECT_EQ(MoveList[4], kEndMarker);
  EXPECT_EQ(NextMoveIndex, 4);
  EXPECT_EQ(MovesPlayed, 3);
  EXPECT_EQ(Board[5][8], 'F');
  EXPECT_EQ(Board[2][8], ' ');
  EXPECT_EQ(Board[3][3], 'd');
  EXPECT_EQ(CountNotes(result, kBeepHz), 0);
  ASSERT_EQ(result.texts.size(), 1u);
  EXPECT_EQ(result.texts[0].rows[0].substr(63), "Green's Turn     ");
  ASSERT_EQ(result.pictures.size(), 1u);
  const headless::Picture& picture = result.pictures[0];
  EXPECT_EQ(SquareColour(picture, {5, 8}), 4);
  EXPECT_EQ(SquareColour(picture, {2, 8}), 7);
  EXPECT_EQ(SquareColour(picture, {3, 3}), 2);
  EXPECT_EQ(SquareColour(picture, {2, 1}), 1);  // the top edge has no line above the point
  EXPECT_EQ(SquareColour(picture, {3, 8}), 4);
}

TEST_F(GameLoopTest, ShortGameByMouse) {
  ScriptBuilder script;
  script.Click({2, 8}).Line("screenshot lifted.png");
  script.Click({5, 8}).Click({8, 1}).Click({7, 3}).Line("screenshot game.png");
  const headless::RunResult result = Run(script.str());

  EXPECT_EQ(MoveList[1], "Fbheh ");
  EXPECT_EQ(MoveList[2], "dhagc ");
  EXPECT_EQ(MovesPlayed, 2);
  EXPECT_EQ(CountNotes(result, kBeepHz), 0);
  ASSERT_EQ(result.pictures.size(), 2u);
  // A piece lifted by the mouse stays drawn at its origin inside the outline.
  const headless::Picture& lifted = result.pictures[0];
  EXPECT_EQ(SquareColour(lifted, {2, 8}), 4);
  EXPECT_EQ(ColourAt(lifted, 84 - 22, 360 - 22), 15);
  const headless::Picture& game = result.pictures[1];
  EXPECT_EQ(SquareColour(game, {2, 8}), 7);
  EXPECT_EQ(SquareColour(game, {5, 8}), 4);
  EXPECT_EQ(SquareColour(game, {7, 3}), 2);
  EXPECT_EQ(PlayState.cursor, (Square{7, 3}));
}

// Each refusal beeps once, puts the piece back on its origin and the cursor
// with it, and records nothing.
struct Refusal {
  const char* name;
  Square from;
  Square to;
  PieceCode piece;
};

class RefusalTest : public GameRunTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, PieceGoesBackWithABeep) {
  const Refusal& refusal = GetParam();
  ScriptBuilder script;
  script.Move(refusal.from, refusal.to, true).Line("screenshot after.png");
  const headless::RunResult result = Run(script.str());

  EXPECT_EQ(CountNotes(result, kBeepHz), 1);
  EXPECT_EQ(Board[refusal.from.file][refusal.from.rank], refusal.piece);
  EXPECT_EQ(PlayState.cursor, refusal.from);
  EXPECT_FALSE(PlayState.holding);
  EXPECT_EQ(NextMoveIndex, 1);
  EXPECT_EQ(MovesPlayed, 0);
  const headless::Picture& picture = result.pictures.at(0);
  EXPECT_EQ(SquareColour(picture, refusal.from), IsGreen(refusal.piece) ? 2 : 4);
  // The target shows what it held before.
  const PieceCode target = Board[refusal.to.file][refusal.to.rank];
  if (target != kEmpty) {
    EXPECT_EQ(SquareColour(picture, refusal.to), IsGreen(target) ? 2 : 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusalTest,
                         ::testing::Values(Refusal{"SoldierTwoSteps", {5, 7}, {5, 5}, 'G'},
                                           Refusal{"OwnPieceCaptured", {1, 10}, {2, 10}, 'E'},
                                           Refusal{"GreenOnRedsTurn", {5, 4}, {5, 5}, 'g'},
                                           Refusal{"GeneralLeavesPalace", {5, 10}, {5, 7}, 'A'}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(GameLoopTest, KeysWithoutMeaningBeepAndEdgesStop) {
  // PgUp takes the cursor to rank 1: Up there beeps; x beeps; R is silent.
  const headless::RunResult result = Run("key PgUp\nkey Up\nkey x\nkey R\nkey r\n");
  EXPECT_EQ(CountNotes(result, kBeepHz), 2);
  EXPECT_EQ(PlayState.cursor, (Square{5, 1}));
}

TEST_F(GameLoopTest, EnterOnTheOriginPutsThePieceBackSilently) {
  ScriptBuilder script;
  script.Move({5, 7}, {5, 7}).Line("text -");
  const headless::RunResult result = Run(script.str());
  EXPECT_TRUE(result.notes.empty());
  EXPECT_EQ(Board[5][7], 'G');
  EXPECT_EQ(NextMoveIndex, 1);
  EXPECT_EQ(result.texts.at(0).rows[0].substr(63, 12), "Red's Turn  ");
}

TEST_F(GameLoopTest, EnterOnAnEmptySquareDoesNothing) {
  const headless::RunResult result = Run("key Enter\n");
  EXPECT_TRUE(result.notes.empty());
  EXPECT_FALSE(PlayState.holding);
}

TEST_F(GameLoopTest, JumpKeysGoToTheEndsOfTheLinesWithoutASound) {
  struct Jump {
    const char* keys;
    Square cursor;
  };
  const Jump jumps[] = {{"key Home\n", {1, 5}},
                        {"key End\n", {9, 5}},
                        {"key PgUp\n", {5, 1}},
                        {"key PgDn\n", {5, 10}},
                        {"key Home\nkey Home\nkey PgDn\nkey PgDn\n", {1, 10}}};
  for (const Jump& jump : jumps) {
    const headless::RunResult result = Run(jump.keys);
    EXPECT_TRUE(result.notes.empty()) << jump.keys;
    EXPECT_EQ(PlayState.cursor, jump.cursor) << jump.keys;
  }
}

TEST_F(GameLoopTest, TakeBackOfACapture) {
  ScriptBuilder script;
  script.Move({2, 8}, {2, 1});  // the cannon takes the horse over the other cannon
  script.Key("T").Line("screenshot after.png").Line("text -").Key("T");
  const headless::RunResult result = Run(script.str());

  EXPECT_EQ(MoveList[1], kEndMarker);
  EXPECT_EQ(NextMoveIndex, 1);
  EXPECT_EQ(MovesPlayed, 0);
  EXPECT_EQ(Board[2][1], 'd');
  EXPECT_EQ(Board[2][8], 'F');
  EXPECT_EQ(PlayState.cursor, (Square{2, 8}));
  const headless::Picture& picture = result.pictures.at(0);
  EXPECT_EQ(SquareColour(picture, {2, 1}), 2);
  EXPECT_EQ(SquareColour(picture, {2, 8}), 4);
  EXPECT_EQ(result.texts.at(0).rows[0].substr(63, 12), "Red's Turn  ");
}

TEST_F(GameLoopTest, TakeBackWhileHoldingOverAnotherPiece) {
  ScriptBuilder script;
  script.Move({5, 7}, {5, 6});                        // Red's soldier
  script.WalkTo({2, 1}).Key("Enter").WalkTo({3, 1});  // Green's horse held over its elephant
  script.Key("T").Line("screenshot after.png");
  const headless::RunResult result = Run(script.str());

  EXPECT_FALSE(PlayState.holding);
  EXPECT_EQ(Board[2][1], 'd');  // the held horse is back on its origin
  EXPECT_EQ(Board[3][1], 'c');  // the piece under the cursor stays
  EXPECT_EQ(Board[5][7], 'G');
  EXPECT_EQ(Board[5][6], ' ');
  EXPECT_EQ(NextMoveIndex, 1);
  EXPECT_EQ(PlayState.cursor, (Square{5, 7}));
  const headless::Picture& picture = result.pictures.at(0);
  EXPECT_EQ(SquareColour(picture, {2, 1}), 2);
  EXPECT_EQ(SquareColour(picture, {3, 1}), 2);
  EXPECT_EQ(SquareColour(picture, {5, 7}), 4);
}

TEST_F(GameLoopTest, TakeBackWhileHoldingAPiece) {
  ScriptBuilder script;
  script.Move({5, 7}, {5, 6});
  // Lift Green's cannon and carry it over the soldier on (2, 4).
  script.WalkTo({2, 3}).Key("Enter").WalkTo({2, 4});
  script.Key("T").Line("screenshot after.png");
  const headless::RunResult result = Run(script.str());

  EXPECT_FALSE(PlayState.holding);
  EXPECT_EQ(Board[2][3], 'f');  // the held cannon is back on its origin
  EXPECT_EQ(Board[2][4], ' ');
  EXPECT_EQ(Board[5][7], 'G');
  EXPECT_EQ(NextMoveIndex, 1);
  const headless::Picture& picture = result.pictures.at(0);
  EXPECT_EQ(SquareColour(picture, {2, 3}), 2);
  EXPECT_EQ(SquareColour(picture, {2, 4}), 7);  // no image of the held piece is left
}

// Red's horse reaches (6, 3) and checks Green's general; Green's reply is
// taken back, which announces the check again with its tune.
TEST_F(GameLoopTest, TakeBackOfTheReplyToACheckAnnouncesItAgain) {
  ScriptBuilder script;
  const auto greenShuffle = [&](int i) {
    if (i % 2 == 0) {
      script.Move({1, 1}, {1, 2});
    } else {
      script.Move({1, 2}, {1, 1});
    }
  };
  const Square redMoves[][2] = {{{8, 10}, {7, 8}}, {{7, 7}, {7, 6}}, {{7, 8}, {8, 6}},
                                {{8, 6}, {7, 4}},  {{7, 4}, {8, 2}}, {{8, 2}, {6, 3}}};
  for (int i = 0; i < 6; ++i) {
    script.Move(redMoves[i][0], redMoves[i][1]);
    if (i < 5) greenShuffle(i);
  }
  script.Line("text -").Line("sounds checked.txt");
  script.Move({5, 1}, {5, 2}).Line("text -");  // the general steps out of check
  script.Key("T").Line("text -");
  const headless::RunResult result = Run(script.str());

  ASSERT_EQ(result.texts.size(), 3u);
  EXPECT_EQ(NextMoveIndex, 12);
  EXPECT_EQ(result.texts[0].rows[4].substr(63, 6), "Check!");
  EXPECT_EQ(result.texts[1].rows[4].substr(63, 6), "      ");
  EXPECT_EQ(result.texts[2].rows[4].substr(63, 6), "Check!");
  EXPECT_EQ(CountNotes(result, kBeepHz), 0);
  // The tune, twice: C D E G and the high C.
  EXPECT_EQ(CountNotes(result, 1047), 2);
  EXPECT_EQ(CountNotes(result, 4186), 2);
  EXPECT_EQ(Board[5][1], 'a');
}

TEST_F(GameLoopTest, BothButtonsRebuildThePositionAndOpenTheMenu) {
  ScriptBuilder script;
  script.Move({5, 7}, {5, 6});
  script.WalkTo({2, 8}).Key("Enter");  // a cannon held when the refresh comes
  script.Line("mouse 300 300").Line("press left").Line("press right");
  script.Line("release left").Line("release right").Line("text -").Line("screenshot menu.png");
  const headless::RunResult result = Run(script.str());

  EXPECT_FALSE(PlayState.holding);
  EXPECT_EQ(Board[2][8], 'F');  // the held piece went back to where the list says it is
  EXPECT_EQ(Board[5][6], 'G');
  ASSERT_EQ(result.texts.size(), 1u);
  EXPECT_TRUE(result.texts[0].rows[1].starts_with("│ (Q)uit │"));
}

TEST_F(GameLoopTest, ClickOnTheMenuBoxOpensTheMenu) {
  // Cell row 22 (pixels 168-175), cell column 64 (504-511): the box's corner
  // of the target; one cell above it is not.
  const headless::RunResult above = Run("click left 504 167\ntext -\n");
  EXPECT_FALSE(above.texts.at(0).rows[1].starts_with("│ (Q)uit │"));
  const headless::RunResult inside = Run("click left 504 168\ntext -\n");
  EXPECT_TRUE(inside.texts.at(0).rows[1].starts_with("│ (Q)uit │"));
}

TEST_F(GameLoopTest, ClickInTheMessageAreaPutsTheHeldPieceDown) {
  ScriptBuilder script;
  script.WalkTo({5, 7}).Key("Enter").Key("Up");  // holding the soldier on (5, 6)
  script.Line("click left 560 300");
  const headless::RunResult result = Run(script.str());
  EXPECT_EQ(MoveList[1], "Gegef ");
  EXPECT_EQ(Board[5][6], 'G');
}

// A carrier already present on COM1 or COM2 when the loop starts queues the
// modem command M as the first key: the program opens with the set-up's port
// question. The carrier is raised by the script's lines before the start.
TEST_F(GameLoopTest, CarrierAtStartUpGoesStraightIntoTheModemSetUp) {
  for (const int com : {1, 2, 3}) {
    ResetProgramMemory();
    const std::string port = "serial COM" + std::to_string(com);
    const headless::RunResult result = Run(port + " attach\n" + port + " carrier on\ntext -\n");
    ASSERT_EQ(result.texts.size(), 1u) << result.errorOutput;
    const bool asked = result.texts[0].rows[1].starts_with("Comm Port (1-4) : ");
    EXPECT_EQ(asked, com != 3) << "COM" << com;
    EXPECT_EQ(CountNotes(result, kBeepHz), 0) << "COM" << com;
  }
}

// With the link up (set up here by hand, as the modem set-up will) a legal
// move goes out as the byte 128 and exactly the record stored; a piece of the
// other colour is refused wherever it is put down, its own origin included.
TEST_F(GameLoopTest, LinkUpSendsMovesAndRefusesTheOtherColour) {
  ResetProgramMemory();
  std::string sent;
  ScriptBuilder script;
  script.Move({5, 7}, {5, 6});
  script.Move({5, 4}, {5, 4}, true);   // Green's soldier, on its origin
  script.Click({1, 4}).Click({1, 4});  // and by mouse
  const headless::RunResult result = headless::RunHeadless(script.str(), options_, [&] {
    auto attached = std::make_unique<pc::ScriptedDevice>();
    pc::ScriptedDevice& device = *attached;
    // The call is up (link messages go only then), on COM3, whose carrier
    // the start does not take for a live line.
    device.SetCarrier(true);
    pc::CurrentMachine().serial().Attach(3, std::move(attached));
    OpenPort(3, 0, 8, 0, 1200, 0);
    LinkUp = true;
    PlayState.localColour = "R";
    try {
      return RunProgram();
    } catch (const pc::PowerOff&) {
      sent = device.Sent();  // before the machine and its device go
      throw;
    }
  });
  EXPECT_EQ(result.status, headless::kPoweredOffStatus);
  EXPECT_EQ(MoveList[1], "Gegef ");
  EXPECT_EQ(sent, std::string("\x80") + MoveList[1]);
  EXPECT_EQ(CountNotes(result, kBeepHz), 2);
  EXPECT_EQ(Board[5][4], 'g');
  EXPECT_EQ(Board[1][4], 'g');
  EXPECT_EQ(NextMoveIndex, 2);
}

// A game of 676 moves fills the move list: the next move is refused with a
// beep and a notice before the rules are asked, and nothing is written past
// the list.
TEST_F(GameLoopTest, AMoveBeyondTheListIsRefusedWithANotice) {
  std::string game = "(\r\n;\r\nGaMe[6]\r\nVieW[]\r\n;\r\n";
  const char* const cycle[] = {"E[ajai]", "L[aaab]", "E[aiaj]", "L[abaa]"};
  for (int move = 0; move < 676; ++move) game += std::string(cycle[move % 4]) + "\r\n;\r\n";
  game += ")\r\n";
  {
    std::ofstream file(folder_ / "FULL.G00", std::ios::binary);
    file << game;
  }
  ScriptBuilder script;
  script.Key("L").Line("type FULL.G00").Key("Enter");
  script.Move({5, 7}, {5, 6}, true).Line("text -");
  const headless::RunResult result = Run(script.str());

  EXPECT_EQ(NextMoveIndex, 677);
  EXPECT_EQ(MovesPlayed, 676);
  EXPECT_EQ(MoveList[677], kEndMarker);
  EXPECT_EQ(Board[5][7], 'G');
  EXPECT_EQ(CountNotes(result, kBeepHz), 1);
  ASSERT_EQ(result.texts.size(), 1u);
  EXPECT_EQ(result.texts[0].rows[14].substr(63, 15), "Move list full!");
  EXPECT_EQ(result.texts[0].rows[4].substr(63, 6), "      ");
}

// Text from the other side fills the message area; a carriage return takes
// the next text to column 64 of the next row, and its line feed is dropped
// whether it came with it or later.
TEST_F(GameLoopTest, TextFromTheLinkIsShownInTheMessageArea) {
  ResetProgramMemory();
  const std::string script =
      "serial COM1 attach\n"
      "serial COM1 send ab\\x0D\n"
      "serial COM1 send \\x0Acd\\x0D\\x0D\\x0Aef\\x08g\n"
      "text -\n";
  const headless::RunResult result = headless::RunHeadless(script, options_, [] {
    OpenPort(1, 0, 8, 0, 1200, 0);
    LinkUp = true;
    return RunProgram();
  });
  ASSERT_EQ(result.texts.size(), 1u) << result.errorOutput;
  const std::vector<std::string>& rows = result.texts[0].rows;
  EXPECT_EQ(rows[14].substr(63), "ab               ");
  EXPECT_EQ(rows[15].substr(63), "cd               ");
  EXPECT_EQ(rows[16].substr(63), "                 ");
  EXPECT_EQ(rows[17].substr(63), "eg               ");
  EXPECT_EQ(CountNotes(result, kBeepHz), 0);
  EXPECT_EQ(PlayState.messageRow, 18);
  EXPECT_EQ(PlayState.messageColumn, 66);
}

// In the Hercules mode (9 x 14 text cells, board points up to pixel 544) the
// click limits follow the cell size: file 9 can be clicked, and so can the
// menu box at text rows 11 to 13.
TEST_F(GameLoopTest, HerculesClicksReachFileNineAndTheMenuBox) {
  options_.settings.hasVga = false;
  const headless::RunResult result =
      Run("click left 544 323\nclick left 544 289\nclick left 600 160\ntext -\n");
  EXPECT_EQ(VideoMode, 3);
  EXPECT_EQ(MoveList[1], "Eijii ");
  EXPECT_EQ(Board[9][9], 'E');
  EXPECT_EQ(CountNotes(result, kBeepHz), 0);
  ASSERT_EQ(result.texts.size(), 1u);
  EXPECT_TRUE(result.texts[0].rows[1].starts_with("│ (Q)uit │"));
}

// A lost carrier brings the link down when it is watched; a link opened
// without a carrier (watch 1) is watched from the first check point that finds
// the carrier there, so a call made after the set-up is watched too.
TEST_F(GameLoopTest, ALostCarrierBringsTheLinkDownOnceTheCarrierWasSeen) {
  struct Case {
    int watch;
    bool carrierAtStart;
    bool down;
  };
  for (const Case c : {Case{1, false, false}, Case{1, true, true}, Case{2, true, true}}) {
    ResetProgramMemory();
    const headless::RunResult result =
        // A carrier at the start opens the quit-modem question, which keeps
        // its place until it is answered; the loss shows after the answer.
        headless::RunHeadless(std::string("serial COM1 carrier off\n") +
                                  (c.carrierAtStart ? "key n\n" : "") + "text -\n",
                              options_, [c] {
                                auto device = std::make_unique<pc::ScriptedDevice>();
                                device->SetCarrier(c.carrierAtStart);
                                pc::CurrentMachine().serial().Attach(1, std::move(device));
                                OpenPort(1, 0, 8, 0, 1200, 0);
                                SetCarrierWatch(c.watch);
                                LinkUp = true;
                                return RunProgram();
                              });
    ASSERT_EQ(result.texts.size(), 1u) << result.errorOutput;
    const std::string row15 = result.texts[0].rows[14].substr(63);
    EXPECT_EQ(LinkUp, !c.down) << "watch " << c.watch;
    EXPECT_EQ(row15, c.down ? "Disconnected     " : "                 ") << "watch " << c.watch;
  }
}

}  // namespace
}  // namespace e2e

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Appending, taking back and rebuilding the position from the move list.

#include <string>

#include "rules_fixture.h"

namespace rules_test {
namespace {

constexpr int kRedFill = 4;
constexpr int kGreenFill = 2;

std::string InitialText() {
  ClearBoard();
  SetUpInitialPosition();
  const int moves = MovesPlayed;
  MovesPlayed = 0;
  std::string text = PositionToText();
  MovesPlayed = moves;
  return text;
}

// The list as Load Game leaves it: records with a blank sixth character,
// the floor and the counters at their number, then the rebuild.
void LoadRecords(const std::vector<MoveRecord>& records) {
  int slot = 1;
  for (const MoveRecord& record : records) {
    MoveList[slot++] = record;
  }
  MoveList[slot] = kEndMarker;
  NextMoveIndex = slot;
  MovesPlayed = slot - 1;
  TakeBackFloor = slot - 1;
  RebuildPosition();
}

TEST_F(RulesTest, AppendMoveStoresTheRecordAndTheEndMarker) {
  ASSERT_TRUE(AppendMove("Gegef "));
  EXPECT_EQ(MoveList[1], "Gegef ");
  EXPECT_EQ(MoveList[2], kEndMarker);
  EXPECT_EQ(NextMoveIndex, 2);
  EXPECT_EQ(MovesPlayed, 1);
  EXPECT_EQ(TextRow(1).substr(63, 12), "Green's Turn");
}

TEST_F(RulesTest, AppendMoveRefusesWhenTheListIsFull) {
  NextMoveIndex = kMoveSlots - 1;
  MovesPlayed = kMoveSlots - 2;
  MoveList[NextMoveIndex] = kEndMarker;
  ASSERT_TRUE(AppendMove("Gegef "));
  EXPECT_EQ(NextMoveIndex, kMoveSlots);
  EXPECT_EQ(MoveList[kMoveSlots], kEndMarker);

  EXPECT_FALSE(AppendMove("gedee "));
  EXPECT_EQ(NextMoveIndex, kMoveSlots);
  EXPECT_EQ(MovesPlayed, kMoveSlots - 1);
  EXPECT_EQ(MoveList[kMoveSlots], kEndMarker);
}

TEST_F(RulesTest, TakeBackOfTheOnlyMoveRestoresTheNewGame) {
  const std::string initial = InitialText();
  ASSERT_TRUE(PutDown(3, 7, 3, 6));
  PlayState.cursor = {3, 6};
  TakeBack();
  EXPECT_EQ(PositionToText(), initial);
  EXPECT_EQ(NextMoveIndex, 1);
  EXPECT_EQ(MoveList[1], kEndMarker);
  EXPECT_EQ(MovesPlayed, 0);
  EXPECT_EQ(TextRow(1).substr(63, 12), "Red's Turn  ");
  EXPECT_EQ(PlayState.cursor, (Square{3, 7}));
  EXPECT_EQ(PointColour(3, 7), kRedFill);

  // Nothing left to take back: nothing changes.
  TakeBack();
  EXPECT_EQ(PositionToText(), initial);
  EXPECT_EQ(NextMoveIndex, 1);
  EXPECT_EQ(MovesPlayed, 0);
}

TEST_F(RulesTest, TakeBackOfACapturePutsTheCapturedPieceBackWithItsPicture) {
  // Red's cannon jumps its opposite number and takes the horse on (2, 1).
  ASSERT_TRUE(PutDown(2, 8, 2, 1));
  EXPECT_EQ(MoveList[1], "Fbhbad");
  PlayState.cursor = {2, 1};
  TakeBack();
  EXPECT_EQ(Board[2][1], 'd');
  EXPECT_EQ(Board[2][8], 'F');
  EXPECT_EQ(PointColour(2, 1), kGreenFill);
  EXPECT_EQ(PointColour(2, 8), kRedFill);
  EXPECT_EQ(PositionToText(), InitialText());
}

TEST_F(RulesTest, TakeBackReturnsAHeldPieceFirst) {
  ASSERT_TRUE(PutDown(5, 7, 5, 6));
  // Green lifts its chariot and carries it over its own horse.
  Board[1][1] = kEmpty;
  PlayState.holding = true;
  PlayState.heldPiece = 'e';
  PlayState.origin = {1, 1};
  PlayState.cursor = {2, 1};
  TakeBack();
  EXPECT_FALSE(PlayState.holding);
  EXPECT_EQ(Board[1][1], 'e');
  EXPECT_EQ(Board[2][1], 'd');
  EXPECT_EQ(PointColour(1, 1), kGreenFill);
  EXPECT_EQ(PointColour(2, 1), kGreenFill);
  EXPECT_EQ(PositionToText(), InitialText());
}

TEST_F(RulesTest, TakingBackTheReplyToACheckAnnouncesTheCheckAgain) {
  SetPosition(
      "....a....\n"
      ".........\n"
      ".........\n"
      "g........\n"
      "........E\n"
      ".........\n"
      "........G\n"
      ".........\n"
      ".........\n"
      "...A.....\n"
      "red\n");
  ASSERT_TRUE(PutDown(9, 7, 9, 6));
  ASSERT_TRUE(PutDown(1, 4, 1, 5));
  ASSERT_TRUE(PutDown(9, 5, 5, 5));
  ASSERT_EQ(CheckCells(), "Check!");
  ASSERT_TRUE(PutDown(5, 1, 6, 1));
  ASSERT_EQ(CheckCells(), "      ");
  ASSERT_EQ(notes().size(), 5u);

  PlayState.cursor = {6, 1};
  TakeBack();
  EXPECT_EQ(CheckCells(), "Check!");
  EXPECT_EQ(notes().size(), 10u);
  EXPECT_EQ(notes().back().toneHz, 4186);
  EXPECT_EQ(Board[5][1], 'a');
  EXPECT_EQ(Board[6][1], kEmpty);
  EXPECT_EQ(Board[5][5], 'E');
  EXPECT_EQ(MovesPlayed, 3);
  EXPECT_EQ(NextMoveIndex, 4);
  EXPECT_EQ(MoveList[4], kEndMarker);
  EXPECT_EQ(TextRow(1).substr(63, 12), "Green's Turn");

  // Taking back the check itself re-tests the green soldier: no check.
  TakeBack();
  EXPECT_EQ(CheckCells(), "      ");
  EXPECT_EQ(Board[9][5], 'E');
}

TEST_F(RulesTest, LoadedMovesStayBelowTheTakeBackFloor) {
  LoadRecords({"Gegef ", "gedee "});
  const std::string loaded = PositionToText();
  TakeBack();
  EXPECT_EQ(NextMoveIndex, 3);
  EXPECT_EQ(PositionToText(), loaded);

  ASSERT_TRUE(PutDown(3, 7, 3, 6));
  TakeBack();
  EXPECT_EQ(NextMoveIndex, 3);
  EXPECT_EQ(MovesPlayed, 2);
  EXPECT_EQ(PositionToText(), loaded);
  TakeBack();
  EXPECT_EQ(NextMoveIndex, 3);
  EXPECT_EQ(PositionToText(), loaded);
}

// Loaded records carry a blank for the captured piece, and a hand-made file
// may hold any move: the last loaded move is not tested again when the first
// move after it is taken back.
TEST_F(RulesTest, TheLastLoadedMoveIsNotTestedAgain) {
  struct Loaded {
    const char* name;
    std::vector<MoveRecord> records;
    Square lastTo;
    PieceCode lastPiece;
  };
  const Loaded games[] = {
      // Green's cannon (8, 3) takes Red's horse (8, 10) over Red's cannon.
      {"cannon capture", {"Gegef ", "fhchj "}, {8, 10}, 'f'},
      // A soldier two steps at once.
      {"illegal move", {"Gegef ", "gedef "}, {5, 6}, 'g'},
  };
  for (const Loaded& game : games) {
    LoadRecords(game.records);
    EXPECT_EQ(MoveList[2], game.records[1]) << game.name;
    EXPECT_EQ(Board[game.lastTo.file][game.lastTo.rank], game.lastPiece) << game.name;
    ASSERT_TRUE(PutDown(9, 10, 9, 9)) << game.name;  // Red's chariot
    EXPECT_NO_THROW(TakeBack()) << game.name;
    EXPECT_EQ(Board[9][10], 'E') << game.name;
    EXPECT_EQ(Board[game.lastTo.file][game.lastTo.rank], game.lastPiece) << game.name;
    EXPECT_EQ(NextMoveIndex, 3) << game.name;
  }
}

TEST_F(RulesTest, ARecordThatNoLongerPassesTheRulesStopsTheProgram) {
  ASSERT_TRUE(PutDown(5, 7, 5, 6));
  ASSERT_TRUE(PutDown(5, 4, 5, 5));
  ASSERT_TRUE(PutDown(3, 7, 3, 6));
  MoveList[2] = "gedef ";  // a soldier two steps at once
  Board[5][6] = 'g';
  Board[5][5] = kEmpty;
  LinkUp = true;
  PlayState.fromRemote = true;
  try {
    TakeBack();
    FAIL() << "the take-back went on";
  } catch (const pc::ProgramStop& stop) {
    EXPECT_NE(stop.status, 0);
    EXPECT_EQ(stop.message, "Big Problem!!!");
  }
  EXPECT_FALSE(LinkUp);
  // The banner moved the text cursor to the start of row 2.
  EXPECT_EQ(TextRow(2).substr(0, 14), "Big Problem!!!");
}

TEST_F(RulesTest, TakeBackAskedForByTheOtherSideClearsFromRemote) {
  LinkUp = true;
  PlayState.fromRemote = true;
  ASSERT_TRUE(PutDown(5, 7, 5, 6));
  TakeBack();
  EXPECT_FALSE(PlayState.fromRemote);
  EXPECT_EQ(NextMoveIndex, 1);
}

TEST_F(RulesTest, RebuildDropsAHeldPieceAndReplaysTheList) {
  ASSERT_TRUE(PutDown(5, 7, 5, 6));
  Board[1][1] = kEmpty;
  PlayState.holding = true;
  PlayState.heldPiece = 'e';
  PlayState.origin = {1, 1};
  PlayState.cursor = {5, 5};
  RebuildPosition();
  EXPECT_FALSE(PlayState.holding);
  EXPECT_EQ(Board[1][1], 'e');
  EXPECT_EQ(Board[5][6], 'G');
  EXPECT_EQ(Board[5][7], kEmpty);
  EXPECT_NE(PointColour(5, 5), kGreenFill);
  EXPECT_EQ(PointColour(1, 1), kGreenFill);
  EXPECT_EQ(NextMoveIndex, 2);
  EXPECT_EQ(MovesPlayed, 1);
}

TEST_F(RulesTest, RebuildSkipsRecordsWithSquaresOffTheBoard) {
  LoadRecords({"Gzzzz ", "gedee "});
  EXPECT_EQ(Board[5][5], 'g');
  EXPECT_EQ(Board[5][7], 'G');
}

}  // namespace
}  // namespace rules_test

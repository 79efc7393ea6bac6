// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The movement rule of each piece, the side and own-capture tests, and the
// refusals that depend on the whole position (facing generals, own general
// left attacked).

#include <string>
#include <vector>

#include "rules_fixture.h"

namespace rules_test {
namespace {

struct Placed {
  PieceCode code;
  int file;
  int rank;
};

struct MoveCase {
  const char* name;
  std::vector<Placed> pieces;  // besides the generals at (4, 10) and (6, 1)
  bool greenToMove;
  Square from;
  Square to;
  bool legal;
};

// Generals off each other's file, so that only the pieces of a case matter.
void SetUp(const MoveCase& c) {
  ClearBoard();
  Board[4][10] = 'A';
  Board[6][1] = 'a';
  for (const Placed& p : c.pieces) {
    Board[p.file][p.rank] = p.code;
  }
  MovesPlayed = c.greenToMove ? 1 : 0;
}

// Lifts the piece as the local player does and tests the move; a legal move
// leaves the board exactly as before the lift.
void Expect(const MoveCase& c) {
  SetUp(c);
  const BoardGrid before = Board;
  const PieceCode piece = Board[c.from.file][c.from.rank];
  Board[c.from.file][c.from.rank] = kEmpty;
  const bool legal = IsLegalMove(piece, c.from.file, c.from.rank, c.to.file, c.to.rank);
  EXPECT_EQ(legal, c.legal) << c.name;
  if (legal) {
    EXPECT_TRUE(Board == before) << c.name << ": board not restored";
  }
  EXPECT_EQ(MovesPlayed, c.greenToMove ? 1 : 0) << c.name;
  EXPECT_FALSE(CheckScanActive) << c.name;
}

const MoveCase kPieceRules[] = {
    // General: one orthogonal step inside its palace.
    {"general steps up", {}, false, {4, 10}, {4, 9}, true},
    {"general steps sideways", {}, false, {4, 10}, {5, 10}, true},
    {"general leaves palace", {}, false, {4, 10}, {3, 10}, false},
    {"general moves diagonally", {}, false, {4, 10}, {5, 9}, false},
    {"general moves two steps", {}, false, {4, 10}, {4, 8}, false},
    {"green general steps down", {}, true, {6, 1}, {6, 2}, true},
    {"green general leaves palace", {}, true, {6, 1}, {7, 1}, false},
    // Guard: one diagonal step inside its palace.
    {"guard to palace corner", {{'B', 5, 9}}, false, {5, 9}, {6, 8}, true},
    {"guard to lower corner", {{'B', 5, 9}}, false, {5, 9}, {6, 10}, true},
    {"guard leaves palace", {{'B', 4, 8}}, false, {4, 8}, {3, 7}, false},
    {"guard moves orthogonally", {{'B', 5, 9}}, false, {5, 9}, {5, 8}, false},
    {"green guard in palace", {{'b', 5, 2}}, true, {5, 2}, {4, 3}, true},
    {"green guard leaves palace", {{'b', 4, 3}}, true, {4, 3}, {3, 4}, false},
    // Elephant: two diagonal steps, eye empty, own side of the river.
    {"elephant with free eye", {{'C', 3, 10}}, false, {3, 10}, {5, 8}, true},
    {"elephant with blocked eye", {{'C', 3, 10}, {'G', 4, 9}}, false, {3, 10}, {5, 8}, false},
    {"elephant blocked by enemy eye", {{'C', 3, 10}, {'g', 4, 9}}, false, {3, 10}, {5, 8}, false},
    {"elephant crosses river", {{'C', 3, 6}}, false, {3, 6}, {5, 4}, false},
    {"elephant stays on its side", {{'C', 3, 6}}, false, {3, 6}, {1, 8}, true},
    {"elephant moves one diagonal", {{'C', 3, 10}}, false, {3, 10}, {4, 9}, false},
    {"green elephant crosses river", {{'c', 3, 5}}, true, {3, 5}, {5, 7}, false},
    {"green elephant at home", {{'c', 3, 1}}, true, {3, 1}, {5, 3}, true},
    // Horse: one orthogonal and one diagonal step, leg empty.
    {"horse leg blocked, left", {{'D', 2, 10}, {'G', 2, 9}}, false, {2, 10}, {1, 8}, false},
    {"horse leg blocked, right", {{'D', 2, 10}, {'G', 2, 9}}, false, {2, 10}, {3, 8}, false},
    {"horse with free leg", {{'D', 2, 10}}, false, {2, 10}, {3, 8}, true},
    {"horse sideways, leg free", {{'D', 2, 10}, {'G', 2, 9}}, false, {2, 10}, {4, 9}, true},
    {"horse sideways, leg blocked", {{'D', 2, 10}, {'C', 3, 10}}, false, {2, 10}, {4, 9}, false},
    {"horse not in L shape", {{'D', 2, 10}}, false, {2, 10}, {4, 8}, false},
    {"green horse captures", {{'d', 2, 1}, {'G', 3, 3}}, true, {2, 1}, {3, 3}, true},
    // Chariot: a straight line with nothing between.
    {"chariot along a free file", {{'E', 1, 10}}, false, {1, 10}, {1, 5}, true},
    {"chariot over a piece", {{'E', 1, 10}, {'g', 1, 7}}, false, {1, 10}, {1, 5}, false},
    {"chariot captures at the end", {{'E', 1, 10}, {'g', 1, 4}}, false, {1, 10}, {1, 4}, true},
    {"chariot along a rank", {{'E', 9, 5}}, false, {9, 5}, {1, 5}, true},
    {"chariot diagonally", {{'E', 1, 10}}, false, {1, 10}, {2, 9}, false},
    // Cannon: straight; to an empty point over nothing, a capture over one.
    {"cannon to empty point", {{'F', 2, 8}}, false, {2, 8}, {2, 3}, true},
    {"cannon to empty point over one", {{'F', 2, 8}, {'G', 2, 6}}, false, {2, 8}, {2, 3}, false},
    {"cannon captures over one",
     {{'F', 2, 8}, {'G', 2, 6}, {'g', 2, 3}},
     false,
     {2, 8},
     {2, 3},
     true},
    {"cannon captures over none", {{'F', 2, 8}, {'g', 2, 3}}, false, {2, 8}, {2, 3}, false},
    {"cannon captures over two",
     {{'F', 2, 8}, {'G', 2, 6}, {'g', 2, 5}, {'g', 2, 3}},
     false,
     {2, 8},
     {2, 3},
     false},
    {"cannon captures along a rank",
     {{'F', 9, 5}, {'g', 5, 5}, {'g', 2, 5}},
     false,
     {9, 5},
     {2, 5},
     true},
    // Soldier: forward only before the river, forward or sideways after.
    {"red soldier forward", {{'G', 5, 7}}, false, {5, 7}, {5, 6}, true},
    {"red soldier two steps", {{'G', 5, 7}}, false, {5, 7}, {5, 5}, false},
    {"red soldier sideways before river", {{'G', 5, 7}}, false, {5, 7}, {4, 7}, false},
    {"red soldier back", {{'G', 5, 7}}, false, {5, 7}, {5, 8}, false},
    {"red soldier across, forward", {{'G', 5, 5}}, false, {5, 5}, {5, 4}, true},
    {"red soldier across, left", {{'G', 5, 5}}, false, {5, 5}, {4, 5}, true},
    {"red soldier across, right", {{'G', 5, 5}}, false, {5, 5}, {6, 5}, true},
    {"red soldier across, back", {{'G', 5, 5}}, false, {5, 5}, {5, 6}, false},
    {"red soldier across, diagonal", {{'G', 5, 5}}, false, {5, 5}, {4, 4}, false},
    {"green soldier forward", {{'g', 5, 4}}, true, {5, 4}, {5, 5}, true},
    {"green soldier sideways before river", {{'g', 5, 4}}, true, {5, 4}, {4, 4}, false},
    {"green soldier across, sideways", {{'g', 5, 6}}, true, {5, 6}, {4, 6}, true},
    {"green soldier across, forward", {{'g', 5, 6}}, true, {5, 6}, {5, 7}, true},
    {"green soldier across, back", {{'g', 5, 6}}, true, {5, 6}, {5, 5}, false},
};

TEST_F(RulesTest, EachPieceMovesByItsRule) {
  for (const MoveCase& c : kPieceRules) {
    Expect(c);
  }
}

const MoveCase kTurnAndCapture[] = {
    {"green piece on red's turn", {{'g', 5, 4}}, false, {5, 4}, {5, 5}, false},
    {"red piece on green's turn", {{'G', 5, 7}}, true, {5, 7}, {5, 6}, false},
    {"red captures own piece", {{'E', 1, 10}, {'G', 1, 7}}, false, {1, 10}, {1, 7}, false},
    {"green captures own piece", {{'e', 1, 1}, {'g', 1, 4}}, true, {1, 1}, {1, 4}, false},
    {"red captures a green piece", {{'E', 1, 10}, {'g', 1, 7}}, false, {1, 10}, {1, 7}, true},
};

TEST_F(RulesTest, TheSideToMoveMovesAndNeverTakesItsOwnPieces) {
  for (const MoveCase& c : kTurnAndCapture) {
    Expect(c);
  }
}

TEST_F(RulesTest, RefusalsBeforeTheTrialMoveLeaveTheBoardUntouched) {
  // Lifted chariot, target holds its own soldier: the from-square stays empty.
  Expect({"own capture", {{'E', 1, 10}, {'G', 1, 7}}, false, {1, 10}, {1, 7}, false});
  EXPECT_EQ(Board[1][10], kEmpty);
  EXPECT_EQ(Board[1][7], 'G');
  // Past the movement rule, a refusal puts the piece back on its square.
  Expect({"leaves the general attacked", {{'E', 4, 6}, {'e', 4, 2}}, false, {4, 6}, {3, 6}, false});
  EXPECT_EQ(Board[4][6], 'E');
  EXPECT_EQ(Board[3][6], kEmpty);
}

// Generals on file 5 with one piece between them, unless a case adds more.
struct FacingCase {
  const char* name;
  std::vector<Placed> pieces;
  Square from;
  Square to;
  bool legal;
};

TEST_F(RulesTest, GeneralsMayNotFaceOnAnOpenFile) {
  const FacingCase cases[] = {
      {"screen leaves the file", {{'E', 5, 5}}, {5, 5}, {4, 5}, false},
      {"screen moves along the file", {{'E', 5, 5}}, {5, 5}, {5, 7}, true},
      {"screen captures along the file", {{'E', 5, 5}, {'g', 5, 3}}, {5, 5}, {5, 3}, true},
      {"one of two screens leaves", {{'E', 5, 5}, {'G', 5, 7}}, {5, 5}, {4, 5}, true},
      {"general steps onto the open file", {{'E', 4, 5}}, {4, 10}, {5, 10}, false},
  };
  for (const FacingCase& c : cases) {
    ClearBoard();
    Board[c.from == Square{4, 10} ? 4 : 5][10] = 'A';
    Board[5][1] = 'a';
    for (const Placed& p : c.pieces) {
      Board[p.file][p.rank] = p.code;
    }
    MovesPlayed = 0;
    const BoardGrid before = Board;
    const PieceCode piece = Board[c.from.file][c.from.rank];
    Board[c.from.file][c.from.rank] = kEmpty;
    EXPECT_EQ(IsLegalMove(piece, c.from.file, c.from.rank, c.to.file, c.to.rank), c.legal)
        << c.name;
    EXPECT_TRUE(Board == before) << c.name;
  }
}

TEST_F(RulesTest, AMoveThatLeavesOwnGeneralAttackedIsRefused) {
  const MoveCase cases[] = {
      // The chariot on (3, 9) is the leg of the horse on (2, 9) toward the
      // general on (4, 10).
      {"horse leg opened", {{'E', 3, 9}, {'d', 2, 9}}, false, {3, 9}, {3, 5}, false},
      {"horse leg kept", {{'E', 3, 9}, {'d', 2, 9}, {'G', 9, 7}}, false, {9, 7}, {9, 6}, true},
      {"chariot file opened", {{'E', 4, 6}, {'e', 4, 2}}, false, {4, 6}, {3, 6}, false},
      {"chariot file kept", {{'E', 4, 6}, {'e', 4, 2}}, false, {4, 6}, {4, 4}, true},
      // Two screens before the cannon: taking one away leaves exactly one.
      {"cannon given one screen",
       {{'E', 4, 6}, {'G', 4, 7}, {'f', 4, 3}},
       false,
       {4, 6},
       {3, 6},
       false},
      {"cannon given a screen", {{'f', 4, 3}, {'E', 5, 5}}, false, {5, 5}, {4, 5}, false},
      {"general steps beside a soldier", {{'g', 5, 9}}, false, {4, 10}, {4, 9}, false},
      {"general steps in front of a soldier", {{'g', 5, 9}}, false, {4, 10}, {5, 10}, false},
      {"general captures the soldier", {{'g', 5, 10}}, false, {4, 10}, {5, 10}, true},
      {"green general steps into a chariot file", {{'E', 5, 6}}, true, {6, 1}, {5, 1}, false},
      {"green ignores a red soldier's attack",
       {{'G', 6, 2}, {'g', 9, 4}},
       true,
       {9, 4},
       {9, 5},
       false},
  };
  for (const MoveCase& c : cases) {
    Expect(c);
  }
}

}  // namespace
}  // namespace rules_test

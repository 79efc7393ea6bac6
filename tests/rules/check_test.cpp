// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The "Check!" notice, CheckMemo and the check tune; positions that have lost
// a general.

#include <string>
#include <vector>

#include "rules_fixture.h"

namespace rules_test {
namespace {

constexpr const char* kCheck = "Check!";
constexpr const char* kBlank = "      ";

std::vector<int> TonesHz(const std::vector<LoggedNote>& notes) {
  std::vector<int> tones;
  for (const LoggedNote& note : notes) {
    tones.push_back(note.toneHz);
  }
  return tones;
}

const std::vector<int> kCheckTune = {1047, 1175, 1319, 1568, 4186};

// Red: general (4, 10), chariot (9, 5). Green: general (5, 1), soldier (1, 4).
constexpr const char* kChariotCheck =
    "....a....\n"
    ".........\n"
    ".........\n"
    "g........\n"
    "........E\n"
    ".........\n"
    ".........\n"
    ".........\n"
    ".........\n"
    "...A.....\n"
    "red\n";

TEST_F(RulesTest, CheckIsAnnouncedOnceAndTheAnswerIsNever) {
  SetPosition(kChariotCheck);

  ASSERT_TRUE(PutDown(9, 5, 5, 5));
  EXPECT_EQ(CheckCells(), kCheck);
  EXPECT_EQ(CheckMemo, 2);
  EXPECT_EQ(TonesHz(notes()), kCheckTune);
  for (std::size_t i = 0; i < notes().size(); ++i) {
    EXPECT_NEAR(notes()[i].lengthMs, 60000.0 / 255.0 / 4.0, 0.01);
    if (i > 0) {
      EXPECT_GE(notes()[i].startMs, notes()[i - 1].startMs + notes()[i - 1].lengthMs - 0.01);
    }
  }

  // A refused answer leaves the notice as it is.
  EXPECT_FALSE(PutDown(1, 4, 1, 5));
  EXPECT_EQ(Board[1][4], 'g');
  EXPECT_EQ(CheckCells(), kCheck);

  ASSERT_TRUE(PutDown(5, 1, 6, 1));
  EXPECT_EQ(CheckCells(), kBlank);
  EXPECT_EQ(notes().size(), 5u);

  // The next check is announced again, with the tune.
  ASSERT_TRUE(PutDown(5, 5, 6, 5));
  EXPECT_EQ(CheckCells(), kCheck);
  EXPECT_EQ(CheckMemo, 4);
  EXPECT_EQ(notes().size(), 10u);
}

// Red: general (4, 10), chariot (9, 5). Green: general (5, 1), chariot (4, 2)
// held back by the horse (4, 5).
constexpr const char* kCheckAnsweredWithCheck =
    "....a....\n"
    "...e.....\n"
    ".........\n"
    ".........\n"
    "...d....E\n"
    ".........\n"
    ".........\n"
    ".........\n"
    ".........\n"
    "...A.....\n"
    "red\n";

TEST_F(RulesTest, TheAnswerToACheckIsNotAnnouncedEvenWhenItGivesCheck) {
  SetPosition(kCheckAnsweredWithCheck);
  ASSERT_TRUE(PutDown(9, 5, 5, 5));
  EXPECT_EQ(CheckCells(), kCheck);

  // The horse blocks the chariot and uncovers its own chariot on file 4.
  ASSERT_TRUE(PutDown(4, 5, 5, 3));
  EXPECT_EQ(CheckCells(), kBlank);
  EXPECT_EQ(notes().size(), 5u);
  EXPECT_EQ(CheckMemo, 2);

  // Red is in check: a move that ignores it is refused.
  EXPECT_FALSE(PutDown(4, 10, 4, 9));
  ASSERT_TRUE(PutDown(4, 10, 5, 10));
}

TEST_F(RulesTest, AMoveWithoutCheckErasesAStaleNotice) {
  pc::PrintAt(5, 64, kCheck);
  ASSERT_TRUE(PutDown(5, 7, 5, 6));
  EXPECT_EQ(CheckCells(), kBlank);
  EXPECT_TRUE(notes().empty());
  EXPECT_EQ(CheckMemo, 0);
}

TEST_F(RulesTest, APinnedPieceStillGivesCheck) {
  // The red cannon (5, 7) is pinned by the green chariot (5, 3), which is also
  // its screen toward the green general once the horse (5, 2) moves away.
  SetPosition(
      "....a....\n"
      "....D....\n"
      "....e....\n"
      ".........\n"
      ".........\n"
      ".........\n"
      "....F....\n"
      ".........\n"
      ".........\n"
      "....A....\n"
      "red\n");
  EXPECT_FALSE(PutDown(5, 7, 4, 7));
  ASSERT_TRUE(PutDown(5, 2, 3, 3));
  EXPECT_EQ(CheckCells(), kCheck);
  EXPECT_EQ(TonesHz(notes()), kCheckTune);
}

struct LostGeneralCase {
  const char* name;
  const char* position;
  Square from;
  Square to;
  bool legal;
  const char* notice;
};

TEST_F(RulesTest, PositionsWithoutTheirGeneralsGetDefinedAnswers) {
  const LostGeneralCase cases[] = {
      {"no red general: the move is tested by its rule alone",
       "....a....\n.........\n.........\n.........\n....e....\n"
       ".........\n.........\n.........\n.........\nE........\nred\n",
       {1, 10},
       {5, 10},
       true,
       kBlank},
      {"no red general: the chariot checks on an open file",
       "....a....\n.........\n.........\n.........\n.........\n"
       ".........\n.........\n.........\n.........\nE........\nred\n",
       {1, 10},
       {5, 10},
       true,
       kCheck},
      {"no green general: red's own general still guarded",
       ".........\n...e.....\n.........\n.........\nE........\n"
       ".........\n.........\n.........\n.........\n...A.....\nred\n",
       {1, 5},
       {1, 6},
       false,
       kBlank},
      {"no green general: blocking is legal and announces nothing",
       ".........\n...e.....\n.........\n.........\nE........\n"
       ".........\n.........\n.........\n.........\n...A.....\nred\n",
       {1, 5},
       {4, 5},
       true,
       kBlank},
      {"no generals at all",
       "e........\n.........\n.........\n.........\n.........\n"
       ".........\n.........\n.........\n.........\nE........\nred\n",
       {1, 10},
       {1, 1},
       true,
       kBlank},
      {"capturing the green general",
       "....a....\n.........\n.........\n.........\n.........\n"
       ".........\n.........\n....E....\n.........\n...A.....\nred\n",
       {5, 8},
       {5, 1},
       true,
       kBlank},
      // With two generals of one side, the first on the board scan (files
      // from 1, ranks from 1) is the one that must not stand attacked.
      {"two red generals: the second one is not guarded",
       ".........\n.....e...\n.........\n.........\n.........\n"
       ".........\nG........\n.........\n.........\n...A.A...\nred\n",
       {1, 7},
       {1, 6},
       true,
       kBlank},
      {"two red generals: the first one is guarded",
       ".........\n...e.....\n.........\n.........\n.........\n"
       ".........\nG........\n.........\n.........\n...A.A...\nred\n",
       {1, 7},
       {1, 6},
       false,
       kBlank},
  };
  for (const LostGeneralCase& c : cases) {
    SetPosition(c.position);
    pc::PrintAt(5, 64, kBlank);
    CheckMemo = 0;
    const BoardGrid before = Board;
    const PieceCode piece = Board[c.from.file][c.from.rank];
    Board[c.from.file][c.from.rank] = kEmpty;
    EXPECT_EQ(IsLegalMove(piece, c.from.file, c.from.rank, c.to.file, c.to.rank), c.legal)
        << c.name;
    EXPECT_EQ(CheckCells(), c.notice) << c.name;
    if (c.legal) {
      EXPECT_TRUE(Board == before) << c.name;
    }
    EXPECT_EQ(MovesPlayed, 0) << c.name;
  }
}

}  // namespace
}  // namespace rules_test

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// IsLegalMove against a plain reading of the move rules: every from/to pair,
// in the positions reached from the start and from tactical fixtures, along
// random games and on random boards, must give the same answer and leave the
// same board, CapturedCode, CheckMemo, "Check!" notice on screen and tune.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rules_fixture.h"

namespace rules_test {
namespace {

// The rules as written, square by square: a nested test for every attacker
// the check scan meets, the generals found by scanning the whole board.
namespace plain {

enum class Notice { kUntouched, kBlanked, kAnnounced };

struct Effects {
  bool scanActive = false;
  int checkMemo = 0;
  std::string captured;
  Notice notice = Notice::kUntouched;
};

bool Green(char code) {
  return code > 'Z';
}

bool RedMoves() {
  return MovesPlayed % 2 == 0;
}

bool InPalace(bool green, int file, int rank) {
  return file >= 4 && file <= 6 && (green ? rank <= 3 : rank >= 8);
}

bool OwnHalf(bool green, int rank) {
  return green ? rank <= 5 : rank >= 6;
}

// Occupied squares strictly between two squares of one file or rank.
int Between(int fromFile, int fromRank, int toFile, int toRank) {
  const int stepFile = (toFile > fromFile) - (toFile < fromFile);
  const int stepRank = (toRank > fromRank) - (toRank < fromRank);
  int count = 0;
  for (int f = fromFile + stepFile, r = fromRank + stepRank; f != toFile || r != toRank;
       f += stepFile, r += stepRank) {
    count += Board[f][r] != ' ';
  }
  return count;
}

bool RuleAllows(char piece, int ff, int fr, int tf, int tr) {
  const int df = tf - ff;
  const int dr = tr - fr;
  const int adf = std::abs(df);
  const int adr = std::abs(dr);
  const bool green = Green(piece);
  const bool straight = df == 0 || dr == 0;
  const char kind = piece >= 'a' && piece <= 'g' ? static_cast<char>(piece - 'a' + 'A') : piece;
  switch (kind) {
    case 'A':
      return InPalace(green, tf, tr) && adf + adr == 1;
    case 'B':
      return adf == 1 && adr == 1 && InPalace(green, tf, tr);
    case 'C':
      return adf == 2 && adr == 2 && OwnHalf(green, tr) && Board[ff + df / 2][fr + dr / 2] == ' ';
    case 'D':
      return (adf == 1 && adr == 2 && Board[ff][fr + dr / 2] == ' ') ||
             (adf == 2 && adr == 1 && Board[ff + df / 2][fr] == ' ');
    case 'E':
      return straight && Between(ff, fr, tf, tr) == 0;
    case 'F':
      return straight && Between(ff, fr, tf, tr) == (Board[tf][tr] == ' ' ? 0 : 1);
    case 'G': {
      const int forward = green ? 1 : -1;
      return (df == 0 && dr == forward) || (!OwnHalf(green, fr) && dr == 0 && adf == 1);
    }
    default:
      return false;
  }
}

// Horses, chariots, cannons and soldiers of either side.
bool IsAttacker(char code) {
  return (code >= 'D' && code <= 'G') || (code >= 'd' && code <= 'g');
}

bool IsLegal(Effects& e, char piece, int ff, int fr, int tf, int tr);

// The check scan and the display; true when the mover's general is attacked.
bool ScanAndShow(Effects& e, char piece, const std::optional<Square>& red,
                 const std::optional<Square>& green) {
  e.scanActive = true;
  const std::string saved = e.captured;
  ++MovesPlayed;
  const std::optional<Square>& own = Green(piece) ? green : red;
  const std::optional<Square>& other = Green(piece) ? red : green;
  bool refused = false;
  bool check = false;
  for (int f = 1; f <= 9 && !refused; ++f) {
    for (int r = 1; r <= 10 && !refused; ++r) {
      const char code = Board[f][r];
      if (code != ' ' && Green(code) != Green(piece)) {
        refused = IsAttacker(code) && own && IsLegal(e, code, f, r, own->file, own->rank);
      } else {
        --MovesPlayed;
        if (code != ' ' && IsAttacker(code) && other &&
            IsLegal(e, code, f, r, other->file, other->rank)) {
          check = true;
        }
        ++MovesPlayed;
      }
      Board[f][r] = code;
    }
  }
  const int n = MovesPlayed;
  if (n != e.checkMemo && !check) {
    e.notice = Notice::kBlanked;
  } else if (refused) {
  } else if (n == e.checkMemo) {
    e.notice = Notice::kBlanked;
  } else {
    e.notice = Notice::kAnnounced;
    e.checkMemo = n + 1;
  }
  e.captured = saved;
  e.scanActive = false;
  --MovesPlayed;
  return refused;
}

bool IsLegal(Effects& e, char piece, int ff, int fr, int tf, int tr) {
  if (RedMoves() ? Green(piece) : piece < 'a') return false;
  const char target = Board[tf][tr];
  if (RedMoves() ? (target >= 'A' && target <= 'Z') : (target >= 'a' && target <= 'z')) {
    return false;
  }
  e.captured = target == ' ' ? "" : std::string(1, target);
  if (!RuleAllows(piece, ff, fr, tf, tr)) return false;
  Board[tf][tr] = piece;
  Board[ff][fr] = ' ';
  std::optional<Square> red;
  std::optional<Square> green;
  for (int f = 1; f <= 9; ++f) {
    for (int r = 1; r <= 10; ++r) {
      if (Board[f][r] == 'A' && !red) red = Square{f, r};
      if (Board[f][r] == 'a' && !green) green = Square{f, r};
    }
  }
  bool refused = red && green && red->file == green->file &&
                 Between(red->file, red->rank, green->file, green->rank) == 0;
  if (!refused && !e.scanActive) refused = ScanAndShow(e, piece, red, green);
  Board[tf][tr] = e.captured.empty() ? ' ' : e.captured[0];
  Board[ff][fr] = piece;
  return !refused;
}

}  // namespace plain

const std::vector<int> kTuneHz = {1047, 1175, 1319, 1568, 4186};

// How a test is called: by the local put-down (the piece lifted first) or
// by the link (the piece still on its square), and the CheckMemo it meets.
struct Variant {
  bool lifted;
  bool memoIsThisMove;  // CheckMemo equal to the move's number: an answer to "Check!"
};
constexpr Variant kVariants[] = {{true, false}, {false, false}, {true, true}, {false, true}};

const char* NoticeText(plain::Notice notice) {
  return notice == plain::Notice::kAnnounced ? "Check!" : "      ";
}

class LegalityReferenceTest : public RulesTest {
 protected:
  // Both implementations on one call; a difference is reported with the
  // position and the move. Whether the notice was written at all shows in the
  // text cursor, which a write leaves after the notice's six cells; what it
  // shows is read back from the screen after every announcement and after
  // every eighth blanking (reading the screen costs more than the test).
  void Compare(int ff, int fr, int tf, int tr, const Variant& variant) {
    const BoardGrid original = Board;
    const PieceCode piece = Board[ff][fr];
    if (variant.lifted) Board[ff][fr] = kEmpty;
    const BoardGrid before = Board;
    const int moves = MovesPlayed;
    const int memo = variant.memoIsThisMove ? moves + 1 : 0;

    plain::Effects expected{false, memo, "?", plain::Notice::kUntouched};
    const bool expectedLegal = plain::IsLegal(expected, piece, ff, fr, tf, tr);
    const BoardGrid expectedBoard = Board;
    Board = before;

    CheckMemo = memo;
    CapturedCode = "?";
    pc::Locate(1, 1);
    const std::size_t notesBefore = notes().size();
    const bool legal = IsLegalMove(piece, ff, fr, tf, tr);
    ++compared_;

    const bool written = pc_.machine.text().row() == 5 && pc_.machine.text().column() == 70;
    const bool announced = expected.notice == plain::Notice::kAnnounced;
    std::string shown = "(not read)";
    if (written && (announced || ++blankings_ % 8 == 0)) shown = CheckCells();
    const std::size_t newNotes = notes().size() - notesBefore;
    const bool same = legal == expectedLegal &&
                      std::memcmp(&Board, &expectedBoard, sizeof Board) == 0 &&
                      CapturedCode == expected.captured && CheckMemo == expected.checkMemo &&
                      MovesPlayed == moves && !CheckScanActive &&
                      written == (expected.notice != plain::Notice::kUntouched) &&
                      (shown == "(not read)" || shown == NoticeText(expected.notice)) &&
                      newNotes == (announced ? kTuneHz.size() : 0) && TuneTonesRight(notesBefore);
    if (!same && ++differences_ <= 5) {
      Board = before;
      ADD_FAILURE() << "move " << piece << " (" << ff << "," << fr << ")-(" << tf << "," << tr
                    << ")" << (variant.lifted ? " lifted" : " on its square") << ", CheckMemo "
                    << memo << " in\n"
                    << PositionToText() << "legal " << legal << " (expected " << expectedLegal
                    << "), CapturedCode \"" << CapturedCode << "\" (\"" << expected.captured
                    << "\"), CheckMemo " << CheckMemo << " (" << expected.checkMemo
                    << "), notice written " << written << " showing \"" << shown << "\" (expected "
                    << static_cast<int>(expected.notice) << "), notes " << newNotes;
    }
    Board = original;
    MovesPlayed = moves;
  }

  bool TuneTonesRight(std::size_t from) const {
    for (std::size_t i = from; i < notes().size(); ++i) {
      if (notes()[i].toneHz != kTuneHz[(i - from) % kTuneHz.size()]) return false;
    }
    return true;
  }

  // Every from/to pair of the position; the other side's pieces only when
  // `bothSides`, since the side test refuses them first.
  void CompareAllMoves(const Variant& variant, bool bothSides) {
    for (int ff = 1; ff <= kFiles; ++ff) {
      for (int fr = 1; fr <= kRanks; ++fr) {
        const PieceCode piece = Board[ff][fr];
        if (piece == kEmpty || (!bothSides && IsGreen(piece) != (MovesPlayed % 2 == 1))) continue;
        for (int tf = 1; tf <= kFiles; ++tf) {
          for (int tr = 1; tr <= kRanks; ++tr) {
            if (tf != ff || tr != fr) Compare(ff, fr, tf, tr, variant);
          }
        }
      }
    }
  }

  // The legal moves of the side to move, by the reference rules.
  static std::vector<std::array<int, 4>> LegalMoves() {
    std::vector<std::array<int, 4>> moves;
    for (int ff = 1; ff <= kFiles; ++ff) {
      for (int fr = 1; fr <= kRanks; ++fr) {
        const PieceCode piece = Board[ff][fr];
        if (piece == kEmpty) continue;
        for (int tf = 1; tf <= kFiles; ++tf) {
          for (int tr = 1; tr <= kRanks; ++tr) {
            plain::Effects effects{false, 0, "", plain::Notice::kUntouched};
            Board[ff][fr] = kEmpty;
            if ((tf != ff || tr != fr) && plain::IsLegal(effects, piece, ff, fr, tf, tr)) {
              moves.push_back({ff, fr, tf, tr});
            }
            Board[ff][fr] = piece;
          }
        }
      }
    }
    return moves;
  }

  static void Play(const std::array<int, 4>& move) {
    Board[move[2]][move[3]] = Board[move[0]][move[1]];
    Board[move[0]][move[1]] = kEmpty;
    ++MovesPlayed;
  }

  // Every position up to `pliesLeft` moves on: all pairs in every variant
  // while `ply` is at most `fullDepth`, deeper the side to move's pieces in
  // one variant, taken in turn. With `shards` above 1 only the first moves
  // whose number leaves `shard` as remainder are followed (the start itself
  // in shard 0), so that a big tree can run as several tests.
  void Walk(int pliesLeft, int ply, int fullDepth, int shard = 0, int shards = 1) {
    if (ply > 0 || shard == 0) {
      if (ply > fullDepth) {
        CompareAllMoves(kVariants[visited_++ % std::size(kVariants)], false);
      } else {
        for (const Variant& variant : kVariants) CompareAllMoves(variant, true);
      }
    }
    if (pliesLeft == 0) return;
    const BoardGrid board = Board;
    const auto moves = LegalMoves();
    for (std::size_t i = 0; i < moves.size(); ++i) {
      if (ply > 0 || static_cast<int>(i % static_cast<std::size_t>(shards)) == shard) {
        Play(moves[i]);
        Walk(pliesLeft - 1, ply + 1, fullDepth);
        Board = board;
        --MovesPlayed;
      }
    }
  }

  void ExpectNoDifference() {
    EXPECT_EQ(differences_, 0) << "of " << compared_ << " tests";
    EXPECT_GT(compared_, 0);
  }

  std::uint64_t compared_ = 0;
  std::uint64_t blankings_ = 0;
  int differences_ = 0;
  std::size_t visited_ = 0;
};

// All positions up to three moves from the start, in four tests of a
// quarter of the first moves each.
class LegalityFromTheStartTest : public LegalityReferenceTest,
                                 public testing::WithParamInterface<int> {};

TEST_P(LegalityFromTheStartTest, ThreeMovesDeep) {
  Walk(3, 0, 2, GetParam(), 4);
  ExpectNoDifference();
}

INSTANTIATE_TEST_SUITE_P(FirstMoveShards, LegalityFromTheStartTest, testing::Range(0, 4));

// Positions rich in checks, pins, screens and discovered attacks.
constexpr const char* kFixtures[] = {
    // Cannon screens and a chariot on the open file; horses with blocked legs.
    "...ab....\n"
    "....a....\n"
    "..d.f....\n"
    "g.......g\n"
    "....E....\n"
    "..F......\n"
    "G...D...G\n"
    "....C....\n"
    "....A....\n"
    "...B.Be..\n"
    "red\n",
    // Generals on one file with a single piece between; soldiers across.
    "...a.....\n"
    ".........\n"
    "...G.....\n"
    "..gGg....\n"
    ".........\n"
    ".........\n"
    "...f.....\n"
    ".........\n"
    "...A.....\n"
    ".........\n"
    "green\n",
    // Double checks and horses around both palaces.
    "...eab...\n"
    "..D.b.D..\n"
    ".....d...\n"
    "....f....\n"
    "..c...c..\n"
    "....F....\n"
    ".........\n"
    "..d.B....\n"
    "...DA.E..\n"
    "...B.....\n"
    "red\n",
    // Two generals of each side, off their palaces.
    "a........\n"
    ".........\n"
    "....A....\n"
    "e...F....\n"
    ".........\n"
    "....a...E\n"
    ".........\n"
    "A.....f..\n"
    "....g....\n"
    "....a....\n"
    "green\n",
    // Red in check twice, by the horse (4, 8) and the chariot (9, 9): moving
    // the horse (5, 3) uncovers a check, but the first attacker in the board
    // scan is the green horse, before the checking chariot (5, 5).
    "....a....\n"
    ".........\n"
    "....D....\n"
    ".........\n"
    "....E....\n"
    ".........\n"
    ".........\n"
    "...d.....\n"
    ".....A..e\n"
    ".........\n"
    "red\n",
    // Both sides in check: the red horse (4, 3) comes before the green
    // chariot (6, 5) in the board scan, the red chariot (9, 1) after it.
    "....a...E\n"
    ".........\n"
    "...D.....\n"
    ".........\n"
    ".....e...\n"
    ".........\n"
    ".........\n"
    ".........\n"
    ".....A...\n"
    ".........\n"
    "red\n",
};

TEST_F(LegalityReferenceTest, TwoMovesFromTacticalFixtures) {
  for (const char* fixture : kFixtures) {
    SetPosition(fixture);
    Walk(2, 0, 1);
  }
  ExpectNoDifference();
}

TEST_F(LegalityReferenceTest, RandomGames) {
  std::mt19937 random(20261221);
  for (int game = 0; game < 20; ++game) {
    ClearBoard();
    SetUpInitialPosition();
    MovesPlayed = 0;
    for (int ply = 0; ply < 150; ++ply) {
      for (const Variant& variant : kVariants) CompareAllMoves(variant, ply % 10 == 0);
      const auto moves = LegalMoves();
      if (moves.empty()) break;
      Play(moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(random)]);
    }
  }
  ExpectNoDifference();
}

// Any piece anywhere: generals missing, doubled or out of their palaces,
// soldiers behind their own lines.
TEST_F(LegalityReferenceTest, RandomBoards) {
  std::mt19937 random(90);
  const std::string codes = "AABBCCDDEEFFGGGGGaabbccddeeffggggg";
  for (int board = 0; board < 1500; ++board) {
    ClearBoard();
    const int pieces = std::uniform_int_distribution<int>(2, 24)(random);
    for (int i = 0; i < pieces; ++i) {
      const int file = std::uniform_int_distribution<int>(1, kFiles)(random);
      const int rank = std::uniform_int_distribution<int>(1, kRanks)(random);
      Board[file][rank] =
          codes[std::uniform_int_distribution<std::size_t>(0, codes.size() - 1)(random)];
    }
    MovesPlayed = std::uniform_int_distribution<int>(0, 7)(random);
    CompareAllMoves(kVariants[board % std::size(kVariants)], true);
  }
  ExpectNoDifference();
}

}  // namespace
}  // namespace rules_test

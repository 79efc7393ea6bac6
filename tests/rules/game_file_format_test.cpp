// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game file's text without any file: property reading, whole-file
// parsing with its refusals, writing, the name check and the default names.

#include "rules/game_file_format.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// The conversion to uint8_t turns a character such as \xe9 into 233 even where plain char is
// signed, so bytes above 127 reach the reader unchanged.
std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// The stream is checked with EXPECT_TRUE because the ASSERT macros return without a value and so
// cannot be used in a function that returns one. A missing fixture therefore fails the test by
// name and then yields an empty vector.
std::vector<uint8_t> FixtureBytes(const std::string& name) {
  std::ifstream in(std::string(PALACE_TEST_DATA) + "/fixtures/games/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every property of `text` until the reader reports the end.
std::vector<std::pair<std::string, std::string>> Properties(const std::string& text) {
  const std::vector<uint8_t> bytes = Bytes(text);
  const ByteSource source = BytesSource(bytes);
  std::vector<std::pair<std::string, std::string>> properties;
  // Both strings start non-empty and are reused for each read, so a reader that added to them
  // instead of replacing them would show up at once: VieW[] would give "stale" and not an empty
  // value.
  std::string identifier = "stale", value = "stale";
  while (ReadProperty(source, identifier, value)) properties.emplace_back(identifier, value);
  return properties;
}

GameFileContents Parse(const std::vector<uint8_t>& bytes) {
  return ParseGameFile(BytesSource(bytes));
}

using Props = std::vector<std::pair<std::string, std::string>>;

// Lower-case letters are dropped from an identifier but kept in a value: GaMe[6] reads as GM with
// "6", while E[ajah] keeps "ajah". Line ends are dropped in both places, so a value broken across
// two lines is joined again.
TEST(ReadPropertyTest, FollowsTheReadingRules) {
  const struct {
    std::string text;
    Props expected;
  } cases[] = {
      {"GaMe[6]", {{"GM", "6"}}},
      {"VieW[]", {{"VW", ""}}},
      {";)", {{";", ""}, {")", ""}}},
      // ";" and ")" stand alone: what was gathered before them is dropped.
      {"AB;", {{";", ""}}},
      {"E[aj\r\nah]", {{"E", "ajah"}}},
      {"\r\n\tK[bacc]", {{"K", "bacc"}}},
      // Blanks, digits and other printable bytes belong to the identifier,
      // but blanks before its first character are skipped like line ends.
      {"A 9([x y]", {{"A 9(", "x y"}}},
      {" K[bacc]", {{"K", "bacc"}}},
      {"\r\n  \t A 9[x]", {{"A 9", "x"}}},
      // Inside brackets ";" ")" "[" are plain value bytes; the first "]" ends it.
      {"C[a;b)c[d]e]", {{"C", "a;b)c[d"}}},
      {"\xe9X[\xe9]", {{"\xe9X", "\xe9"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Properties(c.text), c.expected) << c.text;
}

TEST(ReadPropertyTest, KeepsOnlyTheBeginningOfAHugeProperty) {
  const std::string huge(1 << 20, 'X');
  const Props properties = Properties("GM" + huge + "[6" + huge + "]");
  // An ASSERT, since the next lines index the first element and must not run on an empty list.
  ASSERT_EQ(properties.size(), 1u);
  // Seven characters are kept of each part: GM and five of the X's here, the 6 and six of them in
  // the value.
  EXPECT_EQ(properties[0].first, std::string("GMXXXXX"));
  EXPECT_EQ(properties[0].second, std::string("6XXXXXX"));
  EXPECT_LT(properties[0].first.capacity() + properties[0].second.capacity(), 64u);
}

// A property cut off by the end of the data is never handed out in part. The reader's result is
// the same as at a clean end, so it is the parser that reports such a game as Unfinished.
TEST(ReadPropertyTest, EndOfFileInsideAPropertyReportsTheEnd) {
  for (const std::string text : {"", "GM", "GM[6", "E[ajah"}) {
    EXPECT_TRUE(Properties(text).empty()) << text;
  }
}

TEST(GameFileParseTest, FixturesAreAcceptedOrRefusedAsTheyShould) {
  const struct {
    const char* file;
    GameFileProblem problem;
    // A refused file gives no moves at all, not the ones read before the fault, so a caller cannot
    // pick up half a game.
    std::size_t moves;
  } cases[] = {
      {"empty.sgf", GameFileProblem::None, 0},
      {"two_moves.sgf", GameFileProblem::None, 2},
      {"twelve_moves.sgf", GameFileProblem::None, 12},
      {"thirteen_moves.sgf", GameFileProblem::None, 13},
      {"tolerant.sgf", GameFileProblem::None, 2},
      {"game_type_7.sgf", GameFileProblem::WrongGameType, 0},
      {"unfinished.sgf", GameFileProblem::Unfinished, 0},
      {"no_game_start.sgf", GameFileProblem::NoGameStart, 0},
      {"no_first_node.sgf", GameFileProblem::NoFirstNode, 0},
      {"header_closed.sgf", GameFileProblem::HeaderClosed, 0},
      {"rank_off_board.sgf", GameFileProblem::BadMove, 0},
      {"file_off_board.sgf", GameFileProblem::BadMove, 0},
      {"unknown_piece.sgf", GameFileProblem::BadMove, 0},
      {"end_marker_move.sgf", GameFileProblem::BadMove, 0},
  };
  for (const auto& c : cases) {
    const GameFileContents contents = Parse(FixtureBytes(c.file));
    EXPECT_EQ(contents.problem, c.problem) << c.file;
    EXPECT_EQ(contents.moves.size(), c.moves) << c.file;
  }
}

TEST(GameFileParseTest, TolerantFileGivesTheRecordsOfItsMoves) {
  const GameFileContents contents = Parse(FixtureBytes("tolerant.sgf"));
  EXPECT_EQ(contents.moves, (std::vector<MoveRecord>{"Eajah ", "dbacc "}));
}

// Bytes between properties do not matter, blanks included: a file indented
// by hand reads as the file written without blanks.
TEST(GameFileParseTest, BlanksBeforeAPropertyDoNotMatter) {
  const GameFileContents contents =
      Parse(Bytes("( ;  GaMe[6]\r\n ;\r\n  E[ajah] ; K[bacc]\t;\r\n )"));
  EXPECT_EQ(contents.problem, GameFileProblem::None);
  EXPECT_EQ(contents.moves, (std::vector<MoveRecord>{"Eajah ", "dbacc "}));
}

TEST(GameFileParseTest, AHugeValueIsABadMoveNotAHugeRecord) {
  // The value begins with the acceptable move ajah, so only what follows it can cause the refusal.
  const GameFileContents contents = Parse(Bytes("(;;E[ajah" + std::string(1 << 20, 'x') + "];)"));
  EXPECT_EQ(contents.problem, GameFileProblem::BadMove);
}

// The game type is compared as text and not as a number: "6" passes, but " 6", an empty value and
// a 6 followed by blanks are all wrong. Only the exact identifier GM counts, so GMM[7] is ignored
// like any other unknown property.
TEST(GameFileParseTest, HeaderRules) {
  const struct {
    std::string text;
    GameFileProblem problem;
  } cases[] = {
      {"(;;)", GameFileProblem::None},  // GM may be missing
      {"(;GM[6]GM[6];)", GameFileProblem::None},
      {"(;XY[7]GM[6];)", GameFileProblem::None},  // other properties are ignored
      {"(;GM[ 6];)", GameFileProblem::WrongGameType},
      {"(; GM[7];)", GameFileProblem::WrongGameType},  // a blank before GM hides nothing
      {"(;GMM[7];)", GameFileProblem::None},
      {"(;GM[6" + std::string(100000, ' ') + "];)", GameFileProblem::WrongGameType},
      {"(;GM[];)", GameFileProblem::WrongGameType},
      {"(;GM[6]", GameFileProblem::Unfinished},
      {"(;;E[ajah]", GameFileProblem::Unfinished},
      {"(;;E[ajah", GameFileProblem::Unfinished},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(Bytes(c.text)).problem, c.problem) << c.text;
}

TEST(GameFileParseTest, MoveListLimit) {
  auto game = [](int moves) {
    std::string text = "(;GM[6];";
    // The same piece goes to and fro, so one side makes every move. The parser accepts this, which
    // shows that it checks the form of the moves and not whose turn it is.
    for (int i = 0; i < moves; ++i) text += (i % 2 == 0 ? "E[ajah];" : "E[ahaj];");
    return Bytes(text + ")");
  };
  const GameFileContents full = Parse(game(kMostMoves));
  EXPECT_EQ(full.problem, GameFileProblem::None);
  // Written as a number so that a change to kMostMoves is noticed here. One more move, the 677th,
  // refuses the whole game and does not cut it to the first 676.
  EXPECT_EQ(full.moves.size(), 676u);
  const GameFileContents over = Parse(game(kMostMoves + 1));
  EXPECT_EQ(over.problem, GameFileProblem::TooManyMoves);
  EXPECT_TRUE(over.moves.empty());
}

// Red letters A to G stay as they are. Green ones are stored seven letters further on and come
// back in lower case: K, the 11th letter, becomes d, the 4th, and N becomes g. O would give h,
// which is past the last piece, so that record is not well formed.
TEST(MoveRecordTest, PropertiesBecomeRecords) {
  const struct {
    std::string identifier, value;
    // A record is the piece, the from square, the to square and a sixth character for the captured
    // piece, with a blank for none. A longer Red identifier is kept whole and pushes the squares
    // along, so EX with ajah gives "EXajah", which is then refused.
    MoveRecord record;
    // Squares are a file from a to i and then a rank from a to j. So iaij is accepted, while ajak
    // fails on its rank and jjah on its file.
    bool wellFormed;
  } cases[] = {
      {"E", "ajah", "Eajah ", true},
      {"N", "edee", "gedee ", true},
      {"H", "eaea", "aeaea ", true},
      {"K", "bacc", "dbacc ", true},
      {"A", "ajahX", "AajahX", false},
      {"E", "ajahb", "Eajahb", true},
      {"E", "aja", "Eaja  ", false},  // cut or filled to six characters
      {"E", "ajahbcd", "Eajahb", true},
      {"NX", "edee", "gedee ", true},  // only the first letter of a Green identifier counts
      {"EX", "ajah", "EXajah", false},
      {"O", "ajah", "hajah ", false},
      {"", "ajah", "ajah  ", false},
      {"E", "ajak", "Eajak ", false},
      {"E", "jjah", "Ejjah ", false},
      {"G", "iaij", "Giaij ", true},
  };
  for (const auto& c : cases) {
    const MoveRecord record = MovePropertyToRecord(c.identifier, c.value);
    EXPECT_EQ(record, c.record) << c.identifier << "[" << c.value << "]";
    EXPECT_EQ(IsWellFormedRecord(record), c.wellFormed) << record;
  }
}

TEST(GameFileTextTest, EmptyGameIsSevenLines) {
  EXPECT_EQ(GameFileText({}),
            "(\r\n;\r\nGaMe[6]\r\nVieW[]\r\nComment[This is a KORVAND game file]\r\n;\r\n)\r\n");
}

TEST(GameFileTextTest, MovesAreWrittenWithGreenLettersShifted) {
  // The reverse of MovePropertyToRecord: a Red piece keeps its letter, and a Green one moves seven
  // letters up, d to K and a to H.
  EXPECT_EQ(MoveLine("Eajah "), "E[ajah]");
  EXPECT_EQ(MoveLine("dbacc "), "K[bacc]");
  EXPECT_EQ(MoveLine("gedee "), "N[edee]");
  EXPECT_EQ(MoveLine("aeaea "), "H[eaea]");
  EXPECT_EQ(MoveLine("Eajahc"), "E[ajah]");  // the captured piece is not stored
  const std::vector<MoveRecord> moves = {"Eajah ", "dbacc "};
  EXPECT_EQ(GameFileText(moves),
            "(\r\n;\r\nGaMe[6]\r\nVieW[]\r\nComment[This is a KORVAND game file]\r\n;\r\n"
            "E[ajah]\r\n;\r\nK[bacc]\r\n;\r\n)\r\n");
  // Comparing with the stored fixture ties the writer to the same bytes that the parsing tests
  // read, the \r\n line ends included.
  const std::vector<uint8_t> written = FixtureBytes("two_moves.sgf");
  EXPECT_EQ(GameFileText(moves), std::string(written.begin(), written.end()));
}

TEST(GameFileTextTest, WrittenGamesReadBackToTheSameRecords) {
  const std::vector<MoveRecord> moves = {"Eajahc", "gedee ", "Fbhbag", "aeaea ", "Giaij "};
  const std::string text = GameFileText(moves);
  const GameFileContents contents = Parse(Bytes(text));
  // The moves are compared only if the parse succeeded, because a refused game has an empty list
  // and would only add a misleading second failure.
  ASSERT_EQ(contents.problem, GameFileProblem::None);
  std::vector<MoveRecord> expected = moves;
  // The captured piece is not written to the file, so "Eajahc" comes back as "Eajah " and the
  // expected records need their last character blanked.
  for (MoveRecord& record : expected) record[5] = ' ';
  EXPECT_EQ(contents.moves, expected);
}

// Up to 12 characters pass, enough for eight, a dot and three. An empty name and a single blank
// must pass as well, because the dialog gives them a meaning of their own: the proposed name when
// saving, and giving up.
TEST(FileNameTest, NameCheck) {
  const struct {
    std::string name;
    bool accepted;
  } cases[] = {
      {"", true},
      {" ", true},
      {"XQGAME.G00", true},
      {"ABCDEFGHIJKL", true},
      {"ABCDEFGHIJKLM", false},
      {"ABCDEFGH.TXTX", true},  // longer than 12, but its ninth character is "."
      {"ABCDEFGHI.TXT", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsAcceptedFileName(c.name), c.accepted) << c.name;
}

// The leading zero keeps the part after the dot at three characters for each number from 0 to 99.
TEST(FileNameTest, DefaultNamesHaveTwoDigits) {
  EXPECT_EQ(DefaultFileName(0), "XQGAME.G00");
  EXPECT_EQ(DefaultFileName(2), "XQGAME.G02");
  EXPECT_EQ(DefaultFileName(99), "XQGAME.G99");
}

}  // namespace

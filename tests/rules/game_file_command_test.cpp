// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The S and L commands on a machine in mode 12: the dialog, the files they
// write and read, and every refusal leaving the game as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../play/play_fixture.h"
#include "play/game_file_dialog.h"
#include "play/move_history.h"
#include "rules/game_file_format.h"
#include "rules/history.h"

namespace play_test {
namespace {

constexpr char kPrompt[] = "Filename (Put a space to abort) : ";
constexpr char kReturnNotice[] = "Press any key to return to game.";

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Fixture(const std::string& name) {
  return ReadAll(std::string(PALACE_TEST_DATA) + "/fixtures/games/" + name);
}

// Everything a refused command must leave alone.
struct GameSnapshot {
  BoardGrid board;
  std::array<MoveRecord, kMoveSlots + 1> moves;
  int nextMoveIndex, movesPlayed, takeBackFloor;
  std::vector<uint8_t> pixels;
  bool operator==(const GameSnapshot&) const = default;
};

class GameFileCommandTest : public GameTest {
 protected:
  void SetUp() override { Start(12); }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder() / name, std::ios::binary) << bytes;
  }
  std::string File(const std::string& name) { return ReadAll(folder() / name); }
  bool Exists(const std::string& name) { return std::filesystem::exists(folder() / name); }

  void PlayMoves(const std::vector<MoveRecord>& moves) {
    for (const MoveRecord& move : moves) AppendMove(move);
    TakeBackFloor = 0;
    RebuildPosition();
  }
  GameSnapshot Snapshot() {
    return {Board, MoveList, NextMoveIndex, MovesPlayed, TakeBackFloor, Pixels()};
  }
  // Types `answer` and Enter at the name prompt, noting the screen rows shown
  // at the first wait for it.
  void AnswerName(const std::string& answer) {
    Then([this](pc::Machine& m) {
      promptRow_ = Row(1);
      promptColumn_ = m.text().column();
    });
    Keys(answer + "\r");
  }
  // Captures rows 1 to 3 and the row-24 line when the notice waits, then
  // gives a key.
  void AcknowledgeNotice() {
    Then([this](pc::Machine& m) {
      for (int row = 1; row <= 3; ++row) noticeRows_[row] = Row(row);
      noticeRows_[24] = Row(24);
      m.PressKey(' ', 0x39);
    });
  }
  // S or L with `name` typed, and a key for the notice it shows.
  void AnswerWithNotice(bool save, const std::string& name) {
    AnswerName(name);
    AcknowledgeNotice();
    if (save) {
      SaveGame();
    } else {
      LoadGame();
    }
  }
  std::string NoticeRow(int row) {
    std::string text = noticeRows_[row];
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  std::string promptRow_;
  int promptColumn_ = 0;
  std::map<int, std::string> noticeRows_;
};

TEST_F(GameFileCommandTest, SavingAnEmptyGameToTheDefaultNameWritesSevenLines) {
  const GameSnapshot before = Snapshot();
  AnswerName("");
  SaveGame();
  EXPECT_EQ(promptRow_.substr(0, 44), std::string(kPrompt) + "XQGAME.G00");
  EXPECT_EQ(promptColumn_, 35);
  EXPECT_EQ(File("XQGAME.G00"), Fixture("empty.sgf"));
  EXPECT_EQ(Snapshot(), before) << "saving changes nothing, the screen included";
  EXPECT_TRUE(machine().mouse().pointerVisible());
}

TEST_F(GameFileCommandTest, DefaultNameIsTheFirstFreeOne) {
  Write("XQGAME.G00", "x");
  Write("xqgame.g01", "x");                                    // names match without regard to case
  std::filesystem::create_directory(folder() / "XQGAME.G02");  // cannot be used either
  AnswerName("");
  SaveGame();
  EXPECT_EQ(promptRow_.substr(34, 10), "XQGAME.G03");
  EXPECT_EQ(File("XQGAME.G03"), Fixture("empty.sgf"));
  EXPECT_EQ(File("XQGAME.G00"), "x");
}

TEST_F(GameFileCommandTest, WhenAllDefaultNamesAreTakenNothingIsProposed) {
  for (int n = 0; n < 100; ++n) Write(DefaultFileName(n), "x");
  const GameSnapshot before = Snapshot();
  std::string row1, row2;
  Then([&](pc::Machine&) {
    row1 = Row(1);
    row2 = Row(2);
  });
  Keys("\r");
  SaveGame();
  EXPECT_EQ(row1.substr(0, 46), "All names XQGAME.G00 to XQGAME.G99 are taken. ");
  EXPECT_EQ(row2.substr(0, 35), std::string(kPrompt) + " ") << "no name proposed";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 100)
      << "an empty answer wrote nothing";
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(GameFileCommandTest, TypedNamesAndTheirChecks) {
  PlayMoves({"Eajah ", "dbacc "});
  // Too long without a "." in ninth place: asked again on the next row.
  std::string row2;
  Keys("ABCDEFGHIJKLM\r");
  Then([&](pc::Machine&) { row2 = Row(2); });
  Keys("game1.sgf\r");
  SaveGame();
  EXPECT_EQ(row2.substr(0, 44), std::string(kPrompt) + "XQGAME.G00");
  EXPECT_EQ(File("GAME1.SGF"), Fixture("two_moves.sgf"));
  EXPECT_FALSE(Exists("XQGAME.G00"));
}

TEST_F(GameFileCommandTest, SingleBlankAbortsTheSave) {
  const GameSnapshot before = Snapshot();
  AnswerName(" ");
  SaveGame();
  EXPECT_TRUE(std::filesystem::is_empty(folder()));
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(GameFileCommandTest, GreenSoldierIsWrittenAndReadBack) {
  PlayMoves({"Gegef ", "gedee "});
  AnswerName("SOLDIER.SGF");
  SaveGame();
  EXPECT_NE(File("SOLDIER.SGF").find("\r\nG[egef]\r\n;\r\nN[edee]\r\n;\r\n)\r\n"),
            std::string::npos);
  MoveList[1] = kEndMarker;
  NextMoveIndex = 1;
  AnswerName("SOLDIER.SGF");
  LoadGame();
  EXPECT_EQ(MoveList[2], "gedee ");
}

TEST_F(GameFileCommandTest, ExistingFileIsNotOverwritten) {
  Write("GAME1.SGF", "keep me");
  const GameSnapshot before = Snapshot();
  AnswerName("GAME1.SGF");
  AcknowledgeNotice();
  SaveGame();
  EXPECT_EQ(NoticeRow(2), "File Already Exists!");
  EXPECT_EQ(NoticeRow(24), kReturnNotice);
  EXPECT_EQ(File("GAME1.SGF"), "keep me");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(GameFileCommandTest, SavedGameLoadsBackToTheSamePosition) {
  PlayMoves({"Gegef ", "Eajah ", "dbacc ", "Eahdh ", "gcdce "});
  const BoardGrid played = Board;
  AnswerName("GAME1.SGF");
  SaveGame();
  // A different game on the board, then the load.
  for (MoveRecord& slot : MoveList) slot.clear();
  NextMoveIndex = 1;
  MoveList[1] = kEndMarker;
  MovesPlayed = 0;
  PlayMoves({"Gagaf "});
  AnswerName("game1.sgf");
  LoadGame();
  EXPECT_EQ(Board, played);
  EXPECT_EQ(NextMoveIndex, 6);
  EXPECT_EQ(MoveList[6], kEndMarker);
  EXPECT_EQ(MovesPlayed, 5);
  EXPECT_EQ(TakeBackFloor, 5);
  EXPECT_EQ(Text(1, 64, 12), "Green's Turn");
  TakeBack();
  EXPECT_EQ(NextMoveIndex, 6) << "nothing before the load can be taken back";
  EXPECT_TRUE(machine().mouse().pointerVisible());
}

TEST_F(GameFileCommandTest, LoadedGamesShowWhoseTurnItIs) {
  const struct {
    const char* file;
    int moves;
    const char* banner;
  } cases[] = {
      {"empty.sgf", 0, "Red's Turn  "},
      {"twelve_moves.sgf", 12, "Red's Turn  "},
      {"thirteen_moves.sgf", 13, "Green's Turn"},
      {"tolerant.sgf", 2, "Red's Turn  "},
  };
  for (const auto& c : cases) {
    PlayMoves({"Gagaf "});
    Write("GAME.SGF", Fixture(c.file));
    AnswerName("GAME.SGF");
    LoadGame();
    EXPECT_EQ(MovesPlayed, c.moves) << c.file;
    EXPECT_EQ(NextMoveIndex, c.moves + 1) << c.file;
    EXPECT_EQ(TakeBackFloor, c.moves) << c.file;
    EXPECT_EQ(Text(1, 64, 12), c.banner) << c.file;
  }
}

TEST_F(GameFileCommandTest, EmptyLoadGivesTheInitialPosition) {
  const BoardGrid initial = Board;
  PlayMoves({"Gagaf "});
  Write("EMPTY.SGF", Fixture("empty.sgf"));
  AnswerName("EMPTY.SGF");
  LoadGame();
  EXPECT_EQ(Board, initial);
  EXPECT_EQ(MoveList[1], kEndMarker);
  EXPECT_EQ(MoveList[2], "");
  TakeBack();
  EXPECT_EQ(Board, initial);
}

TEST_F(GameFileCommandTest, RefusedFilesLeaveTheGameUnchanged) {
  std::string tooMany = "(;GM[6];";
  for (int i = 0; i < 677; ++i) tooMany += i % 2 == 0 ? "E[ajah];" : "E[ahaj];";
  tooMany += ")";
  const std::pair<const char*, std::string> files[] = {
      {"game_type_7.sgf", Fixture("game_type_7.sgf")},
      {"unfinished.sgf", Fixture("unfinished.sgf")},
      {"no_game_start.sgf", Fixture("no_game_start.sgf")},
      {"no_first_node.sgf", Fixture("no_first_node.sgf")},
      {"header_closed.sgf", Fixture("header_closed.sgf")},
      {"rank_off_board.sgf", Fixture("rank_off_board.sgf")},
      {"file_off_board.sgf", Fixture("file_off_board.sgf")},
      {"unknown_piece.sgf", Fixture("unknown_piece.sgf")},
      {"end_marker_move.sgf", Fixture("end_marker_move.sgf")},
      {"677 moves", tooMany},
      {"no bytes", ""},
  };
  PlayMoves({"Gegef ", "gedee "});
  const GameSnapshot before = Snapshot();
  for (const auto& [what, bytes] : files) {
    Write("BAD.SGF", bytes);
    AnswerName("BAD.SGF");
    AcknowledgeNotice();
    LoadGame();
    EXPECT_EQ(NoticeRow(2), "Loading ...") << what;
    EXPECT_EQ(NoticeRow(3), "Invalid KORVAND Smart-Go Game Format!") << what;
    EXPECT_EQ(NoticeRow(24), kReturnNotice) << what;
    EXPECT_TRUE(Snapshot() == before) << what;
  }
  // The game plays on and saves as it was.
  AnswerName("AFTER.SGF");
  SaveGame();
  EXPECT_NE(File("AFTER.SGF").find("G[egef]\r\n;\r\nN[edee]\r\n;\r\n)"), std::string::npos);
}

TEST_F(GameFileCommandTest, MissingFileIsReported) {
  const GameSnapshot before = Snapshot();
  AnswerName("NOSUCH.SGF");
  AcknowledgeNotice();
  LoadGame();
  EXPECT_EQ(NoticeRow(2), "File Does Not Exist!");
  EXPECT_EQ(NoticeRow(24), kReturnNotice);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(machine().mouse().pointerVisible());
}

TEST_F(GameFileCommandTest, EmptyOrBlankAnswerAbortsTheLoad) {
  Write("XQGAME.G00", Fixture("two_moves.sgf"));
  const GameSnapshot before = Snapshot();
  for (const char* answer : {"", " "}) {
    AnswerName(answer);
    LoadGame();
    EXPECT_EQ(promptRow_.substr(0, 35), std::string(kPrompt) + " ") << "no default for Load";
    EXPECT_EQ(Snapshot(), before);
  }
}

// Failures the system reports for other reasons are named, and the game and
// the folder stay as they were.
TEST_F(GameFileCommandTest, SystemRefusalsAreNamed) {
  std::filesystem::create_directory(folder() / "FOLDER.SGF");
  const GameSnapshot before = Snapshot();
  const struct {
    bool save;
    const char* name;
    const char* message;
  } cases[] = {
      {true, "A.B.C", "Cannot save A.B.C: bad file name (error 64)."},
      {true, "FOLDER.SGF", "Cannot save FOLDER.SGF: path/file access error (error 75)."},
      {false, "A.B.C", "Cannot open A.B.C: bad file name (error 64)."},
      {false, "FOLDER.SGF", "Cannot open FOLDER.SGF: path/file access error (error 75)."},
  };
  for (const auto& c : cases) {
    AnswerWithNotice(c.save, c.name);
    EXPECT_EQ(NoticeRow(2).substr(0, std::string(c.message).size()), c.message) << c.name;
    EXPECT_EQ(NoticeRow(24), kReturnNotice) << c.name;
    EXPECT_EQ(Snapshot(), before) << c.name;
  }
}

int Beeps(const std::vector<testing_support::LoggedNote>& notes) {
  return static_cast<int>(std::count_if(notes.begin(), notes.end(),
                                        [](const auto& note) { return note.toneHz == 440; }));
}

// Names that are no regular file are refused at once, without waiting for a
// FIFO's other end or reading a device for ever; a name that is a symbolic
// link is never written through, wherever it points; a file larger than any
// game file is not read at all. Each refusal beeps, names what went wrong,
// and leaves the game and the folder as they were.
TEST_F(GameFileCommandTest, SpecialFilesAreRefusedAtOnce) {
  namespace fs = std::filesystem;
  const fs::path outside = folder().string() + "-outside";
  fs::create_directory(outside);
  ASSERT_EQ(mkfifo((folder() / "FIFO.SGF").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder() / "ZERO.SGF");
  fs::create_symlink(outside / "taken.sgf", folder() / "AWAY.SGF");
  fs::create_symlink(folder() / "missing" / "x", folder() / "LINK.SGF");
  // A whole game, then zeros to 1 GiB (sparse: no disk taken): refused by
  // its length alone, as the reader would stop at its ")".
  Write("HUGE.SGF", Fixture("two_moves.sgf"));
  fs::resize_file(folder() / "HUGE.SGF", std::uintmax_t{1} << 30);
  PlayMoves({"Eajah "});
  const GameSnapshot before = Snapshot();
  const struct {
    bool save;
    const char* name;
    int row;  // 3 after "Loading ..."
    const char* notice;
  } cases[] = {
      {false, "FIFO.SGF", 2, "Cannot open FIFO.SGF: path/file access error (error 75)."},
      {false, "ZERO.SGF", 2, "Cannot open ZERO.SGF: path/file access error (error 75)."},
      {false, "HUGE.SGF", 3, "Invalid KORVAND Smart-Go Game Format!"},
      {true, "FIFO.SGF", 2, "Cannot save FIFO.SGF: path/file access error (error 75)."},
      {true, "ZERO.SGF", 2, "Cannot save ZERO.SGF: path/file access error (error 75)."},
      {true, "AWAY.SGF", 2, "File Already Exists!"},
      {true, "LINK.SGF", 2, "File Already Exists!"},
  };
  for (const auto& c : cases) {
    const int beepsBefore = Beeps(Notes());
    AnswerWithNotice(c.save, c.name);
    EXPECT_EQ(NoticeRow(c.row), c.notice) << c.name;
    EXPECT_EQ(NoticeRow(24), kReturnNotice) << c.name;
    EXPECT_EQ(Beeps(Notes()), beepsBefore + 1) << c.name;
    EXPECT_EQ(Snapshot(), before) << c.name;
    EXPECT_TRUE(machine().mouse().pointerVisible()) << c.name;
  }
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::exists(folder() / "missing"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), {}), 5) << "nothing was created";
  fs::remove_all(outside);
}

// The default name passes over every name the folder has, whatever it is:
// a FIFO, a dangling symbolic link, a folder.
TEST_F(GameFileCommandTest, DefaultNamePassesOverSpecialEntries) {
  namespace fs = std::filesystem;
  ASSERT_EQ(mkfifo((folder() / "XQGAME.G00").c_str(), 0600), 0);
  fs::create_symlink(folder() / "missing", folder() / "xqgame.g01");
  fs::create_directory(folder() / "XQGAME.G02");
  AnswerName("");
  SaveGame();
  EXPECT_EQ(promptRow_.substr(34, 10), "XQGAME.G03");
  EXPECT_EQ(File("XQGAME.G03"), Fixture("empty.sgf"));
  EXPECT_FALSE(fs::exists(folder() / "missing"));
}

// A disk that fills up in the middle of the file: the half-written file is
// removed, the refusal is named, and the game stays as it was.
TEST_F(GameFileCommandTest, ADiskFullInTheMiddleOfTheFileLeavesNoFile) {
  PlayMoves({"Gegef ", "Eajah ", "dbacc ", "Eahdh ", "gcdce "});
  const GameSnapshot before = Snapshot();
  machine().files().SetFreeSpace(80);  // the header fits, the moves do not
  AnswerName("FULL.SGF");
  AcknowledgeNotice();
  SaveGame();
  EXPECT_EQ(NoticeRow(2), "Saving ...");
  EXPECT_EQ(NoticeRow(3), "Cannot write FULL.SGF: disk full (error 61).");
  EXPECT_EQ(Beeps(Notes()), 1);
  EXPECT_FALSE(Exists("FULL.SGF"));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(machine().mouse().pointerVisible());
}

}  // namespace
}  // namespace play_test

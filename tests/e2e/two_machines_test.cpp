// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Two copies of the program as two processes, joined by their modems over
// loopback TCP, or by the TCP null-modem cable, play one game: moves both
// ways with take-backs, chat with a move sent into the other side's chat, the
// link test, a loaded game, a give-up and new game, a hang-up by quit modem
// and a new call, and at last the far copy killed in the middle of the game.
// Each copy's script keeps step with the other only through what arrives on
// its serial port (`serial COMn await`); the test itself only starts and
// ends the two processes and, through a gate on the second copy's COM2,
// tells it when the first is ready to take a call.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stb_image.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display/geometry.h"
#include "rules/board.h"
#include "rules/game_file_format.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kFileLimit = std::chrono::seconds(60);

// A move as the player makes it and as it crosses the link.
struct Move {
  char piece;
  Square from, to;
};

char Letter(int number) {
  return static_cast<char>('a' + number - 1);
}

// The seven bytes of the move message (no capture in this game).
std::string MoveBytes(const Move& move) {
  return std::string("\x80") + move.piece + Letter(move.from.file) + Letter(move.from.rank) +
         Letter(move.to.file) + Letter(move.to.rank) + ' ';
}

// Every byte as \xNN, so that blanks at the end of an await line survive.
std::string Escaped(const std::string& bytes) {
  std::string text;
  char hex[5];
  for (unsigned char byte : bytes) {
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    text += hex;
  }
  return text;
}

// One copy's script, written as that player acts.
class Player {
 public:
  Player& Line(const std::string& line) {
    script_ << line << '\n';
    return *this;
  }
  Player& Key(const std::string& name, int count = 1) {
    if (count > 0) Line("key " + name + (count > 1 ? " " + std::to_string(count) : ""));
    return *this;
  }
  Player& Type(const std::string& text) { return Line("type " + text); }
  Player& Await(const std::string& bytes, int com = 1) {
    return Line("serial COM" + std::to_string(com) + " await " + Escaped(bytes));
  }
  Player& AwaitCarrier(bool on, int com = 1) {
    return Line("serial COM" + std::to_string(com) + " await-carrier " + (on ? "on" : "off"));
  }
  // The cursor to a square: Home and PgUp to file 1, rank 1, then arrows.
  Player& CursorTo(Square square) {
    return Key("Home").Key("PgUp").Key("Right", square.file - 1).Key("Down", square.rank - 1);
  }
  Player& Play(const Move& move) {
    return CursorTo(move.from).Key("Enter").CursorTo(move.to).Key("Enter");
  }
  Player& AwaitMove(const Move& move) { return Await(MoveBytes(move)); }
  // The modem use toggle's set-up: port 1 at 1200 ("0"), then the colour.
  Player& SetUp(const std::string& colour) { return Key("m").Type("0").Key("Enter").Key(colour); }
  // A screen for the comparison, with the cursor on the same square as the other side's.
  Player& Snapshot(const std::string& name) {
    return CursorTo({1, 1}).Line("screenshot " + name + ".png");
  }
  std::string Text() const { return script_.str(); }

 private:
  std::ostringstream script_;
};

// The game's moves: pieces that step out and back, so that any number of
// them stays legal, and soldiers for the moves that replace taken-back ones.
const std::vector<Move> kRedMoves = {
    {'E', {1, 10}, {1, 9}}, {'E', {1, 9}, {1, 10}}, {'D', {2, 10}, {3, 8}}, {'D', {3, 8}, {2, 10}},
    {'E', {9, 10}, {9, 9}}, {'E', {9, 9}, {9, 10}}, {'D', {8, 10}, {7, 8}}, {'D', {7, 8}, {8, 10}},
};
const std::vector<Move> kGreenMoves = {
    {'e', {1, 1}, {1, 2}}, {'e', {1, 2}, {1, 1}}, {'d', {2, 1}, {3, 3}}, {'d', {3, 3}, {2, 1}},
    {'e', {9, 1}, {9, 2}}, {'e', {9, 2}, {9, 1}}, {'d', {8, 1}, {7, 3}}, {'d', {7, 3}, {8, 1}},
};
const Move kRedSoldier = {'G', {1, 7}, {1, 6}};
const Move kGreenSoldier = {'g', {9, 4}, {9, 5}};
const std::string kNever = "no such text ever comes";

// How the two copies are joined.
enum class Line { kModems, kCable };

// Both scripts: red answers (or listens), green calls.
struct Scripts {
  Player red, green;
};

// Red makes a move, green waits for it; and the other way round.
void RedMoves(Scripts& s, const Move& move) {
  s.red.Play(move);
  s.green.AwaitMove(move);
}
void GreenMoves(Scripts& s, const Move& move) {
  s.green.Play(move);
  s.red.AwaitMove(move);
}

// Red waits until green is set up and has said so with message entry.
void GreenSays(Scripts& s, const std::string& text) {
  s.green.Key("e").Type(text).Key("Enter");
  s.red.Await(text + "\r\n");
}

// The call, from the set-up on both sides to a message that crossed. The
// gate on green's COM2 opens (plugged in) or closes when red is ready.
void Connect(Scripts& s, Line line, bool gateOpens, const std::string& marker) {
  // On the cable red's carrier is green's port: after a hang-up red waits
  // until green has closed it, or its new link would see that as a loss.
  if (line == Line::kCable) s.red.AwaitCarrier(false);
  // Red's modem answers the first ring by itself (answer=1): nothing typed.
  s.red.SetUp("r");
  s.red.Line("text " + marker);
  s.green.AwaitCarrier(gateOpens, 2);
  // On the cable, red's port open is green's carrier.
  if (line == Line::kCable) s.green.AwaitCarrier(true);
  s.green.SetUp("g");
  if (line == Line::kModems) {
    s.green.Key("e").Type("ATD 555-0001").Key("Enter").Await("CONNECT").AwaitCarrier(true);
    s.red.AwaitCarrier(true);
  }
  GreenSays(s, gateOpens ? "hello" : "again");
}

// 21 moves each way, with a take-back on each side in between.
void PlayMoves(Scripts& s) {
  for (std::size_t i = 0; i < 21; ++i) {
    const Move& red = kRedMoves[i % kRedMoves.size()];
    const Move& green = kGreenMoves[i % kGreenMoves.size()];
    if (i == 4) {  // red tries a soldier, takes it back and moves as planned
      RedMoves(s, kRedSoldier);
      s.red.Key("t");
      s.green.Await("\x81");
    }
    RedMoves(s, red);
    if (i == 9) {  // green the same
      GreenMoves(s, kGreenSoldier);
      s.green.Key("t");
      s.red.Await("\x81");
    }
    GreenMoves(s, green);
  }
}

// Green chats; red moves into green's chat, takes it back and moves again,
// and chats back. Green's chat shows the move at once and leaves the rest for
// when it ends.
void Chat(Scripts& s) {
  const Move& out = kRedMoves[5];  // red to move: the 22nd move
  const Move& instead = kRedMoves[0];
  s.green.Key("c").Type("hello red").Key("Enter");
  s.red.Await("hello red\r\n").Line("text red_heard.txt");
  RedMoves(s, out);
  s.red.Key("t");
  s.green.Await("\x81");
  RedMoves(s, instead);
  s.red.Key("c").Type("got it").Key("Enter");
  s.green.Await("got it\r\n").Line("text green_chat.txt").Key("Esc");
  s.red.Key("Esc");
  GreenMoves(s, kGreenMoves[0]);
  s.red.Snapshot("red_after_chat");
  s.green.Snapshot("green_after_chat").Line("text green_after_chat.txt");
}

void LinkTest(Scripts& s) {
  s.red.Key("1").Await("then it works.").Line("text red_link_test.txt");
  s.green.Await("\xff");
}

// Red loads the 12-move game; neither side can take back below it.
void Load(Scripts& s) {
  s.red.Key("l").Type("TWELVE.SGF").Key("Enter").Key("t");
  s.green.Await("999999").Key("t");
  s.red.Snapshot("red_loaded").Line("text red_loaded.txt");
  s.green.Snapshot("green_loaded").Line("text green_loaded.txt");
  RedMoves(s, {'D', {2, 10}, {3, 8}});
  GreenMoves(s, {'d', {2, 1}, {3, 3}});
}

// Green gives up; red, after a key, starts a new game on both sides.
void GiveUp(Scripts& s) {
  s.green.Key("g").Key("y");
  s.red.Await("\x83").Line("text red_give_up.txt").Key("Enter").Key("y");
  s.green.Await("\x82");
  s.red.Snapshot("red_new_game");
  s.green.Snapshot("green_new_game");
  RedMoves(s, kRedMoves[2]);
  GreenMoves(s, kGreenMoves[4]);
}

// Red quits the modem; green sees the line go down.
void HangUp(Scripts& s) {
  s.red.Key("m").Key("y");
  s.green.Await("\x84").Line("text green_hung_up.txt");
}

// After the new call: one more move each, the screens, and red dies.
void FarEndKilled(Scripts& s) {
  RedMoves(s, kRedMoves[0]);
  s.green.Play(kGreenMoves[0]).Snapshot("green_final");
  s.red.AwaitMove(kGreenMoves[0]).Snapshot("red_final").Line("text final.txt").Await(kNever);
  s.green.AwaitCarrier(false).Line("text green_disconnected.txt");
}

Scripts WholeRun(Line line) {
  Scripts s;
  // The side that listens writes where: red's modem takes the call, green's
  // end of the cable is where red's end plugs in.
  (line == Line::kModems ? s.red : s.green).Line("serial COM1 address listen.addr");
  s.green.Line("serial COM2 address gate.addr");
  Connect(s, line, true, "ready1.txt");
  PlayMoves(s);
  Chat(s);
  LinkTest(s);
  Load(s);
  GiveUp(s);
  HangUp(s);
  Connect(s, line, false, "ready2.txt");
  FarEndKilled(s);
  return s;
}

// --- Processes ---

bool WaitForFile(const fs::path& file) {
  const auto end = Clock::now() + kFileLimit;
  while (!fs::exists(file) || fs::file_size(file) == 0) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// `host:port` as written by an address line.
sockaddr_in ParseAddress(const std::string& text) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  const std::size_t colon = text.rfind(':');
  inet_pton(AF_INET, text.substr(0, colon).c_str(), &address.sin_addr);
  address.sin_port = htons(static_cast<uint16_t>(std::stoi(text.substr(colon + 1))));
  return address;
}

class TwoMachinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("palace-two-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "red");
    fs::create_directories(folder_ / "green");
    fs::copy_file(fs::path(PALACE_TEST_DATA) / "fixtures/games/twelve_moves.sgf",
                  folder_ / "red" / "TWELVE.SGF");
  }
  void TearDown() override {
    for (pid_t pid : running_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (gate_ >= 0) close(gate_);
    // Kept for a look when the run failed, or when PALACE_KEEP_RUNS is set.
    if (!HasFailure() && std::getenv("PALACE_KEEP_RUNS") == nullptr) fs::remove_all(folder_);
  }

  fs::path Red(const std::string& name) const { return folder_ / "red" / name; }
  fs::path Green(const std::string& name) const { return folder_ / "green" / name; }

  // Starts the headless program in `folder` with its script and serial ports.
  pid_t Start(const fs::path& folder, const std::string& script,
              const std::vector<std::string>& environment) {
    std::ofstream(folder / "script") << script;
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      const int out = open("output", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
      const std::string program = std::string(PALACE_BIN_DIR) + "/palace-rivers-headless";
      execl(program.c_str(), program.c_str(), "script", nullptr);
      _exit(127);
    }
    running_.push_back(pid);
    return pid;
  }
  // Its exit status, or -1 when it ran past the limit (then it is killed).
  int Finish(pid_t pid, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (Clock::now() > end) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        Forget(pid);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Forget(pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void Forget(pid_t pid) { std::erase(running_, pid); }

  // Green's COM2 gate: plugged in once, pulled out the second time.
  void OpenGate() {
    ASSERT_TRUE(WaitForFile(Green("gate.addr")));
    const sockaddr_in address = ParseAddress(ReadFile(Green("gate.addr")));
    gate_ = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(gate_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  void CloseGate() {
    close(gate_);
    gate_ = -1;
  }

  std::string Output(const fs::path& folder) { return ReadFile(folder / "output"); }

  // The address the listening side wrote.
  std::string ListenAddress(const fs::path& folder) {
    EXPECT_TRUE(WaitForFile(folder / "listen.addr")) << Output(folder);
    std::string address = ReadFile(folder / "listen.addr");
    while (!address.empty() && std::isspace(static_cast<unsigned char>(address.back()))) {
      address.pop_back();
    }
    return address;
  }

  // Starts the two copies, the listening one first. With the cable's line
  // state on the wire, the carrier is the far end's DTR: neither copy starts
  // on a live line, so both go into the set-up by their own M.
  std::pair<pid_t, pid_t> StartBoth(Line line, const Scripts& scripts) {
    const std::string gate = "PALACE_COM2=listen:127.0.0.1:0";
    if (line == Line::kModems) {
      const pid_t red = Start(folder_ / "red", scripts.red.Text(),
                              {"PALACE_COM1=modem:listen=127.0.0.1:0,answer=1"});
      std::ofstream(Green("book"))
          << "# the red copy\n555-0001 " << ListenAddress(folder_ / "red") << "\n";
      const pid_t green = Start(folder_ / "green", scripts.green.Text(),
                                {"PALACE_COM1=modem:listen=off,phonebook=book", gate});
      return {red, green};
    }
    const pid_t green = Start(folder_ / "green", scripts.green.Text(),
                              {"PALACE_COM1=listen:127.0.0.1:0,dosbox", gate});
    const pid_t red = Start(folder_ / "red", scripts.red.Text(),
                            {"PALACE_COM1=tcp:" + ListenAddress(folder_ / "green") + ",dosbox"});
    return {red, green};
  }

  void Run(Line line) {
    const auto [red, green] = StartBoth(line, WholeRun(line));
    const std::string both =
        "red: " + Output(folder_ / "red") + "green: " + Output(folder_ / "green");
    ASSERT_TRUE(WaitForFile(Red("ready1.txt"))) << both;
    OpenGate();
    ASSERT_TRUE(WaitForFile(Red("ready2.txt"))) << both;
    CloseGate();
    ASSERT_TRUE(WaitForFile(Red("final.txt"))) << both;
    kill(red, SIGKILL);
    EXPECT_EQ(Finish(red, std::chrono::seconds(5)), 128 + SIGKILL);
    EXPECT_EQ(Finish(green, std::chrono::seconds(30)), 3) << Output(folder_ / "green");
  }

  void CheckRun();
  void RunLongGameAndQuit(Line line);

  fs::path folder_;
  std::vector<pid_t> running_;
  int gate_ = -1;
};

// --- The screens ---

struct Png {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

Png LoadPng(const fs::path& file) {
  Png png;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &png.width, &png.height, &channels, 3);
  if (data == nullptr) return png;
  png.rgb.assign(data, data + png.width * png.height * 3);
  stbi_image_free(data);
  return png;
}

// The board squares whose pixels differ between the two screens, by name
// ("a1" is file 1, rank 1).
std::vector<std::string> DifferentSquares(const fs::path& one, const fs::path& other) {
  const Png a = LoadPng(one), b = LoadPng(other);
  if (a.rgb.empty() || a.width != b.width || a.height != b.height) return {"unreadable"};
  ComputeScreenGeometry(12);
  const int halfWidth = ScreenGeometry.FileSpacing / 2 - 1;
  const int halfHeight = ScreenGeometry.RankSpacing / 2 - 1;
  std::vector<std::string> differing;
  for (int rank = 1; rank <= kRanks; ++rank) {
    for (int file = 1; file <= kFiles; ++file) {
      const int cx = ScreenGeometry.FileX[file], cy = ScreenGeometry.RankY[rank];
      bool same = true;
      for (int y = std::max(0, cy - halfHeight); y <= cy + halfHeight && y < a.height; ++y) {
        for (int x = std::max(0, cx - halfWidth); x <= cx + halfWidth && x < a.width; ++x) {
          const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 3;
          same = same && a.rgb[i] == b.rgb[i] && a.rgb[i + 1] == b.rgb[i + 1] &&
                 a.rgb[i + 2] == b.rgb[i + 2];
        }
      }
      if (!same) differing.push_back(std::string(1, Letter(file)) + std::to_string(rank));
    }
  }
  return differing;
}

// Text rows of a dump (UTF-8 lines).
std::vector<std::string> Rows(const fs::path& file) {
  std::vector<std::string> rows;
  std::istringstream in(ReadFile(file));
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

// Columns 64 to 79 of a row of a dump (these rows hold ASCII there).
std::string Panel(const std::vector<std::string>& rows, int row) {
  if (row > static_cast<int>(rows.size())) return "";
  return rows[row - 1].substr(63, 16);
}

// The message area's rows run together: text that wraps reads as it was sent.
std::string MessageArea(const std::vector<std::string>& rows) {
  std::string text;
  for (int row = 15; row <= static_cast<int>(rows.size()); ++row) text += Panel(rows, row);
  return text;
}

void ExpectTheSameGame(const fs::path& red, const fs::path& green) {
  EXPECT_EQ(DifferentSquares(red, green), std::vector<std::string>{})
      << red.filename() << " and " << green.filename();
}

// The loaded game as one copy alone shows it, for the take-back floor.
void ReferenceLoad(const fs::path& folder, const std::string& game = "TWELVE.SGF") {
  const fs::path script = folder / "reference_script";
  std::ofstream(script) << Player().Key("l").Type(game).Key("Enter").Snapshot("reference").Text();
  const std::string command = "cd '" + folder.string() + "' && '" + PALACE_BIN_DIR +
                              "/palace-rivers-headless' reference_script > reference_output 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 3);
}

void TwoMachinesTest::CheckRun() {
  // Both screens, square by square, at each point where the games must agree.
  for (const std::string point : {"after_chat", "loaded", "new_game", "final"}) {
    ExpectTheSameGame(Red("red_" + point + ".png"), Green("green_" + point + ".png"));
  }
  EXPECT_NE(DifferentSquares(Red("red_new_game.png"), Red("red_final.png")).size(), 0u)
      << "moves were made after the new game";
  // The loaded game stands on both sides: T below its 12 moves took nothing back.
  ReferenceLoad(folder_ / "red");
  ExpectTheSameGame(Red("reference.png"), Red("red_loaded.png"));
  for (const fs::path& dump : {Red("red_loaded.txt"), Green("green_loaded.txt")}) {
    EXPECT_EQ(Panel(Rows(dump), 1), "Red's Turn      ") << dump;
  }
  // Chat: green's chat shows its own line; what red sent after the take-back
  // waited until green's chat ended, and then was shown.
  const std::vector<std::string> greenChat = Rows(Green("green_chat.txt"));
  EXPECT_EQ(Panel(greenChat, 3), "hello red       ");
  EXPECT_EQ(MessageArea(greenChat).find("got it"), std::string::npos);
  EXPECT_NE(MessageArea(Rows(Green("green_after_chat.txt"))).find("got it"), std::string::npos);
  EXPECT_NE(MessageArea(Rows(Red("red_heard.txt"))).find("hello red"), std::string::npos);
  // The link test text, as the asking side sees it after the backspaces.
  const std::string test = MessageArea(Rows(Red("red_link_test.txt")));
  EXPECT_NE(test.find("Testing Overwrite ... "), std::string::npos) << test;
  EXPECT_NE(test.find("then it works."), std::string::npos) << test;
  EXPECT_EQ(Panel(Rows(Red("red_give_up.txt")), 9), "I give up.      ");
  EXPECT_EQ(Panel(Rows(Green("green_hung_up.txt")), 15), "Disconnected    ");
  EXPECT_EQ(Panel(Rows(Green("green_disconnected.txt")), 15), "Disconnected    ");
}

// --- Commands that cross a message ---

// The start of a race: the two copies on the cable, one move each.
Scripts RaceStart() {
  Scripts s;
  s.green.Line("serial COM1 address listen.addr");
  s.green.Line("serial COM2 address gate.addr");
  Connect(s, Line::kCable, true, "ready1.txt");
  RedMoves(s, kRedMoves[0]);
  GreenMoves(s, kGreenMoves[0]);
  return s;
}

// Both copies show their boards and end; first each reads what the other
// sent last, so that a message still waiting in a buffer is carried out.
void RaceEnd(Scripts& s) {
  GreenSays(s, "done");
  s.red.Key("e").Type("over").Key("Enter");
  s.green.Await("over\r\n");
  s.red.Snapshot("red_end").Line("text red_end.txt");
  s.green.Snapshot("green_end").Line("text green_end.txt");
}

// Green opens "New Game :"; red, told so, moves; the move waits in green's
// buffer until green answers yes.
Scripts NewGameCrossesAMove() {
  Scripts s = RaceStart();
  GreenSays(s, "asking");
  s.green.Key("n");
  // A move that is legal in the new game too: applied after it, it would
  // leave green's board apart from red's without a word.
  s.red.Play(kRedMoves[2]);
  s.green.AwaitMove(kRedMoves[2]).Key("y");
  s.red.Await("\x82");
  RaceEnd(s);
  return s;
}

// Red opens the load dialog; green, told so, moves; the move waits in red's
// buffer until red confirms the file.
Scripts LoadCrossesAMove() {
  Scripts s = RaceStart();
  RedMoves(s, kRedMoves[1]);  // green to move
  s.red.Key("e").Type("loading").Key("Enter");
  s.green.Await("loading\r\n");
  s.red.Key("l").Type("TWELVE.SGF");
  s.green.Play(kGreenMoves[1]);
  s.red.AwaitMove(kGreenMoves[1]).Key("Enter");
  s.green.Await("999999");
  RaceEnd(s);
  return s;
}

class CrossingTest : public TwoMachinesTest {
 protected:
  // Both copies run their scripts to the end (status 3: the script ran out).
  void RunToEnd(const Scripts& scripts) {
    const auto [red, green] = StartBoth(Line::kCable, scripts);
    ASSERT_TRUE(WaitForFile(Red("ready1.txt")))
        << "red: " << Output(folder_ / "red") << "green: " << Output(folder_ / "green");
    OpenGate();
    EXPECT_EQ(Finish(red, std::chrono::seconds(60)), 3) << Output(folder_ / "red");
    EXPECT_EQ(Finish(green, std::chrono::seconds(60)), 3) << Output(folder_ / "green");
  }
};

TEST_F(CrossingTest, AMoveMadeWhileTheNewGameQuestionIsOpenLeavesBothAtTheStart) {
  RunToEnd(NewGameCrossesAMove());
  if (HasFatalFailure()) return;
  ExpectTheSameGame(Red("red_end.png"), Green("green_end.png"));
  EXPECT_EQ(Panel(Rows(Red("red_end.txt")), 1), "Red's Turn      ");
  EXPECT_EQ(Panel(Rows(Green("green_end.txt")), 1), "Red's Turn      ");
}

TEST_F(CrossingTest, AMoveMadeWhileTheLoadDialogIsOpenLeavesBothWithTheLoadedGame) {
  RunToEnd(LoadCrossesAMove());
  if (HasFatalFailure()) return;
  ExpectTheSameGame(Red("red_end.png"), Green("green_end.png"));
  ReferenceLoad(folder_ / "red");
  ExpectTheSameGame(Red("reference.png"), Green("green_end.png"));
}

// --- A transfer that stalls on the way ---

// A loopback relay between the two ends of the cable that forwards every
// byte both ways, except that it holds the red-to-green direction for
// `stall` once `before` bytes of a game transfer (from its first byte, 133)
// have passed: a network that retransmits, or a far copy stopped meanwhile.
class StallingRelay {
 public:
  StallingRelay(const sockaddr_in& target, std::size_t before, std::chrono::milliseconds stall)
      : target_(target), before_(before), stall_(stall) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~StallingRelay() {
    stop_ = true;
    thread_.join();
    for (int fd : {listener_, red_, green_}) {
      if (fd >= 0) close(fd);
    }
  }
  int port() const { return port_; }
  bool stalled() const { return stalled_; }

 private:
  void Run() {
    if (!WaitReadable(listener_)) return;
    red_ = accept(listener_, nullptr, nullptr);
    green_ = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(green_, reinterpret_cast<const sockaddr*>(&target_), sizeof target_) != 0) return;
    while (!stop_) {
      pollfd fds[2] = {{red_, POLLIN, 0}, {green_, POLLIN, 0}};
      if (poll(fds, 2, 50) <= 0) continue;
      if ((fds[1].revents & (POLLIN | POLLHUP)) != 0 && !Forward(green_, red_, false)) return;
      if ((fds[0].revents & (POLLIN | POLLHUP)) != 0 && !Forward(red_, green_, true)) return;
    }
  }
  bool WaitReadable(int fd) {
    while (!stop_) {
      pollfd one = {fd, POLLIN, 0};
      if (poll(&one, 1, 50) > 0) return true;
    }
    return false;
  }
  // One read's bytes, one at a time towards green, so that the stall falls
  // exactly after `before` bytes of the transfer.
  bool Forward(int from, int to, bool towardsGreen) {
    unsigned char bytes[4096];
    const ssize_t count = recv(from, bytes, sizeof bytes, 0);
    if (count <= 0) return false;
    for (ssize_t i = 0; i < count; ++i) {
      if (towardsGreen && !stalled_) {
        if (bytes[i] == 0x85) counting_ = true;
        if (counting_ && passed_++ == before_) {
          stalled_ = true;
          std::this_thread::sleep_for(stall_);
        }
      }
      if (send(to, &bytes[i], 1, MSG_NOSIGNAL) != 1) return false;
    }
    return true;
  }

  sockaddr_in target_;
  std::size_t before_;
  std::chrono::milliseconds stall_;
  int listener_ = -1, red_ = -1, green_ = -1, port_ = 0;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> stalled_ = false;
  bool counting_ = false;
  std::size_t passed_ = 0;
  std::thread thread_;
};

// The stall: 6 s, past the 5 s the byte wait once allowed; PALACE_STALL_MS
// sets another (30000: a far copy stopped for half a minute).
std::chrono::milliseconds StallLength() {
  const char* set = std::getenv("PALACE_STALL_MS");
  return std::chrono::milliseconds(set != nullptr ? std::atoi(set) : 6000);
}

// Red loads the 12-move game; its transfer stalls after its count and two
// records. Both sit the stall out (a `wait` of the same length; green then
// awaits the end marker), since an await gives up after 10 s.
Scripts StalledLoad(std::chrono::milliseconds stall) {
  Scripts s = RaceStart();
  const std::string sitOut = "wait " + std::to_string(stall.count());
  s.red.Key("l").Type("TWELVE.SGF").Key("Enter").Line(sitOut);
  s.green.Await("\x85").Line(sitOut).Await("999999");
  RaceEnd(s);
  return s;
}

TEST_F(CrossingTest, AGameTransferThatStallsMidwayLeavesBothWithTheLoadedGame) {
  const std::chrono::milliseconds stall = StallLength();
  const Scripts scripts = StalledLoad(stall);
  const pid_t green =
      Start(folder_ / "green", scripts.green.Text(),
            {"PALACE_COM1=listen:127.0.0.1:0,dosbox", "PALACE_COM2=listen:127.0.0.1:0"});
  StallingRelay relay(ParseAddress(ListenAddress(folder_ / "green")), 4 + 12, stall);
  const pid_t red =
      Start(folder_ / "red", scripts.red.Text(),
            {"PALACE_COM1=tcp:127.0.0.1:" + std::to_string(relay.port()) + ",dosbox"});
  ASSERT_TRUE(WaitForFile(Red("ready1.txt")))
      << Output(folder_ / "red") << Output(folder_ / "green");
  OpenGate();
  const auto limit =
      std::chrono::duration_cast<std::chrono::seconds>(stall) + std::chrono::seconds(60);
  EXPECT_EQ(Finish(red, limit), 3) << Output(folder_ / "red");
  EXPECT_EQ(Finish(green, limit), 3) << Output(folder_ / "green");
  EXPECT_TRUE(relay.stalled());
  if (HasFailure()) return;
  ReferenceLoad(folder_ / "red");
  ExpectTheSameGame(Red("reference.png"), Green("green_end.png"));
  ExpectTheSameGame(Red("red_end.png"), Green("green_end.png"));
  EXPECT_EQ(MessageArea(Rows(Green("green_end.txt"))).find("Transmit Error"), std::string::npos);
}

TEST_F(TwoMachinesTest, AGameOverModems) {
  Run(Line::kModems);
  if (!HasFatalFailure()) CheckRun();
}

TEST_F(TwoMachinesTest, AGameOverTheNullModemCable) {
  Run(Line::kCable);
  if (!HasFatalFailure()) CheckRun();
}

// --- A long game loaded, and a quit at once ---

// 601 moves: red's and green's chariots step out and back.
std::vector<MoveRecord> LongGame() {
  const MoveRecord red[] = {"Eajai ", "Eaiaj "};
  const MoveRecord green[] = {"eaaab ", "eabaa "};
  std::vector<MoveRecord> moves;
  for (int i = 0; i < 601; ++i) moves.push_back(i % 2 == 0 ? red[i / 2 % 2] : green[i / 2 % 2]);
  return moves;
}

// What the far copy must receive: the transfer (count, every record, the end
// marker) and the 132 of the quit.
std::string LongGameOnTheWire() {
  std::string bytes = "\x85 601";
  for (const MoveRecord& record : LongGame()) bytes += record;
  return bytes + "999999\x84";
}

void TwoMachinesTest::RunLongGameAndQuit(Line line) {
  const std::vector<MoveRecord> moves = LongGame();
  std::ofstream(Red("LONG.SGF"), std::ios::binary) << GameFileText(moves);
  Scripts s;
  (line == Line::kModems ? s.red : s.green).Line("serial COM1 address listen.addr");
  s.green.Line("serial COM2 address gate.addr");
  Connect(s, line, true, "ready1.txt");
  // Red loads the game and quits before anything else: the port closes at once.
  s.red.Key("l").Type("LONG.SGF").Key("Enter").Key("q").Key("y");
  s.green.Await("999999\x84")
      .Line("serial COM1 received received.bin")
      .Line("text green_long.txt")
      .Snapshot("green_long");
  const auto [red, green] = StartBoth(line, s);
  ASSERT_TRUE(WaitForFile(Red("ready1.txt"))) << Output(folder_ / "red");
  OpenGate();
  EXPECT_EQ(Finish(red, std::chrono::seconds(30)), 0) << Output(folder_ / "red");
  EXPECT_EQ(Finish(green, std::chrono::seconds(30)), 3) << Output(folder_ / "green");
  const std::string received = ReadFile(Green("received.bin"));
  EXPECT_NE(received.find(LongGameOnTheWire()), std::string::npos)
      << received.size() << " bytes received";
  EXPECT_EQ(Panel(Rows(Green("green_long.txt")), 15), "Disconnected    ");
  ReferenceLoad(folder_ / "red", "LONG.SGF");
  ExpectTheSameGame(Red("reference.png"), Green("green_long.png"));
}

TEST_F(TwoMachinesTest, ALongGameLoadedAndAQuitAtOnceArriveWholeOverModems) {
  RunLongGameAndQuit(Line::kModems);
}

TEST_F(TwoMachinesTest, ALongGameLoadedAndAQuitAtOnceArriveWholeOverTheCable) {
  RunLongGameAndQuit(Line::kCable);
}

// A copy started while the cable's far end is there finds the carrier at its
// first look and goes into the set-up by itself, every time.
TEST_F(TwoMachinesTest, ACopyStartedOnALiveCableGoesIntoTheSetUp) {
  Player green, red;
  green.Line("serial COM1 address listen.addr").AwaitCarrier(true).AwaitCarrier(false);
  red.Line("text start.txt").Key("Enter").Key("Enter").Key("r").Key("q").Key("y");
  const pid_t far = Start(folder_ / "green", green.Text(), {"PALACE_COM1=listen:127.0.0.1:0"});
  const pid_t copy =
      Start(folder_ / "red", red.Text(), {"PALACE_COM1=tcp:" + ListenAddress(folder_ / "green")});
  EXPECT_EQ(Finish(copy, std::chrono::seconds(30)), 0) << Output(folder_ / "red");
  EXPECT_EQ(Finish(far, std::chrono::seconds(30)), 3) << Output(folder_ / "green");
  const std::string start = ReadFile(Red("start.txt"));
  EXPECT_NE(start.find("Comm Port (1-4) :"), std::string::npos) << start;
}

// A move made with the port open and no call up stays on this board: the
// idle modem would echo it, and the copy would read its own move as the
// other side's ("Big Problem!!!").
TEST_F(TwoMachinesTest, AMoveBeforeTheCallIsThisSidesAlone) {
  Player red;
  red.SetUp("r")
      .Play(kRedMoves[0])
      .Line("serial COM1 sent sent.bin")
      .Line("text board.txt")
      .Key("q")
      .Key("y");
  const pid_t pid = Start(folder_ / "red", red.Text(), {"PALACE_COM1=modem:listen=127.0.0.1:0"});
  EXPECT_EQ(Finish(pid, std::chrono::seconds(30)), 0) << Output(folder_ / "red");
  EXPECT_EQ(ReadFile(Red("sent.bin")).find('\x80'), std::string::npos) << ReadFile(Red("sent.bin"));
  const std::string board = ReadFile(Red("board.txt"));
  EXPECT_EQ(board.find("Big Problem"), std::string::npos) << board;
  EXPECT_EQ(Panel(Rows(Red("board.txt")), 1), "Green's Turn    ") << board;
}

// Waits with a call up always end: two copies on the cable let time pass in
// 200 script waits of different lengths each, while the link test's text
// (with its pause of three seconds) crosses between them. A wait that stops
// moving holds its copy until it is killed.
TEST_F(TwoMachinesTest, TwoHundredWaitsWithACallUpAllEnd) {
  Scripts s;
  s.green.Line("serial COM1 address listen.addr");
  s.red.SetUp("r");  // on the cable, red's port open is green's carrier
  s.green.AwaitCarrier(true).SetUp("g");
  GreenSays(s, "hello");
  s.green.Key("1");
  for (int i = 0; i < 200; ++i) {
    const std::string wait = "wait " + std::to_string(1 + (i * 37) % 23);
    s.red.Line(wait);
    s.green.Line(wait);
  }
  s.green.Await("then it works.");
  s.red.Line("text red_done.txt");
  s.green.Line("text green_done.txt");
  const auto [red, green] = StartBoth(Line::kCable, s);
  EXPECT_EQ(Finish(green, std::chrono::seconds(60)), 3) << Output(folder_ / "green");
  EXPECT_EQ(Finish(red, std::chrono::seconds(10)), 3) << Output(folder_ / "red");
  EXPECT_TRUE(fs::exists(Red("red_done.txt")));
  EXPECT_TRUE(fs::exists(Green("green_done.txt")));
}

}  // namespace

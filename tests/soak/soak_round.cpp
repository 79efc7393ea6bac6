// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "soak_round.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "board_compare.h"
#include "fault_relay.h"
#include "game_model.h"
#include "headless_copy.h"

namespace soak {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

constexpr int kCom = 3;  // no carrier on COM1 or COM2 at start: no set-up by itself
constexpr int kRed = 0, kGreen = 1;
const std::string kPhoneNumber = "555-0001";

std::string Port() {
  return "COM" + std::to_string(kCom);
}

// What the players do. The weights say how often, as people play.
enum class Action {
  kMove,
  kTakeBack,
  kNewGame,
  kGiveUp,
  kSave,
  kLoad,
  kChat,
  kQuestionCrossesMove,
  kLoadCrossesMove,
  kLinkTest,
  kHangUp,
  kCut,
};
constexpr struct {
  Action action;
  const char* name;
  int weight;
} kActions[] = {
    {Action::kMove, "move", 60},
    {Action::kTakeBack, "take back", 8},
    {Action::kNewGame, "new game", 2},
    {Action::kGiveUp, "give up", 2},
    {Action::kSave, "save", 4},
    {Action::kLoad, "load", 3},
    {Action::kChat, "chat", 5},
    {Action::kQuestionCrossesMove, "new game asked while the other moves", 2},
    {Action::kLoadCrossesMove, "load typed while the other moves", 2},
    {Action::kLinkTest, "link test", 1},
    {Action::kHangUp, "hang up and call again", 2},
    {Action::kCut, "line cut and called again", 2},
};

const char* ActionName(Action action) {
  for (const auto& entry : kActions) {
    if (entry.action == action) return entry.name;
  }
  return "?";
}

// The screen shows `text` in its message area (rows 15 on).
bool ShowsInMessageArea(const std::vector<std::string>& rows, const std::string& text) {
  for (std::size_t row = 14; row < rows.size(); ++row) {
    if (rows[row].find(text) != std::string::npos) return true;
  }
  return false;
}

// How many bytes of `wanted` are missing from `got`, taken in order (`got`
// may hold more: a modem's own replies).
std::size_t MissingInOrder(const std::string& wanted, const std::string& got) {
  std::size_t at = 0, found = 0;
  for (const char byte : wanted) {
    const std::size_t next = got.find(byte, at);
    if (next == std::string::npos) break;
    at = next + 1;
    ++found;
  }
  return wanted.size() - found;
}

// A copy ended, stopped answering, or the line did not carry what it must:
// the pair cannot go on.
struct PairBroken {
  std::string why;
};

class Round {
 public:
  Round(LineKind line, const SoakSettings& settings, SoakFigures& figures)
      : line_(line),
        settings_(settings),
        figures_(figures),
        random_(settings.seed * 3 + static_cast<std::uint64_t>(line)) {}

  void Play(long games);

 private:
  // --- The pair of copies and the line between them ---
  void StartPair();
  void StopPair();
  HeadlessCopy& Copy(int side) { return side == kRed ? *red_ : *green_; }
  // The direction of the bytes that `side` receives.
  Direction Toward(int side) const {
    const int caller = line_ == LineKind::kModem ? kGreen : kRed;
    return side == caller ? Direction::kToCaller : Direction::kToTarget;
  }
  std::vector<std::string> Screen(int side);
  // `bytes` sent by `from` reach the other copy, which then has read them.
  bool Deliver(int from, const std::string& bytes);
  void Connect();
  void SetUp(int side);
  void AwaitCarrier(int side, bool on);
  void LetTheLineSettle();
  void CountBytesLost();

  // --- The players ---
  Action Choose();
  void Act(Action action);
  void Move(int side);
  void Chat(int side);
  void LinkTest(int side);
  void GiveUp(int side);
  void Save(int side);
  void Load(int side);
  void HangUp(int side);
  void Cut();
  void QuestionCrossesMove(int side);
  void LoadCrossesMove(int side);
  void NewGame(int side);
  void SameInstant();
  int ToMove() const { return model_.RedToMove() ? kRed : kGreen; }
  int Either() { return static_cast<int>(random_() % 2); }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  std::string Words(int count);
  void Faults();

  // --- The check ---
  // True when both boards and banners are the same (and the banner is the
  // model's); `count`: a difference counts in the figures as a split.
  bool Same(bool count);
  void Finding(const std::string& what);
  void Say(const std::string& what);

  LineKind line_;
  const SoakSettings& settings_;
  SoakFigures& figures_;
  std::mt19937_64 random_;
  int pairNumber_ = 0;
  long actionNumber_ = 0;
  std::string current_ = "start";
  std::unique_ptr<FaultRelay> relay_;
  std::unique_ptr<HeadlessCopy> red_, green_;
  GameModel model_;
  std::map<std::string, std::vector<MoveRecord>> saved_[2];
  int savedCount_ = 0;
  int chatCount_ = 0;
  std::vector<Action> deck_;
  long stallsInAction_ = 0;
};

void Round::Say(const std::string& what) {
  if (settings_.verbose)
    std::fprintf(stderr, "[%s %ld] %s\n", LineName(line_), actionNumber_, what.c_str());
}

void Round::Finding(const std::string& what) {
  std::ostringstream text;
  text << LineName(line_) << " seed " << settings_.seed << " pair " << pairNumber_ << " action "
       << actionNumber_ << " (" << current_ << "): " << what;
  figures_.findings.push_back(text.str());
  // As it happens, also without --verbose: a long run shows what it found so far.
  std::fprintf(stderr, "finding: %s\n", text.str().c_str());
}

// --- The pair ---

void Round::StartPair() {
  ++pairNumber_;
  const fs::path folder =
      settings_.work / (std::string(LineName(line_)) + "-" + std::to_string(settings_.seed) + "-" +
                        std::to_string(pairNumber_));
  fs::remove_all(folder);
  fs::create_directories(folder / "red");
  fs::create_directories(folder / "green");
  relay_ = std::make_unique<FaultRelay>(line_ == LineKind::kFramedCable);
  const std::string relayAddress = "127.0.0.1:" + std::to_string(relay_->port());
  const std::string framing = line_ == LineKind::kFramedCable ? ",dosbox" : "";
  const std::vector<std::string> common = {"PALACE_COM1=none", "PALACE_DISPLAYS=vga"};
  auto with = [&](const std::string& setting) {
    std::vector<std::string> environment = common;
    environment.push_back("PALACE_COM" + std::to_string(kCom) + "=" + setting);
    return environment;
  };
  // The side the relay calls listens first and says where.
  const int listening = line_ == LineKind::kModem ? kRed : kGreen;
  auto start = [&](int side, const std::string& setting) {
    auto copy = std::make_unique<HeadlessCopy>(
        settings_.program, folder / (side == kRed ? "red" : "green"), with(setting));
    (side == kRed ? red_ : green_) = std::move(copy);
  };
  if (line_ == LineKind::kModem) {
    start(kRed, "modem:listen=127.0.0.1:0");
  } else {
    start(kGreen, "listen:127.0.0.1:0" + framing);
  }
  Copy(listening).SendLine("serial " + Port() + " address listen.addr");
  Screen(listening);
  std::string address = Copy(listening).ReadFile("listen.addr");
  while (!address.empty() && (address.back() == '\n' || address.back() == ' ')) address.pop_back();
  relay_->SetTarget(address);
  if (line_ == LineKind::kModem) {
    std::ofstream(folder / "green" / "book") << kPhoneNumber << " " << relayAddress << "\n";
    start(kGreen, "modem:listen=off,phonebook=book");
  } else {
    start(kRed, "tcp:" + relayAddress + framing);
  }
  model_.NewGame();
  saved_[kRed].clear();
  saved_[kGreen].clear();
  deck_.clear();
  if (!settings_.sameInstant) {
    for (const auto& entry : kActions) deck_.push_back(entry.action);
  }
  std::shuffle(deck_.begin(), deck_.end(), random_);
  Connect();
  Say("pair " + std::to_string(pairNumber_) + " connected");
}

void Round::StopPair() {
  red_.reset();
  green_.reset();
  relay_.reset();
}

std::vector<std::string> Round::Screen(int side) {
  const auto limit = seconds(settings_.longestStallS + 30);
  std::optional<std::vector<std::string>> rows = Copy(side).Screen(limit);
  if (!rows) {
    throw PairBroken{std::string(side == kRed ? "red" : "green") + " stopped (" +
                     Copy(side).Epitaph() + ")"};
  }
  return *rows;
}

bool Round::Deliver(int from, const std::string& bytes) {
  const int to = 1 - from;
  const auto limit = seconds(settings_.longestStallS + 20);
  if (!relay_->WaitDelivered(Toward(to), bytes, limit)) {
    ++figures_.messagesMissing;
    Finding("a message of " + std::to_string(bytes.size()) + " bytes from " +
            (from == kRed ? "red" : "green") + " never crossed the line");
    return false;
  }
  Copy(to).SendLine(AwaitLine(kCom, bytes));
  Screen(to);
  return true;
}

void Round::AwaitCarrier(int side, bool on) {
  Copy(side).SendLine("serial " + Port() + " await-carrier " + (on ? "on" : "off"));
}

// Nothing held on the line: a carrier change (the framed cable's line state)
// then reaches the far copy within its await's limit.
void Round::LetTheLineSettle() {
  relay_->CancelStall();
  relay_->WaitQuiet(seconds(settings_.longestStallS + 20));
}

// The modem use toggle's set-up: the port, 1200 bits per second, the colour.
void Round::SetUp(int side) {
  Copy(side).Send({"key m", "type " + std::to_string(kCom), "key Enter", "type 1200", "key Enter",
                   side == kRed ? "key r" : "key g"});
  Screen(side);
}

// Both copies set up and joined: red answers (or its end is plugged into),
// green calls.
void Round::Connect() {
  LetTheLineSettle();
  switch (line_) {
    case LineKind::kModem:
      SetUp(kRed);
      red_->Send({"key c", "type ATS0=1", "key Enter", AwaitLine(kCom, "OK\r\n"), "key Esc"});
      Screen(kRed);
      SetUp(kGreen);
      green_->Send({"key e", "type ATD " + kPhoneNumber, "key Enter", AwaitLine(kCom, "CONNECT")});
      AwaitCarrier(kGreen, true);
      AwaitCarrier(kRed, true);
      break;
    case LineKind::kCable:  // the carrier is the cable plugged in
      AwaitCarrier(kRed, true);
      AwaitCarrier(kGreen, true);
      SetUp(kRed);
      SetUp(kGreen);
      break;
    case LineKind::kFramedCable:  // the carrier is the far end's port open
      SetUp(kRed);
      AwaitCarrier(kGreen, true);
      SetUp(kGreen);
      AwaitCarrier(kRed, true);
      break;
  }
  Screen(kRed);
  Screen(kGreen);
}

// What the line delivered to each copy must be in what the copy received.
void Round::CountBytesLost() {
  for (const int side : {kRed, kGreen}) {
    Copy(side).SendLine("serial " + Port() + " received received.bin");
    Screen(side);
    const std::size_t missing =
        MissingInOrder(relay_->Delivered(Toward(side)), Copy(side).ReadFile("received.bin"));
    if (missing > 0) {
      figures_.bytesLost += static_cast<long>(missing);
      Finding(std::to_string(missing) + " bytes the line delivered to " +
              (side == kRed ? "red" : "green") + " are not in what it received");
    }
  }
}

// --- The check ---

bool Round::Same(bool count) {
  red_->SendLine("screenshot board.png");
  green_->SendLine("screenshot board.png");
  const std::vector<std::string> redRows = Screen(kRed), greenRows = Screen(kGreen);
  std::vector<std::string> differing =
      DifferingSquares(red_->folder() / "board.png", green_->folder() / "board.png");
  std::string problem;
  if (!differing.empty()) {
    problem = "the boards differ at";
    for (const std::string& square : differing) problem += " " + square;
  }
  for (const auto& [name, rows] : {std::pair{"red", &redRows}, std::pair{"green", &greenRows}}) {
    if ((*rows)[0].find(model_.Banner()) == std::string::npos) {
      problem += std::string(problem.empty() ? "" : "; ") + name + "'s banner is not \"" +
                 model_.Banner() + "\"";
    }
  }
  if (problem.empty()) return true;
  if (stallsInAction_ > 0) problem += " (after a stall in the action)";
  if (count) {
    ++figures_.boardsDiffered;
    // Kept beside the copies' other files, for a look when the run is kept.
    const std::string kept = "differed-" + std::to_string(actionNumber_) + ".png";
    std::error_code ignored;
    fs::copy_file(red_->folder() / "board.png", red_->folder() / kept, ignored);
    fs::copy_file(green_->folder() / "board.png", green_->folder() / kept, ignored);
    Finding(problem);
  } else {
    Say("split: " + problem);
  }
  return false;
}

// --- The players ---

// Each pair first plays every action once, in an order of the seed's; then
// as the weights say.
Action Round::Choose() {
  if (!deck_.empty()) {
    const Action action = deck_.back();
    deck_.pop_back();
    return action;
  }
  std::vector<int> weights;
  for (const auto& entry : kActions) weights.push_back(entry.weight);
  std::discrete_distribution<int> pick(weights.begin(), weights.end());
  return kActions[pick(random_)].action;
}

std::string Round::Words(int count) {
  static const char* const kWords[] = {"so",   "your", "horse", "is",  "in",   "danger",
                                       "nice", "move", "wait",  "one", "more", "cannon"};
  std::string text = "chat" + std::to_string(++chatCount_);
  for (int i = 0; i < count; ++i) text += std::string(" ") + kWords[random_() % 12];
  return text;
}

// Before an action: every byte delayed a little, or a stall armed that
// holds one direction after a few more bytes.
void Round::Faults() {
  const bool delay = Chance(settings_.delayChance);
  relay_->SetDelay(milliseconds(delay ? Between(1, settings_.maxDelayMs) : 0));
  if (delay) ++figures_.delays;
  if (Chance(settings_.stallChance)) {
    const Direction direction = Either() == 0 ? Direction::kToTarget : Direction::kToCaller;
    relay_->Stall(direction, static_cast<std::size_t>(Between(0, 12)),
                  seconds(Between(settings_.shortestStallS, settings_.longestStallS)));
  }
}

void Round::Move(int side) {
  const std::vector<MoveRecord> legal = model_.LegalMoves();
  if (legal.empty() || static_cast<int>(model_.moves().size()) >= settings_.longestGame) {
    return NewGame(side);
  }
  const MoveRecord record = legal[random_() % legal.size()];
  Copy(side).Send(MoveKeys(record));
  Screen(side);
  model_.Play(record);
  Deliver(side, MoveMessage(record));
}

void Round::NewGame(int side) {
  Copy(side).Send({"key n", "key y"});
  Screen(side);
  model_.NewGame();
  ++figures_.games;
  Deliver(side, kNewGameMessage);
}

// The other player is told, presses a key and is asked whether to start anew.
void Round::GiveUp(int side) {
  const int other = 1 - side;
  Copy(side).Send({"key g", "key y"});
  Screen(side);
  if (!Deliver(side, kGiveUpMessage)) return;
  const std::vector<std::string> rows = Screen(other);
  if (rows[8].find("I give up.") == std::string::npos) {
    Finding("the other side does not show \"I give up.\"");
  }
  const bool again = Chance(0.85);
  Copy(other).Send({"key Enter", again ? "key y" : "key n"});
  Screen(other);
  if (!again) return;
  model_.NewGame();
  ++figures_.games;
  Deliver(other, kNewGameMessage);
}

void Round::Save(int side) {
  const std::string name = "S" + std::to_string(++savedCount_) + ".G";
  Copy(side).Send({"key s", "type " + name, "key Enter"});
  Screen(side);
  saved_[side][name] = model_.AsSaved();
}

void Round::Load(int side) {
  if (saved_[side].empty()) return Save(side);
  auto chosen = saved_[side].begin();
  std::advance(chosen, static_cast<long>(random_() % saved_[side].size()));
  Copy(side).Send({"key l", "type " + chosen->first, "key Enter"});
  Screen(side);
  model_.Load(chosen->second);
  ++figures_.games;
  Deliver(side, LoadMessage(chosen->second));
}

// A burst of lines typed in chat; the other player may move meanwhile.
void Round::Chat(int side) {
  const int other = 1 - side;
  Copy(side).SendLine("key c");
  Screen(side);
  std::vector<std::string> lines;
  for (int i = Between(1, 4); i > 0; --i) {
    lines.push_back(Words(Between(1, 6)));
    Copy(side).Send({"type " + lines.back(), "key Enter"});
  }
  if (ToMove() == other && Chance(0.5)) Move(other);
  Copy(side).SendLine("key Esc");
  Screen(side);
  for (const std::string& line : lines) {
    if (!Deliver(side, line + "\r\n")) return;
  }
}

void Round::LinkTest(int side) {
  Copy(side).SendLine("key 1");
  Screen(side);
  if (Deliver(side, kLinkTestRequest)) Deliver(1 - side, kTestTextEnd);
}

void Round::HangUp(int side) {
  const int other = 1 - side;
  Copy(side).Send({"key m", "key y"});
  Screen(side);
  Deliver(side, kDisconnectMessage);
  if (!ShowsInMessageArea(Screen(other), "Disconnected")) {
    Finding("the other side does not show \"Disconnected\" after the hang-up");
  }
  if (line_ != LineKind::kCable) {  // the raw cable stays plugged in
    LetTheLineSettle();
    AwaitCarrier(kRed, false);
    AwaitCarrier(kGreen, false);
    // Both have seen the line drop before either opens its port again.
    Screen(kRed);
    Screen(kGreen);
  }
  Connect();
}

void Round::Cut() {
  LetTheLineSettle();
  relay_->Cut();
  ++figures_.cuts;
  AwaitCarrier(kRed, false);
  AwaitCarrier(kGreen, false);
  for (const int side : {kRed, kGreen}) {
    if (!ShowsInMessageArea(Screen(side), "Disconnected")) {
      Finding(std::string(side == kRed ? "red" : "green") +
              " does not show \"Disconnected\" after the cut");
    }
  }
  Connect();
}

// `side` opens the new-game question; the other moves before it is answered.
void Round::QuestionCrossesMove(int side) {
  if (ToMove() == side) return Move(side);
  Copy(side).SendLine("key n");
  Screen(side);
  const std::size_t before = model_.moves().size();
  Move(1 - side);
  if (model_.moves().size() == before) return;  // it started a new game instead
  Copy(side).SendLine("key y");
  Screen(side);
  model_.NewGame();
  ++figures_.games;
  Deliver(side, kNewGameMessage);
}

// `side` opens the load dialog; the other moves before the name is typed.
void Round::LoadCrossesMove(int side) {
  if (ToMove() == side || saved_[side].empty()) return Load(side);
  Copy(side).SendLine("key l");
  Screen(side);
  const std::size_t before = model_.moves().size();
  Move(1 - side);
  if (model_.moves().size() == before) {
    Copy(side).Send({"key Enter"});  // an empty name gives the load up
    Screen(side);
    return;
  }
  const auto& [name, records] = *saved_[side].begin();
  Copy(side).Send({"type " + name, "key Enter"});
  Screen(side);
  model_.Load(records);
  ++figures_.games;
  Deliver(side, LoadMessage(records));
}

void Round::Act(Action action) {
  const int side = Either();
  switch (action) {
    case Action::kMove:
      return Move(ToMove());
    case Action::kTakeBack:
      if (!model_.CanTakeBack()) return Move(ToMove());
      Copy(side).SendLine("key t");
      Screen(side);
      model_.TakeBack();
      Deliver(side, kTakeBackMessage);
      return;
    case Action::kNewGame:
      return NewGame(side);
    case Action::kGiveUp:
      return GiveUp(side);
    case Action::kSave:
      return Save(side);
    case Action::kLoad:
      return Load(side);
    case Action::kChat:
      return Chat(side);
    case Action::kQuestionCrossesMove:
      return QuestionCrossesMove(side);
    case Action::kLoadCrossesMove:
      return LoadCrossesMove(side);
    case Action::kLinkTest:
      return LinkTest(side);
    case Action::kHangUp:
      return HangUp(side);
    case Action::kCut:
      return Cut();
  }
}

// The side to move moves while the other, in the same instant, takes back,
// starts a new game or loads: the two messages cross on the line.
void Round::SameInstant() {
  const int mover = ToMove(), other = 1 - mover;
  const std::vector<MoveRecord> legal = model_.LegalMoves();
  if (legal.empty() || static_cast<int>(model_.moves().size()) >= settings_.longestGame) {
    return NewGame(kRed);
  }
  const MoveRecord record = legal[random_() % legal.size()];
  std::vector<std::string> command;
  std::string sent;
  const int choice = Between(0, 2);
  if (choice == 2 && saved_[other].empty()) Save(other);
  if (choice == 0 && model_.CanTakeBack()) {
    current_ = "a move crosses a take-back";
    command = {"key t"};
    sent = kTakeBackMessage;
  } else if (choice == 1 || saved_[other].empty()) {
    current_ = "a move crosses a new game";
    command = {"key n", "key y"};
    sent = kNewGameMessage;
  } else {
    current_ = "a move crosses a load";
    const auto& [name, records] = *saved_[other].begin();
    command = {"key l", "type " + name, "key Enter"};
    sent = LoadMessage(records);
  }
  ++figures_.sameInstantTries;
  Copy(mover).Send(MoveKeys(record));
  Copy(other).Send(command);
  bool split = false;
  try {
    Screen(mover);
    Screen(other);
    const auto limit = seconds(5);
    for (const auto& [from, bytes] :
         {std::pair{mover, MoveMessage(record)}, std::pair{other, sent}}) {
      if (relay_->WaitDelivered(Toward(1 - from), bytes, limit)) {
        Copy(1 - from).SendLine(AwaitLine(kCom, bytes));
      }
    }
    Screen(kRed);
    Screen(kGreen);
    // What each side shows is one of the two orders; the same on both, or a split.
    red_->SendLine("screenshot board.png");
    green_->SendLine("screenshot board.png");
    Screen(kRed);
    Screen(kGreen);
    split = !DifferingSquares(red_->folder() / "board.png", green_->folder() / "board.png").empty();
  } catch (const PairBroken& broken) {
    split = true;
    Say("split: " + broken.why);
    StopPair();
  }
  if (split) ++figures_.sameInstantSplits;
  if (!red_) return StartPair();
  // Both start again from the same game.
  NewGame(kRed);
  if (!Same(false)) {
    StopPair();
    StartPair();
  }
}

void Round::Play(long games) {
  const long target = figures_.games + games;
  while (figures_.games < target) {
    try {
      if (!red_) StartPair();
      // A pair plays its whole first deck, whatever the count.
      for (int game = 0;
           game < settings_.gamesPerPair && (figures_.games < target || !deck_.empty());) {
        const long gamesBefore = figures_.games;
        ++actionNumber_;
        ++figures_.actions;
        if (settings_.sameInstant) {
          SameInstant();
          if (!red_) break;
        } else {
          const Action action = Choose();
          current_ = ActionName(action);
          Faults();
          const RelayCounts before = relay_->counts();
          Say(current_);
          Act(action);
          const RelayCounts after = relay_->counts();
          const long stalls = after.stalls - before.stalls;
          figures_.stalls += stalls;
          stallsInAction_ = stalls;
          if (Same(true)) {
            figures_.stallsSurvived += stalls;
            figures_.cutsSurvived += after.cuts - before.cuts;
          } else {
            NewGame(kRed);  // the players start again together
            if (!Same(false)) throw PairBroken{"the boards stay apart after a new game"};
          }
        }
        game += static_cast<int>(figures_.games - gamesBefore);
      }
      if (red_) {
        LetTheLineSettle();
        CountBytesLost();
        StopPair();
      }
    } catch (const PairBroken& broken) {
      ++figures_.copiesStopped;
      Finding(broken.why);
      StopPair();
    }
  }
}

}  // namespace

const char* LineName(LineKind line) {
  switch (line) {
    case LineKind::kModem:
      return "modem";
    case LineKind::kCable:
      return "cable";
    case LineKind::kFramedCable:
      return "dosbox";
  }
  return "?";
}

void SoakFigures::Add(const SoakFigures& other) {
  games += other.games;
  actions += other.actions;
  delays += other.delays;
  stalls += other.stalls;
  cuts += other.cuts;
  stallsSurvived += other.stallsSurvived;
  cutsSurvived += other.cutsSurvived;
  boardsDiffered += other.boardsDiffered;
  bytesLost += other.bytesLost;
  messagesMissing += other.messagesMissing;
  copiesStopped += other.copiesStopped;
  sameInstantTries += other.sameInstantTries;
  sameInstantSplits += other.sameInstantSplits;
  findings.insert(findings.end(), other.findings.begin(), other.findings.end());
}

// One figure a line, "name: value", so that runs in parallel add up with awk.
std::string SoakFigures::Report() const {
  std::ostringstream text;
  const std::pair<const char*, long> figures[] = {
      {"games", games},
      {"actions", actions},
      {"delays", delays},
      {"stalls", stalls},
      {"cuts", cuts},
      {"stalls survived", stallsSurvived},
      {"cuts survived", cutsSurvived},
      {"boards that differed", boardsDiffered},
      {"bytes lost", bytesLost},
      {"messages that never crossed", messagesMissing},
      {"copies stopped", copiesStopped},
      {"same-instant crossings", sameInstantTries},
      {"same-instant splits", sameInstantSplits},
  };
  for (const auto& [name, value] : figures) text << name << ": " << value << "\n";
  for (const std::string& finding : findings) text << "finding: " << finding << "\n";
  return text.str();
}

void RunSoak(LineKind line, long games, const SoakSettings& settings, SoakFigures& figures) {
  Round(line, settings, figures).Play(games);
}

}  // namespace soak

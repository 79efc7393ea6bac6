/*
 * Plays the modem's side of a serial line as a state machine that does no I/O and reads no clock:
 * callers pass in bytes, events and the time. Each timed input first runs Advance, so that
 * deadlines already due take effect before the input does. On line, the program's bytes become
 * send actions; in the command states they are gathered into a line, which ExecuteLine splits into
 * commands for RunCommand. Replies and actions pile up until TakeForProgram and TakeActions fetch
 * them, and the outcome of a dial action comes back through CallConnected, CallRefused,
 * NameUnknown or CallClosed.
 */
#include "pc/serial/hayes_core.h"

#include <algorithm>
#include <utility>

namespace pc {
namespace {

constexpr double kGuardUnitMs = 20;
constexpr size_t kMaxCommandLine = 255;
constexpr int kMaxRegisterValue = 255;

// The texts of verbose results, by numeric value.
std::string_view ResultText(ModemResult result) {
  switch (result) {
    case ModemResult::kOk:
      return "OK";
    case ModemResult::kConnect:
      return "CONNECT";
    case ModemResult::kRing:
      return "RING";
    case ModemResult::kNoCarrier:
      return "NO CARRIER";
    case ModemResult::kError:
      return "ERROR";
    case ModemResult::kNoDialtone:
      return "NO DIALTONE";
    case ModemResult::kBusy:
      return "BUSY";
    case ModemResult::kNoAnswer:
      return "NO ANSWER";
  }
  return "ERROR";
}

// What the X setting lets through: X0 and X1 report neither a missing dial
// tone nor a busy line, X2 the dial tone only, X3 the busy line only.
ModemResult ReportedAs(ModemResult result, int extended) {
  if (result == ModemResult::kNoDialtone && (extended < 2 || extended == 3)) {
    return ModemResult::kNoCarrier;
  }
  if (result == ModemResult::kBusy && extended < 3) return ModemResult::kNoCarrier;
  return result;
}

// I0-I4.
constexpr std::array<std::string_view, 5> kIdentification = {"33600", "000", "OK",
                                                             "Palace Rivers modem 1.0", "TCP line"};

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// Reads one command line after "AT": letters ignore case, blanks are skipped.
class HayesCore::CommandReader {
 public:
  explicit CommandReader(std::string_view text) : text_(text) {}

  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }
  char Next() {
    SkipBlanks();
    return pos_ < text_.size() ? Upper(text_[pos_++]) : '\0';
  }
  bool Take(char wanted) {
    SkipBlanks();
    if (pos_ >= text_.size() || Upper(text_[pos_]) != wanted) return false;
    ++pos_;
    return true;
  }
  // A decimal number, or -1 when no digit follows.
  int Number() {
    SkipBlanks();
    int value = -1;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      // The cap keeps a long run of digits from overflowing an int, yet stays far above the limits
      // the callers check, so such a number is still refused. Blanks are skipped only before the
      // first digit: "1 2" reads as 1.
      value = std::min(std::max(value, 0) * 10 + (text_[pos_++] - '0'), 100000);
    }
    return value;
  }
  // The rest of the line, as typed.
  std::string_view Rest() {
    std::string_view rest = text_.substr(pos_);
    pos_ = text_.size();
    return rest;
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  std::string_view text_;
  size_t pos_ = 0;
};

// Profile() reads profileRingsToAnswer_, so that member must be declared ahead of settings_ in the
// class; the order written here does not decide it.
HayesCore::HayesCore(Phonebook phonebook, int ringsToAnswer)
    : phonebook_(std::move(phonebook)),
      profileRingsToAnswer_(std::clamp(ringsToAnswer, 0, kMaxRegisterValue)),
      settings_(Profile()) {}

HayesCore::Settings HayesCore::FactorySettings() {
  Settings settings;
  settings.s = {0, 0, '+', '\r', '\n', '\b', 2, 50, 2, 6, 14, 95, 50};
  return settings;
}

HayesCore::Settings HayesCore::Profile() const {
  Settings settings = FactorySettings();
  settings.s[kRegRingsToAnswer] = profileRingsToAnswer_;
  return settings;
}

// --- Inputs ---

void HayesCore::FromProgram(uint8_t byte, double nowMs) {
  Advance(nowMs);
  // A line feed right after the carriage return belongs to the command line. Without this, the
  // pair ending a dial command would cancel the call just started, and after a return on line the
  // line feed would go to the far end. The flag is dropped at the next byte, whatever it is.
  if (std::exchange(swallowLineFeed_, false) && byte == settings_.s[kRegLineFeed]) return;
  switch (state_) {
    case ModemState::kOnLine:
      DataByte(byte);
      break;
    case ModemState::kDialling:
      // Any byte typed while dialling cancels the call; the byte itself is used up, neither echoed
      // nor read as a command.
      EndCall(true);
      Result(ModemResult::kNoCarrier);
      break;
    default:
      CommandByte(byte);
      break;
  }
}

void HayesCore::SetDtr(bool dtr, double nowMs) {
  Advance(nowMs);
  bool fell = dtr_ && !dtr;
  dtr_ = dtr;
  if (fell) DtrFell();
}

void HayesCore::SetSpeed(int bitsPerSecond) {
  speedBps_ = bitsPerSecond;
}

void HayesCore::Tick(double nowMs) {
  Advance(nowMs);
}

bool HayesCore::CallConnected(double nowMs) {
  Advance(nowMs);
  // The dialling may have ended before the connection came, by a typed byte, DTR or the timeout
  // that Advance just applied. False tells the caller that the call was not taken.
  if (state_ != ModemState::kDialling) return false;
  GoOnLine();
  return true;
}

void HayesCore::CallRefused(double nowMs) {
  Advance(nowMs);
  if (state_ != ModemState::kDialling) return;
  EndCall(false);
  Result(ModemResult::kBusy);
}

void HayesCore::NameUnknown(double nowMs) {
  Advance(nowMs);
  if (state_ != ModemState::kDialling) return;
  EndCall(false);
  Result(ModemResult::kNoDialtone);
}

void HayesCore::CallClosed(double nowMs) {
  Advance(nowMs);
  // Kept from before EndCall, which resets the state that the choice of result depends on.
  ModemState was = state_;
  if (was == ModemState::kCommand) return;
  EndCall(false);
  // A caller who gives up before the answer leaves no result.
  if (was != ModemState::kRinging) Result(ModemResult::kNoCarrier);
}

bool HayesCore::IncomingCall(double nowMs) {
  Advance(nowMs);
  if (!dtr_ || state_ != ModemState::kCommand) return false;
  // The state, count and start time must be set before StartRing, which can answer at once: with
  // one ring to answer, the modem is already on line when this returns true.
  state_ = ModemState::kRinging;
  settings_.s[kRegRingCount] = 0;
  ringStartMs_ = nowMs_;
  StartRing();
  return true;
}

void HayesCore::FromLine(std::string_view bytes) {
  if (state_ == ModemState::kOnLine) {
    forProgram_ += bytes;
  } else if (state_ == ModemState::kOnLineCommand || state_ == ModemState::kRinging) {
    // Held until GoOnLine hands them over, so that they do not mix with command replies. Bytes
    // that come in the command or dialling state are dropped.
    heldFromLine_ += bytes;
  }
}

// --- Outputs ---

std::string HayesCore::TakeForProgram() {
  return std::exchange(forProgram_, {});
}

std::vector<LineAction> HayesCore::TakeActions() {
  return std::exchange(actions_, {});
}

ModemStatusLines HayesCore::lines() const {
  bool connected = state_ == ModemState::kOnLine || state_ == ModemState::kOnLineCommand;
  return {.cts = true, .dsr = true, .ri = riOn_, .dcd = connected || settings_.carrierMode == 0};
}

std::optional<double> HayesCore::NextDeadline() const {
  switch (state_) {
    case ModemState::kDialling:
      return dialStartMs_ + 1000.0 * settings_.s[kRegConnectTimeout];
    case ModemState::kRinging:
      // Each ring has two deadlines measured from its start: the end of the ring signal, then the
      // end of the whole period.
      return ringStartMs_ + (riOn_ ? kRingOnMs : kRingPeriodMs);
    case ModemState::kOnLine:
      if (escapeCount_ == 3) return lastDataByteMs_ + GuardMs();
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// --- Time ---

void HayesCore::Advance(double nowMs) {
  // Time never runs backwards here, even if a caller passes an older value.
  nowMs_ = std::max(nowMs_, nowMs);
  std::optional<double> deadline = NextDeadline();
  // One late call may cover several deadlines. Each pass leaves the state or moves its deadline
  // on, so missed rings are reported one by one and the loop ends.
  while (deadline && *deadline <= nowMs_) {
    switch (state_) {
      case ModemState::kDialling:
        EndCall(true);
        Result(ModemResult::kNoCarrier);
        break;
      case ModemState::kRinging:
        AdvanceRing();
        break;
      default:  // the escape's second guard time has passed
        state_ = ModemState::kOnLineCommand;
        escapeCount_ = 0;
        Result(ModemResult::kOk);
        break;
    }
    deadline = NextDeadline();
  }
}

void HayesCore::AdvanceRing() {
  if (riOn_) {
    riOn_ = false;
    return;
  }
  // Checked only when the pause after a ring is over, so the last ring too gets its full period to
  // be answered.
  if (settings_.s[kRegRingCount] >= kRingsBeforeNoAnswer) {
    EndCall(true);
    Result(ModemResult::kNoAnswer);
    return;
  }
  // Counting from the previous start rather than from nowMs_ keeps the rhythm when calls come
  // late.
  ringStartMs_ += kRingPeriodMs;
  StartRing();
}

void HayesCore::StartRing() {
  riOn_ = true;
  int& rings = settings_.s[kRegRingCount];
  rings = std::min(rings + 1, kMaxRegisterValue);
  Result(ModemResult::kRing);
  int answerAfter = settings_.s[kRegRingsToAnswer];
  // Zero turns automatic answering off. With 2, the first ring counts 1 and goes on, and the
  // second answers. The RING result is queued first, so the program sees it ahead of CONNECT.
  if (answerAfter > 0 && rings >= answerAfter) GoOnLine();
}

double HayesCore::GuardMs() const {
  // A register value of 50 gives 1000 ms.
  return kGuardUnitMs * settings_.s[kRegGuardTime];
}

// --- The program's bytes ---

// On line every byte goes to the far end; the escape is three escape
// characters with a guard time of silence before and after, and less than a
// guard time between them.
void HayesCore::DataByte(uint8_t byte) {
  Act({.kind = LineActionKind::kSend, .target = {}, .bytes = std::string(1, char(byte))});
  double silenceMs = nowMs_ - lastDataByteMs_;
  lastDataByteMs_ = nowMs_;
  int escape = settings_.s[kRegEscapeChar];
  // With a guard time of 1000 ms, an escape character after 1200 ms of silence sets the count to
  // 1, and two more at 100 ms intervals raise it to 3. NextDeadline then waits 1000 ms from the
  // third; any byte before that clears the count. An escape value above 127 turns the escape off.
  if (escape > 127 || byte != escape) {
    escapeCount_ = 0;
  } else if (silenceMs >= GuardMs() && (escapeCount_ == 0 || GuardMs() > 0)) {
    // A guard time of zero makes any silence long enough. The test of escapeCount_ then lets only
    // the first character start the count, so that the next two can raise it instead of restarting
    // it.
    escapeCount_ = 1;
  } else if (escapeCount_ == 1 || escapeCount_ == 2) {
    ++escapeCount_;
  } else {
    escapeCount_ = 0;
  }
}

void HayesCore::CommandByte(uint8_t byte) {
  Echo(byte);
  char c = Upper(static_cast<char>(byte));
  switch (scan_) {
    case Scan::kWantA:
      if (c == 'A') scan_ = Scan::kWantT;
      return;
    case Scan::kWantT:
      if (c == 'T') {
        scan_ = Scan::kLine;
        line_.clear();
        lineTooLong_ = false;
      } else if (c == '/') {
        scan_ = Scan::kWantA;
        // "A/" runs the previous line at once, without waiting for a carriage return.
        ExecuteLine(lastLine_);
      } else if (c != 'A') {
        // A repeated A keeps waiting for the T, so "AAT" still opens a command line.
        scan_ = Scan::kWantA;
      }
      return;
    case Scan::kLine:
      break;
  }
  if (byte == settings_.s[kRegCarriageReturn]) {
    // Reset before the line runs, since it may put the modem on line; the next command state then
    // starts by looking for a new "AT".
    scan_ = Scan::kWantA;
    swallowLineFeed_ = true;
    lastLine_ = line_;
    if (lineTooLong_) {
      Result(ModemResult::kError);
    } else {
      ExecuteLine(lastLine_);
    }
  } else if (byte == settings_.s[kRegBackspace]) {
    if (line_.empty()) {
      // Backspace on an empty line takes back the T, leaving the A in force.
      scan_ = Scan::kWantT;
    } else {
      line_.pop_back();
    }
  } else if (byte >= ' ' && byte < 0x7F) {
    if (line_.size() < kMaxCommandLine) {
      line_ += static_cast<char>(byte);
    } else {
      // The line is refused as a whole rather than run cut short. Backspacing does not clear the
      // flag; only the next "AT" does.
      lineTooLong_ = true;
    }
  }
}

void HayesCore::Echo(uint8_t byte) {
  if (settings_.echo) forProgram_ += static_cast<char>(byte);
}

void HayesCore::ExecuteLine(std::string_view line) {
  CommandReader reader(line);
  // Commands run from left to right and those before an error keep their effect: "E0X9" turns the
  // echo off, then reports ERROR. An empty line gives OK. Outcome::kDone means that the command
  // has given its own result or that one will follow later.
  while (!reader.AtEnd()) {
    switch (RunCommand(reader)) {
      case Outcome::kNext:
        break;
      case Outcome::kError:
        Result(ModemResult::kError);
        return;
      case Outcome::kDone:
        return;
    }
  }
  Result(ModemResult::kOk);
}

HayesCore::Outcome HayesCore::RunCommand(CommandReader& reader) {
  struct Switch {
    std::string_view name;
    int Settings::*field;
    int max;
  };
  static constexpr Switch kSwitches[] = {
      {"E", &Settings::echo, 1},         {"V", &Settings::verbose, 1},
      {"Q", &Settings::quiet, 1},        {"X", &Settings::extended, 4},
      {"&C", &Settings::carrierMode, 1}, {"&D", &Settings::dtrMode, 3},
  };
  // Commands of a real modem that mean nothing on a TCP line.
  static constexpr std::string_view kIgnored[] = {"L", "M", "N", "B", "W", "Y", "&K", "\\N"};
  struct Action {
    std::string_view name;
    Outcome (HayesCore::*run)(CommandReader&);
  };
  static constexpr Action kActions[] = {
      {"D", &HayesCore::Dial},     {"A", &HayesCore::Answer},
      {"H", &HayesCore::HookOn},   {"O", &HayesCore::BackOnLine},
      {"Z", &HayesCore::Reset},    {"&F", &HayesCore::FactoryDefaults},
      {"I", &HayesCore::Identify}, {"S", &HayesCore::Register},
  };

  char first = reader.Next();
  std::string name(1, first);
  // At the end of the line Next gives a zero character, which matches no table entry, so a lone
  // prefix is an error.
  if (first == '&' || first == '\\') name += reader.Next();
  for (const Switch& entry : kSwitches) {
    if (entry.name != name) continue;
    // A missing number counts as 0, so "E" means "E0".
    int value = std::max(reader.Number(), 0);
    if (value > entry.max) return Outcome::kError;
    settings_.*entry.field = value;
    return Outcome::kNext;
  }
  if (std::ranges::find(kIgnored, name) != std::end(kIgnored)) {
    // The number must still be read past, or its digits would be taken for the next command and
    // fail.
    reader.Number();
    return Outcome::kNext;
  }
  for (const Action& entry : kActions) {
    if (entry.name == name) return (this->*entry.run)(reader);
  }
  return Outcome::kError;
}

// --- Commands ---

HayesCore::Outcome HayesCore::Dial(CommandReader& reader) {
  if (state_ == ModemState::kOnLineCommand) return Outcome::kError;
  if (!reader.Take('T')) reader.Take('P');
  // The dial string takes the rest of the line, so no command can follow it.
  std::string dial(reader.Rest());
  std::erase(dial, ' ');
  if (dial.empty()) return Outcome::kError;
  // Dialling out while a call rings in turns that call away first.
  if (state_ == ModemState::kRinging) EndCall(true);
  std::optional<DialTarget> target = ResolveDialString(dial, phonebook_);
  if (!target) {
    Result(ModemResult::kNoDialtone);
    return Outcome::kDone;
  }
  // No result yet: it comes with the call's outcome, or from Advance when the connect timeout
  // passes.
  state_ = ModemState::kDialling;
  dialStartMs_ = nowMs_;
  Act({.kind = LineActionKind::kDial, .target = std::move(*target), .bytes = {}});
  return Outcome::kDone;
}

HayesCore::Outcome HayesCore::Answer(CommandReader& reader) {
  reader.Rest();
  if (state_ == ModemState::kOnLineCommand) return Outcome::kError;
  return GoOnLineFrom(ModemState::kRinging);
}

HayesCore::Outcome HayesCore::HookOn(CommandReader& reader) {
  if (reader.Number() > 0) return Outcome::kError;
  EndCall(true);
  return Outcome::kNext;
}

HayesCore::Outcome HayesCore::BackOnLine(CommandReader& reader) {
  if (reader.Number() > 0) return Outcome::kError;
  reader.Rest();
  return GoOnLineFrom(ModemState::kOnLineCommand);
}

HayesCore::Outcome HayesCore::Reset(CommandReader& reader) {
  if (reader.Number() > 0) return Outcome::kError;
  reader.Rest();
  EndCall(true);
  // Replaced before the result, so that OK already appears in the profile's format. Unlike
  // FactoryDefaults, this restores the configured number of rings to answer.
  settings_ = Profile();
  Result(ModemResult::kOk);
  return Outcome::kDone;
}

HayesCore::Outcome HayesCore::FactoryDefaults(CommandReader& reader) {
  if (reader.Number() > 0) return Outcome::kError;
  // The call is not ended here, so a ringing one must keep its count.
  int rings = settings_.s[kRegRingCount];
  settings_ = FactorySettings();
  settings_.s[kRegRingCount] = rings;
  return Outcome::kNext;
}

HayesCore::Outcome HayesCore::Identify(CommandReader& reader) {
  int which = std::max(reader.Number(), 0);
  if (which >= static_cast<int>(kIdentification.size())) return Outcome::kError;
  InformationText(kIdentification[which]);
  return Outcome::kNext;
}

// Sn=v sets register n, Sn? shows it as three digits.
HayesCore::Outcome HayesCore::Register(CommandReader& reader) {
  int number = reader.Number();
  if (number < 0 || number >= kRegisterCount) return Outcome::kError;
  if (reader.Take('?')) {
    std::string digits = std::to_string(settings_.s[number]);
    // 13 is shown as "013". The min keeps the unsigned subtraction from wrapping round.
    InformationText(std::string(3 - std::min<size_t>(digits.size(), 3), '0') + digits);
    return Outcome::kNext;
  }
  if (!reader.Take('=')) return Outcome::kError;
  int value = std::max(reader.Number(), 0);
  if (value > kMaxRegisterValue) return Outcome::kError;
  settings_.s[number] = value;
  return Outcome::kNext;
}

// --- Changes of state ---

// ATA and ATO: on line when there is a call to take or go back to.
HayesCore::Outcome HayesCore::GoOnLineFrom(ModemState from) {
  if (state_ == from) {
    GoOnLine();
  } else {
    Result(ModemResult::kNoCarrier);
  }
  return Outcome::kDone;
}

void HayesCore::GoOnLine() {
  if (state_ == ModemState::kRinging) {
    Act({.kind = LineActionKind::kAnswer, .target = {}, .bytes = {}});
    settings_.s[kRegRingCount] = 0;
  }
  state_ = ModemState::kOnLine;
  riOn_ = false;
  escapeCount_ = 0;
  // Silence is counted from here, so an escape needs a full guard time after going on line too.
  lastDataByteMs_ = nowMs_;
  ConnectResult();
  // After the connect result, so that the program reads CONNECT before the far end's first bytes.
  forProgram_ += std::exchange(heldFromLine_, {});
}

// Back to the command state; `hangUp` when the line is still up on the far
// side and must be dropped.
void HayesCore::EndCall(bool hangUp) {
  // Without a call there is nothing to drop, so no needless hang-up action is queued.
  if (state_ == ModemState::kCommand) return;
  if (hangUp) Act({.kind = LineActionKind::kHangUp, .target = {}, .bytes = {}});
  state_ = ModemState::kCommand;
  riOn_ = false;
  escapeCount_ = 0;
  settings_.s[kRegRingCount] = 0;
  // Otherwise bytes of this call would turn up in the next one.
  heldFromLine_.clear();
}

void HayesCore::DtrFell() {
  switch (settings_.dtrMode) {
    case 0:
      return;
    case 1:
      // Mode 1 keeps the call and only leaves the data state; a dialling or ringing call goes on
      // untouched.
      if (state_ == ModemState::kOnLine) {
        state_ = ModemState::kOnLineCommand;
        escapeCount_ = 0;
        Result(ModemResult::kOk);
      }
      return;
    default: {
      // Must be read before EndCall resets the state. An unanswered incoming call ends without a
      // result.
      bool hadCall = state_ != ModemState::kCommand && state_ != ModemState::kRinging;
      EndCall(true);
      if (hadCall) Result(ModemResult::kNoCarrier);
      // Done last, so that the result above still follows the settings the program had chosen.
      if (settings_.dtrMode == 3) settings_ = Profile();
      return;
    }
  }
}

// --- Output ---

void HayesCore::Result(ModemResult result) {
  if (settings_.quiet) return;
  // Mapped before the format is chosen, so the numeric code changes along with the text.
  result = ReportedAs(result, settings_.extended);
  const char cr = static_cast<char>(settings_.s[kRegCarriageReturn]);
  if (settings_.verbose) {
    InformationText(ResultText(result));
  } else {
    forProgram_ += std::to_string(static_cast<int>(result));
    forProgram_ += cr;
  }
}

void HayesCore::ConnectResult() {
  if (settings_.quiet) return;
  // The speed is added only to verbose results from X1 up and once a positive speed has been set,
  // as in "CONNECT 2400".
  if (!settings_.verbose || settings_.extended == 0 || speedBps_ <= 0) {
    Result(ModemResult::kConnect);
    return;
  }
  InformationText("CONNECT " + std::to_string(speedBps_));
}

// Verbose: CR LF TEXT CR LF; numeric: TEXT CR LF.
void HayesCore::InformationText(std::string_view text) {
  const char cr = static_cast<char>(settings_.s[kRegCarriageReturn]);
  const char lf = static_cast<char>(settings_.s[kRegLineFeed]);
  if (settings_.verbose) {
    forProgram_ += cr;
    forProgram_ += lf;
  }
  forProgram_ += text;
  forProgram_ += cr;
  forProgram_ += lf;
}

void HayesCore::Act(LineAction action) {
  // Sends in a row are merged into one action. Only the last entry is looked at, so bytes never
  // move ahead of a dial, answer or hang-up queued between them.
  if (action.kind == LineActionKind::kSend && !actions_.empty() &&
      actions_.back().kind == LineActionKind::kSend) {
    actions_.back().bytes += action.bytes;
    return;
  }
  actions_.push_back(std::move(action));
}

}  // namespace pc

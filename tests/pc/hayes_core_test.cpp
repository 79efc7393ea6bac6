/*
 * Checks the modem's command set, call handling and timers by feeding HayesCore scripted inputs
 * with made-up machine times, so no test waits or touches a real line. A test lists timelines;
 * RunTimelines builds a fresh modem for each, types its setup and discards the output, then
 * applies the steps in order. After a step it takes the bytes for the program and the line actions
 * and compares both with what the step expects, along with any status line, state or return value
 * the step names. Times are milliseconds and do not decrease within a timeline. The last test
 * calls the modem directly to check the deadlines it reports.
 */
#include "pc/serial/hayes_core.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pc {
namespace {

// --- Timelines: each step is one input at a machine time and everything it
// must produce. The program's bytes and the line actions are compared whole,
// so a step that expects nothing also checks that nothing came.

enum class Input { kType, kDtr, kTick, kConnected, kRefused, kUnknown, kClosed, kIncoming, kLine };

// The output and the actions are compared at every step, even when left empty. The optional fields
// are compared only when set, so a step names just the lines or state it is about.
struct Step {
  double atMs = 0;
  Input input = Input::kTick;
  std::string text;  // typed by the program, or from the far end
  bool dtr = false;
  std::string out;  // what the program receives
  std::vector<LineAction> actions;
  std::optional<bool> returns;  // of CallConnected and IncomingCall
  std::optional<bool> dcd;
  std::optional<bool> ri;
  std::optional<ModemState> state;

  // The chained setters work on temporaries only and move the step along, so expectations can be
  // written straight after Type(...) or At(...). A named Step would need std::move.
  Step Out(std::string bytes) && {
    out = std::move(bytes);
    return std::move(*this);
  }
  Step Acts(std::vector<LineAction> expected) && {
    actions = std::move(expected);
    return std::move(*this);
  }
  Step Returns(bool value) && {
    returns = value;
    return std::move(*this);
  }
  Step Dcd(bool on) && {
    dcd = on;
    return std::move(*this);
  }
  Step Ri(bool on) && {
    ri = on;
    return std::move(*this);
  }
  Step In(ModemState expected) && {
    state = expected;
    return std::move(*this);
  }
};

// A step made here and given no expectations demands silence: no bytes and no actions.
Step MakeStep(double atMs, Input input, std::string text = {}) {
  Step step;
  step.atMs = atMs;
  step.input = input;
  step.text = std::move(text);
  return step;
}
// The whole text arrives at one instant. "+++" in a single step thus has no gaps, while escape
// characters with pauses between them need several steps.
Step Type(double atMs, std::string text) {
  return MakeStep(atMs, Input::kType, std::move(text));
}
// Bytes from the far end reach the modem without a time; atMs serves only to place the step in the
// timeline and in failure messages.
Step FromLine(double atMs, std::string text) {
  return MakeStep(atMs, Input::kLine, std::move(text));
}
Step Dtr(double atMs, bool on) {
  Step step = MakeStep(atMs, Input::kDtr);
  step.dtr = on;
  return step;
}
Step At(double atMs, Input input) {
  return MakeStep(atMs, input);
}
Step Tick(double atMs) {
  return At(atMs, Input::kTick);
}

// Parts that a kind does not use stay empty. Actions are compared whole, so an unexpected target
// or byte in a hang-up fails the step.
LineAction Action(LineActionKind kind, DialTarget target = {}, std::string bytes = {}) {
  return {.kind = kind, .target = std::move(target), .bytes = std::move(bytes)};
}
LineAction Dial(std::string host, uint16_t port) {
  return Action(LineActionKind::kDial, {std::move(host), port});
}
LineAction Send(std::string bytes) {
  return Action(LineActionKind::kSend, {}, std::move(bytes));
}
const LineAction kAnswer = Action(LineActionKind::kAnswer);
const LineAction kHangUp = Action(LineActionKind::kHangUp);

// The framing of results and information text under the default V1, S3 and S4: "OK" becomes CR LF
// OK CR LF. Two replies in a row keep both frames, so expected strings are simply joined.
std::string Verbose(const std::string& text) {
  return "\r\n" + text + "\r\n";
}
const std::string kOk = Verbose("OK");
const std::string kError = Verbose("ERROR");
const std::string kRing = Verbose("RING");
const std::string kNoCarrier = Verbose("NO CARRIER");
// The speed must match the SetSpeed call in RunTimelines.
const std::string kConnect = Verbose("CONNECT 9600");

// Filled by position, so a timeline that sets ringsToAnswer must also spell out the setup and the
// phonebook. The default setup turns echo off, which keeps typed commands out of the expected
// output.
struct Timeline {
  std::string name;
  std::vector<Step> steps;
  // Typed at time 0 with DTR already high; its output is not checked.
  std::string setup = "ATE0\r";
  // The timeline that dials "(555) 12-12" must find this entry, so blanks and punctuation do not
  // count in a match.
  std::string phonebook = "555-1212 bbs.example:2000\n";
  int ringsToAnswer = 0;  // the stored profile's S0 (modem:answer=N)
};

// Turns a step into the matching call on the modem. Only CallConnected and IncomingCall yield a
// value; a step that sets returns for another input fails, because there is nothing to compare it
// with.
void Apply(HayesCore& modem, const Step& step) {
  std::optional<bool> returned;
  switch (step.input) {
    case Input::kType:
      for (char c : step.text) modem.FromProgram(static_cast<uint8_t>(c), step.atMs);
      break;
    case Input::kDtr:
      modem.SetDtr(step.dtr, step.atMs);
      break;
    case Input::kTick:
      modem.Tick(step.atMs);
      break;
    case Input::kConnected:
      returned = modem.CallConnected(step.atMs);
      break;
    case Input::kRefused:
      modem.CallRefused(step.atMs);
      break;
    case Input::kUnknown:
      modem.NameUnknown(step.atMs);
      break;
    case Input::kClosed:
      modem.CallClosed(step.atMs);
      break;
    case Input::kIncoming:
      returned = modem.IncomingCall(step.atMs);
      break;
    case Input::kLine:
      modem.FromLine(step.text);
      break;
  }
  // A refused call goes unnoticed here unless the step uses Returns, though its missing output or
  // actions would normally show it.
  if (step.returns) {
    EXPECT_EQ(returned, step.returns);
  }
}

void RunTimelines(const std::vector<Timeline>& timelines) {
  for (const Timeline& timeline : timelines) {
    SCOPED_TRACE(timeline.name);
    HayesCore modem(Phonebook::Parse(timeline.phonebook), timeline.ringsToAnswer);
    modem.SetSpeed(9600);
    // DTR must be up before the timeline starts: a modem with DTR low refuses incoming calls.
    modem.SetDtr(true, 0);
    for (char c : timeline.setup) modem.FromProgram(static_cast<uint8_t>(c), 0);
    // Drops the echo of the setup line and its result, which would otherwise be counted as output
    // of the first step.
    modem.TakeForProgram();
    // A setup may set registers but not dial or hang up. A failure here returns from the function,
    // so the timelines after this one are not run.
    ASSERT_TRUE(modem.TakeActions().empty());
    for (size_t i = 0; i < timeline.steps.size(); ++i) {
      const Step& step = timeline.steps[i];
      SCOPED_TRACE("step " + std::to_string(i) + " at " + std::to_string(step.atMs) + " ms");
      Apply(modem, step);
      // Taking the bytes must also empty the buffer; the next step is compared with its own output
      // alone.
      EXPECT_EQ(modem.TakeForProgram(), step.out);
      EXPECT_EQ(modem.TakeActions(), step.actions);
      const ModemStatusLines lines = modem.lines();
      // An expectation that is not set falls back to the actual value, so the comparison holds by
      // itself. The state check below works the same way.
      EXPECT_EQ(lines.dcd, step.dcd.value_or(lines.dcd));
      EXPECT_EQ(lines.ri, step.ri.value_or(lines.ri));
      EXPECT_EQ(modem.state(), step.state.value_or(modem.state()));
      // CTS and DSR must stay on throughout, whatever the call state and even while DTR is low.
      EXPECT_TRUE(lines.cts && lines.dsr);
    }
  }
}

// A T or P after D picks the dialling mode and is not part of the name. Port 23 is used when none
// is given, and the brackets of an IPv6 address are stripped: [::1]:2323 becomes host ::1, port
// 2323. A number missing from the phonebook, or port 0, fails at once without a dial action.
TEST(HayesCore, Dials) {
  // S7 counts seconds from the dial: with the default of 50 the modem still dials at 49999 ms and
  // gives up at 50000, and S7=5 makes that 5000. A typed byte also aborts a dial, except the line
  // feed that follows the CR. A connection that comes through after giving up gets false from
  // CallConnected and produces nothing.
  RunTimelines({
      {"by host, then data both ways, then the far end closes",
       {Type(0, "ATDT bbs.example:2424\r").Acts({Dial("bbs.example", 2424)}).Dcd(false),
        At(500, Input::kConnected).Returns(true).Out(kConnect).Dcd(true),
        Type(600, "hi").Acts({Send("hi")}), FromLine(700, "yo").Out("yo"),
        At(900, Input::kClosed).Out(kNoCarrier).Dcd(false).In(ModemState::kCommand),
        Type(1000, "AT\r").Out(kOk)}},
      {"by phonebook number with blanks and punctuation",
       {Type(0, "ATD (555) 12-12\r").Acts({Dial("bbs.example", 2000)})}},
      {"pulse dialling a host with the default port",
       {Type(0, "atdpbbs.example\r").Acts({Dial("bbs.example", 23)})}},
      {"an IPv6 address", {Type(0, "ATD[::1]:2323\r").Acts({Dial("::1", 2323)})}},
      {"a refused port is BUSY",
       {Type(0, "ATDhost\r").Acts({Dial("host", 23)}),
        At(10, Input::kRefused).Out(Verbose("BUSY")).Dcd(false).In(ModemState::kCommand)}},
      {"a name that does not resolve is NO DIALTONE",
       {Type(0, "ATDnowhere.invalid\r").Acts({Dial("nowhere.invalid", 23)}),
        At(10, Input::kUnknown).Out(Verbose("NO DIALTONE"))}},
      {"a number the book does not hold is NO DIALTONE at once",
       {Type(0, "ATD555-0000\r").Out(Verbose("NO DIALTONE")).In(ModemState::kCommand)}},
      {"a bad port, or nothing to dial",
       {Type(0, "ATDhost:0\r").Out(Verbose("NO DIALTONE")), Type(1, "ATD\r").Out(kError)}},
      {"the connect time-out S7",
       {Type(0, "ATDhost\r").Acts({Dial("host", 23)}), Tick(49999).In(ModemState::kDialling),
        Tick(50000).Out(kNoCarrier).Acts({kHangUp}).In(ModemState::kCommand),
        At(50001, Input::kConnected).Returns(false)}},
      {"a shorter S7",
       {Type(0, "ATS7=5DThost\r").Acts({Dial("host", 23)}),
        Tick(5000).Out(kNoCarrier).Acts({kHangUp})}},
      {"the line feed after the dial's CR does not abort; the next byte does",
       {Type(0, "ATDhost\r\n").Acts({Dial("host", 23)}),
        Type(100, "x").Out(kNoCarrier).Acts({kHangUp}).In(ModemState::kCommand),
        At(200, Input::kConnected).Returns(false)}},
      {"DCD follows nothing with &C0",
       {Type(0, "AT&C0\r").Out(kOk).Dcd(true), Type(1, "AT&C1\r").Out(kOk).Dcd(false)}},
  });
}

// Rings come 3 s apart, counted from the call and not from the clock: a call at 10 ms with S0=2 is
// answered at 3010. The answer comes in the same step as the ring that reaches S0, so RING and
// CONNECT appear together. DTR must be high and no other call under way for a call to be accepted.
TEST(HayesCore, AnswersCalls) {
  // A late Tick makes up for missed rings. After the ring at 0, the tick at 27000 delivers the
  // nine due at 3000, 6000 and so on up to 27000, which makes ten; 3 s later the modem gives up.
  // In the last timeline ATZ restores the stored S0 of 2 and also turns echo on, so the following
  // line is echoed, whereas &F sets S0 to 0.
  RunTimelines({
      {"S0=0: rings every 3 s with RI for 1 s, ATA answers",
       {At(0, Input::kIncoming).Returns(true).Out(kRing).Ri(true).In(ModemState::kRinging),
        Tick(999).Ri(true), Tick(1000).Ri(false), Tick(2999).Ri(false),
        Tick(3000).Out(kRing).Ri(true),
        Type(3500, "ATA\r").Out(kConnect).Acts({kAnswer}).Ri(false).Dcd(true),
        Type(3600, "ok").Acts({Send("ok")})}},
      {"S0=2: answered on the second ring",
       {Type(0, "ATS0=2\r").Out(kOk), At(10, Input::kIncoming).Returns(true).Out(kRing),
        Tick(3009).Dcd(false), Tick(3010).Out(kRing + kConnect).Acts({kAnswer}).Dcd(true)}},
      {"the caller's early bytes wait for the answer",
       {At(0, Input::kIncoming).Returns(true).Out(kRing), FromLine(1, "hello"),
        Type(2, "ATA\r").Out(kConnect + "hello").Acts({kAnswer})}},
      {"NO ANSWER after ten rings",
       {At(0, Input::kIncoming).Returns(true).Out(kRing),
        Tick(27000).Out(kRing + kRing + kRing + kRing + kRing + kRing + kRing + kRing + kRing),
        Tick(29999),
        Tick(30000).Out(Verbose("NO ANSWER")).Acts({kHangUp}).In(ModemState::kCommand)}},
      {"the caller gives up before the answer",
       {At(0, Input::kIncoming).Returns(true).Out(kRing),
        At(500, Input::kClosed).Ri(false).In(ModemState::kCommand), Tick(3000)}},
      {"ATH drops a ringing caller",
       {At(0, Input::kIncoming).Returns(true).Out(kRing),
        Type(10, "ATH\r").Out(kOk).Acts({kHangUp}).In(ModemState::kCommand)}},
      {"ATA with nobody calling", {Type(0, "ATA\r").Out(kNoCarrier)}},
      {"S0=1 answers on the first ring",
       {Type(0, "ATS0=1\r").Out(kOk),
        At(1, Input::kIncoming).Returns(true).Out(kRing + kConnect).Acts({kAnswer}).Ri(false)}},
      {"dialling while a caller rings drops the caller first",
       {At(0, Input::kIncoming).Returns(true).Out(kRing),
        Type(10, "ATDhost\r").Acts({kHangUp, Dial("host", 23)}).Ri(false)}},
      {"a second caller while ringing, dialling or on line is refused",
       {At(0, Input::kIncoming).Returns(true).Out(kRing), At(1, Input::kIncoming).Returns(false),
        Type(2, "ATA\r").Out(kConnect).Acts({kAnswer}),
        At(3, Input::kIncoming).Returns(false).In(ModemState::kOnLine),
        At(4, Input::kClosed).Out(kNoCarrier), Type(5, "ATDhost\r").Acts({Dial("host", 23)}),
        At(6, Input::kIncoming).Returns(false).In(ModemState::kDialling)}},
      {"a call while DTR is low is refused",
       {Dtr(0, false), At(1, Input::kIncoming).Returns(false).In(ModemState::kCommand),
        Dtr(2, true), At(3, Input::kIncoming).Returns(true).Out(kRing)}},
      {"answer=1: the first ring is answered with nothing typed",
       {At(1, Input::kIncoming).Returns(true).Out(kRing + kConnect).Acts({kAnswer})},
       "ATE0\r",
       "",
       1},
      {"answer=2: ATZ brings the stored S0 back, &F the factory's 0",
       {Type(0, "ATS0=0\r").Out(kOk), Type(1, "ATZ\r").Out(kOk),
        Type(2, "ATE0S0?\r").Out("ATE0S0?\r" + Verbose("002") + kOk),
        Type(3, "AT&FE0S0?\r").Out(Verbose("000") + kOk), Type(4, "ATZE0\r").Out(kOk),
        At(10, Input::kIncoming).Returns(true).Out(kRing),
        Tick(3010).Out(kRing + kConnect).Acts({kAnswer})},
       "ATE0\r",
       "",
       2},
  });
}

// On line from time 0 with the default guard time of 1 s.
std::vector<Step> OnLineThen(std::vector<Step> steps) {
  // The dial comes after the timeline's own setup, so options such as &D1 are already in force
  // when the call connects. Silence counts from the connection at 0, which makes 1000 the earliest
  // time for an escape.
  std::vector<Step> all = {Type(0, "ATDhost\r").Acts({Dial("host", 23)}),
                           At(0, Input::kConnected).Returns(true).Out(kConnect)};
  for (Step& step : steps) all.push_back(std::move(step));
  return all;
}

// The escape characters go to the far end as data when typed; only the silence after the last one
// turns them into an escape. In the first timeline the last "+" comes at 1200, so the modem stays
// on line at 2199 and says OK at 2200. Bytes that arrive in the command state are held and follow
// the CONNECT of ATO.
TEST(HayesCore, EscapesWithBothGuardTimes) {
  // S12 counts fiftieths of a second: the default 50 is 1 s and 10 is 200 ms, so "---" typed at
  // 200 gives OK at 400. In the paused timeline "++" at 1000 and "+" at 2000 are a full guard time
  // apart, so the later one counts as the first of a new three. "++" at 2100 completes it, and OK
  // follows at 3100.
  RunTimelines({
      {"+++ between two silences, ATO, escape again, ATH",
       OnLineThen({Type(1000, "+").Acts({Send("+")}), Type(1100, "+").Acts({Send("+")}),
                   Type(1200, "+").Acts({Send("+")}), Tick(2199).In(ModemState::kOnLine),
                   Tick(2200).Out(kOk).In(ModemState::kOnLineCommand).Dcd(true),
                   FromLine(2300, "held"), Type(2400, "ATO\r").Out(kConnect + "held"),
                   Type(2500, "x").Acts({Send("x")}).In(ModemState::kOnLine),
                   Type(3500, "+++").Acts({Send("+++")}), Tick(4500).Out(kOk),
                   Type(4600, "ATH\r").Out(kOk).Acts({kHangUp}).Dcd(false),
                   At(4700, Input::kIncoming).Returns(true).Out(kRing)})},
      {"too little silence before",
       OnLineThen({Type(500, "x+++").Acts({Send("x+++")}), Tick(5000).In(ModemState::kOnLine)})},
      {"a byte within the guard time after",
       OnLineThen({Type(1000, "+++").Acts({Send("+++")}), Type(1999, "y").Acts({Send("y")}),
                   Tick(5000).In(ModemState::kOnLine)})},
      {"a fourth escape character",
       OnLineThen({Type(1000, "++++").Acts({Send("++++")}), Tick(5000).In(ModemState::kOnLine)})},
      {"a guard time's pause between the characters starts a new escape",
       OnLineThen({Type(1000, "++").Acts({Send("++")}), Type(2000, "+").Acts({Send("+")}),
                   Tick(2099).In(ModemState::kOnLine), Type(2100, "++").Acts({Send("++")}),
                   Tick(3099).In(ModemState::kOnLine),
                   Tick(3100).Out(kOk).In(ModemState::kOnLineCommand)})},
      {"commands typed on line are data",
       OnLineThen({Type(0, "ATS2=45S12=10\r").Acts({Send("ATS2=45S12=10\r")}),
                   Tick(5000).In(ModemState::kOnLine)})},
      {"S2 above 127 disables the escape",
       {Type(0, "ATS2=200\r").Out(kOk), Type(0, "ATDhost\r").Acts({Dial("host", 23)}),
        At(0, Input::kConnected).Returns(true).Out(kConnect), Type(1000, "+++").Acts({Send("+++")}),
        Tick(9000).In(ModemState::kOnLine)}},
      {"a shorter guard time set before the call",
       {Type(0, "ATS2=45S12=10\r").Out(kOk), Type(0, "ATDhost\r").Acts({Dial("host", 23)}),
        At(0, Input::kConnected).Returns(true).Out(kConnect), Type(200, "---").Acts({Send("---")}),
        Tick(399), Tick(400).Out(kOk)}},
      {"ATO without a call", {Type(0, "ATO\r").Out(kNoCarrier)}},
      {"commands after the escape, then the far end closes",
       OnLineThen({Type(1000, "+++").Acts({Send("+++")}), Tick(2000).Out(kOk),
                   Type(2100, "ATDhost\r").Out(kError),
                   Type(2200, "ATS0?\r").Out(Verbose("000") + kOk),
                   At(2300, Input::kClosed).Out(kNoCarrier).Dcd(false)})},
  });
}

// The &D settings come in through the setup, typed before the call. With &D1 the call survives the
// fall of DTR and ATO resumes it; with &D2 or &D3 it is dropped, and &D3 also resets the modem,
// seen here by the echo coming back.
TEST(HayesCore, ActsOnDtrPerAmpersandD) {
  // In the last timeline the fall of DTR ends a dial with NO CARRIER, but drops a ringing caller
  // without a word to the program.
  RunTimelines({
      {"&D0 ignores it",
       OnLineThen(
           {Type(10, "x").Acts({Send("x")}), Dtr(20, false).Dcd(true).In(ModemState::kOnLine)}),
       "ATE0&D0\r"},
      {"&D1 goes to the command state",
       OnLineThen({Dtr(20, false).Out(kOk).Dcd(true).In(ModemState::kOnLineCommand), Dtr(30, true),
                   Type(40, "ATO\r").Out(kConnect)}),
       "ATE0&D1\r"},
      {"&D2 hangs up", OnLineThen({Dtr(20, false).Out(kNoCarrier).Acts({kHangUp}).Dcd(false)}),
       "ATE0&D2\r"},
      {"&D2 is the default", OnLineThen({Dtr(20, false).Out(kNoCarrier).Acts({kHangUp})})},
      {"&D3 hangs up and resets (echo on again)",
       OnLineThen({Dtr(20, false).Out(kNoCarrier).Acts({kHangUp}), Dtr(30, true),
                   Type(40, "AT\r").Out("AT\r" + kOk)}),
       "ATE0&D3\r"},
      {"a fall while dialling or ringing drops that call",
       {Type(0, "ATDhost\r").Acts({Dial("host", 23)}),
        Dtr(10, false).Out(kNoCarrier).Acts({kHangUp}), Dtr(20, true),
        At(30, Input::kIncoming).Returns(true).Out(kRing),
        Dtr(40, false).Acts({kHangUp}).Ri(false).In(ModemState::kCommand)}},
  });
}

// With V0 a result is a digit and a CR: 0 for OK, 1 for CONNECT, 2 for RING, 4 for ERROR, 7 for
// BUSY. Information text loses its leading CR LF but keeps the trailing one, so ATV0S12? gives 050
// CR LF and then 0 CR. Q1 silences results only; information and the call itself go on as usual.
TEST(HayesCore, ResultForms) {
  // X selects which failures are told apart; those a level does not report become NO CARRIER. S3
  // and S4 act at once: after S3=10S4=13 the OK of that same line is already framed the other way
  // round, and the next command line must end with character 10 instead of a CR.
  RunTimelines({
      {"V0 gives digits",
       {Type(0, "ATV0\r").Out("0\r"), Type(1, "ATJ\r").Out("4\r"),
        Type(2, "ATDhost\r").Acts({Dial("host", 23)}),
        At(3, Input::kConnected).Returns(true).Out("1\r")}},
      {"V0 RING, BUSY and back to V1",
       {Type(0, "ATV0\r").Out("0\r"), At(1, Input::kIncoming).Returns(true).Out("2\r"),
        Type(2, "ATH\r").Out("0\r").Acts({kHangUp}), Type(3, "ATDhost\r").Acts({Dial("host", 23)}),
        At(4, Input::kRefused).Out("7\r"), Type(5, "ATV1\r").Out(kOk)}},
      {"V0 information text", {Type(0, "ATV0S12?\r").Out("050\r\n0\r")}},
      {"Q1 is quiet",
       {Type(0, "ATQ1\r"), Type(1, "ATJ\r"), Type(2, "ATDhost\r").Acts({Dial("host", 23)}),
        At(3, Input::kConnected).Returns(true).Dcd(true)}},
      {"Q1 still shows information", {Type(0, "ATQ1S3?\r").Out(Verbose("013"))}},
      {"X0: plain CONNECT, NO CARRIER for busy and no dial tone",
       {Type(0, "ATX0DThost\r").Acts({Dial("host", 23)}), At(1, Input::kRefused).Out(kNoCarrier),
        Type(2, "ATD5550000\r").Out(kNoCarrier), Type(3, "ATDhost\r").Acts({Dial("host", 23)}),
        At(4, Input::kConnected).Returns(true).Out(Verbose("CONNECT"))}},
      {"X1: CONNECT with the speed",
       {Type(0, "ATX1DThost\r").Acts({Dial("host", 23)}),
        At(1, Input::kConnected).Returns(true).Out(kConnect)}},
      {"X2: NO DIALTONE, no BUSY",
       {Type(0, "ATX2D5550000\r").Out(Verbose("NO DIALTONE")),
        Type(1, "ATDhost\r").Acts({Dial("host", 23)}), At(2, Input::kRefused).Out(kNoCarrier)}},
      {"X3: BUSY, no NO DIALTONE",
       {Type(0, "ATX3D5550000\r").Out(kNoCarrier), Type(1, "ATDhost\r").Acts({Dial("host", 23)}),
        At(2, Input::kRefused).Out(Verbose("BUSY"))}},
      {"another CR and LF (S3, S4)",
       {Type(0, "ATS3=10S4=13\r").Out("\n\rOK\n\r"), Type(1, "AT\n").Out("\n\rOK\n\r")}},
  });
}

// Echo follows the setting in force while the bytes arrive: the line ATE0 is still echoed, the
// line ATE1 is not. "A" followed by "T" opens a command line wherever it appears, so AAT works,
// but an X between them breaks the pair. An error gives one ERROR for the line, even after valid
// commands such as the E0 in ATE0J.
TEST(HayesCore, ReadsCommandLines) {
  // Commands run from left to right, so in S0=4&FS0? the reset undoes the 4 and the query shows
  // 000. Backspace removes the character before it: ATJ, backspace, CR is a plain AT. A/ acts on
  // the slash without waiting for a CR. After an overlong line the next one is read normally.
  RunTimelines({
      {"echo by default",
       {Type(0, "AT\r\n").Out("AT\r" + kOk), Type(1, "ATE0\r").Out("ATE0\r" + kOk),
        Type(2, "AT\r").Out(kOk), Type(3, "ATE1\r").Out(kOk), Type(4, "at\r").Out("at\r" + kOk)},
       ""},
      {"bytes before AT are ignored",
       {Type(0, "hello\r"), Type(1, "xyzAT\r").Out(kOk), Type(2, "AAT\r").Out(kOk),
        Type(3, "AXT\r"), Type(4, "T\r")}},
      {"unknown commands and values are ERROR",
       {Type(0, "ATJ\r").Out(kError), Type(1, "AT&Z\r").Out(kError), Type(2, "ATE2\r").Out(kError),
        Type(3, "ATX5\r").Out(kError), Type(4, "AT&D4\r").Out(kError),
        Type(5, "ATH1\r").Out(kError), Type(6, "ATI5\r").Out(kError),
        Type(7, "ATS13=1\r").Out(kError), Type(8, "ATS7=256\r").Out(kError),
        Type(9, "ATS7\r").Out(kError), Type(10, "AT\\Q\r").Out(kError),
        Type(11, "ATE0J\r").Out(kError)}},
      {"accepted and ignored", {Type(0, "ATL2M1N1B0W0Y0&K3\\N0\r").Out(kOk)}},
      {"several commands on one line, with blanks",
       {Type(0, "AT V0 X0 S0=3 S0?\r").Out("003\r\n0\r"),
        Type(1, "ATV1S0?\r").Out(Verbose("003") + kOk)}},
      {"Sn? and Sn=v",
       {Type(0, "ATS7?\r").Out(Verbose("050") + kOk),
        Type(1, "ATS7=30S7?\r").Out(Verbose("030") + kOk),
        Type(2, "ATS2?S12?\r").Out(Verbose("043") + Verbose("050") + kOk),
        Type(3, "ATS13?\r").Out(kError)}},
      {"backspace edits the line",
       {Type(0, "ATJ\b\r").Out(kOk), Type(1, "ATX\bS0?\r").Out(Verbose("000") + kOk)}},
      {"A/ repeats the last line",
       {Type(0, "ATI3\r").Out(Verbose("Palace Rivers modem 1.0") + kOk),
        Type(1, "A/").Out(Verbose("Palace Rivers modem 1.0") + kOk)}},
      {"A/ repeats a dial",
       {Type(0, "ATDhost\r").Acts({Dial("host", 23)}), At(1, Input::kRefused).Out(Verbose("BUSY")),
        Type(2, "A/").Acts({Dial("host", 23)})}},
      {"identification",
       {Type(0, "ATI\r").Out(Verbose("33600") + kOk), Type(1, "ATI2\r").Out(Verbose("OK") + kOk)}},
      {"ATZ and AT&F restore the defaults",
       {Type(0, "ATV0S0=5\r").Out("0\r"), Type(1, "ATZ\r").Out(kOk),
        Type(2, "AT\r").Out("AT\r" + kOk),
        Type(3, "ATE0S0=4&FS0?\r").Out("ATE0S0=4&FS0?\r" + Verbose("000") + kOk)}},
      {"ATZ hangs up", OnLineThen({Type(1000, "+++").Acts({Send("+++")}), Tick(2000).Out(kOk),
                                   Type(2100, "ATZ\r").Out(kOk).Acts({kHangUp}).Dcd(false)})},
      {"an overlong line is ERROR",
       {Type(0, "AT" + std::string(300, 'E') + "\r").Out(kError), Type(1, "AT\r").Out(kOk)}},
  });
}

// Follows one modem through a dial, an escape and a ringing call, checking that an expired or
// cancelled timer gives way to the next one or to nothing. The steps share one modem, so their
// order and times matter.
TEST(HayesCore, NextDeadlineNamesTheTimeOfEachTimer) {
  HayesCore modem;
  modem.SetDtr(true, 0);
  // An idle modem has no timer running, which is reported as an empty optional and not as a time
  // of 0.
  EXPECT_EQ(modem.NextDeadline(), std::nullopt);
  for (char c : std::string("ATDhost\r")) modem.FromProgram(static_cast<uint8_t>(c), 100);
  // The dial at 100 plus the default S7 of 50 s; connecting cancels it.
  EXPECT_EQ(modem.NextDeadline(), 100 + 50000);
  modem.CallConnected(200);
  EXPECT_EQ(modem.NextDeadline(), std::nullopt);
  // The line has been silent for 1100 ms since the connection at 200, enough for an escape to
  // begin. The deadline is the end of the guard time after it, 1300 + 1000.
  for (char c : std::string("+++")) modem.FromProgram(static_cast<uint8_t>(c), 1300);
  EXPECT_EQ(modem.NextDeadline(), 2300);
  modem.Tick(2300);
  // Closing the call from the command state must leave no timer behind, or the ringing times below
  // would be masked by an older one.
  modem.CallClosed(2400);
  EXPECT_EQ(modem.NextDeadline(), std::nullopt);
  modem.IncomingCall(3000);
  EXPECT_EQ(modem.NextDeadline(), 4000);  // RI off
  // The RI timer has now run out, and the next ring is due 3 s after the call, at 3000 + 3000, not
  // 3 s after this tick.
  modem.Tick(4000);
  EXPECT_EQ(modem.NextDeadline(), 6000);  // the next ring
}

}  // namespace
}  // namespace pc

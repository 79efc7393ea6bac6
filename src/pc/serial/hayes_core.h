#pragma once
// A Hayes-compatible modem as a pure state machine: the bytes the program
// writes, the time (machine milliseconds) and events of the line come in;
// bytes for the program, actions on the line and the modem-status lines come
// out. No socket, clock or thread inside: the owner (VirtualModem) feeds it,
// drains its outputs after every call, and calls Tick at NextDeadline().
//
// Line events always refer to the modem's current call; an owner that has
// already hung up a call drops that call's late events instead of passing
// them on. Time never goes back: an earlier time than one already seen counts
// as that one. Every input first acts on the deadlines it has passed, so a
// late Tick changes nothing but the moment things happen.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/serial/phonebook.h"
#include "pc/serial/serial_device.h"

namespace pc {

enum class ModemState {
  kCommand,        // no call; takes AT commands
  kDialling,       // a Dial action is out, waiting for the line's answer
  kRinging,        // a caller waits to be answered
  kOnLine,         // connected: bytes pass both ways
  kOnLineCommand,  // connected, taking commands after the escape
};

enum class LineActionKind {
  kDial,    // call `target`; answer with CallConnected, CallRefused or NameUnknown
  kAnswer,  // take the ringing caller's call: its bytes may now flow
  kHangUp,  // end the current call (dialling, ringing or connected)
  kSend,    // send `bytes` to the far end
};

struct LineAction {
  LineActionKind kind = LineActionKind::kSend;
  DialTarget target;  // kDial only
  std::string bytes;  // kSend only
  bool operator==(const LineAction&) const = default;
};

// Result codes, as their numeric (V0) values.
enum class ModemResult {
  kOk = 0,
  kConnect = 1,
  kRing = 2,
  kNoCarrier = 3,
  kError = 4,
  kNoDialtone = 6,
  kBusy = 7,
  kNoAnswer = 8,
};

// S-register numbers the modem gives a meaning to.
inline constexpr int kRegRingsToAnswer = 0;  // S0: 0 = answer only with ATA
inline constexpr int kRegRingCount = 1;      // S1
inline constexpr int kRegEscapeChar = 2;     // S2: above 127 disables the escape
inline constexpr int kRegCarriageReturn = 3;
inline constexpr int kRegLineFeed = 4;
inline constexpr int kRegBackspace = 5;
inline constexpr int kRegConnectTimeout = 7;  // S7, seconds
inline constexpr int kRegGuardTime = 12;      // S12, 20 ms units
inline constexpr int kRegisterCount = 13;     // S0-S12 exist

inline constexpr double kRingPeriodMs = 3000;
inline constexpr double kRingOnMs = 1000;
inline constexpr int kRingsBeforeNoAnswer = 10;

class HayesCore {
 public:
  // `ringsToAnswer` is the stored profile's S0, set at power-on and by ATZ
  // (the factory's &F sets 0).
  explicit HayesCore(Phonebook phonebook = {}, int ringsToAnswer = 0);

  // --- Inputs ---
  // A byte the program wrote to the UART.
  void FromProgram(uint8_t byte, double nowMs);
  // The program's data-terminal-ready line (low until the port is opened).
  void SetDtr(bool dtr, double nowMs);
  // The UART's speed, shown in `CONNECT speed`; 0 while not programmed.
  void SetSpeed(int bitsPerSecond);
  // Time passes: acts on guard times, ring cadence and the connect time-out.
  void Tick(double nowMs);

  // The call of the last Dial action connected. False when the modem no
  // longer wants it (not dialling): the owner closes it; no HangUp follows.
  bool CallConnected(double nowMs);
  // The dialled port refused or could not be reached: BUSY.
  void CallRefused(double nowMs);
  // The dialled name does not resolve: NO DIALTONE.
  void NameUnknown(double nowMs);
  // The far end ended the current call (or the ringing caller gave up).
  void CallClosed(double nowMs);
  // A caller came in. True: it is now the modem's ringing call. False: the
  // modem is busy or DTR is low; the owner closes that connection at once and
  // the current call, if any, is untouched.
  bool IncomingCall(double nowMs);
  // Bytes from the far end. They reach the program while on line; bytes given
  // in another state wait for the next ATO and are dropped with the call. An
  // owner that honours back-pressure reads its line only while OnLine().
  void FromLine(std::string_view bytes);

  // --- Outputs ---
  // Bytes for the program (echo, results, data from the line) since the last take.
  std::string TakeForProgram();
  // Line actions since the last take, oldest first; consecutive sends are joined.
  std::vector<LineAction> TakeActions();
  // CTS and DSR on; DCD while connected (always with &C0); RI during a ring.
  ModemStatusLines lines() const;
  // The earliest machine time at which Tick has something to do.
  std::optional<double> NextDeadline() const;

  ModemState state() const { return state_; }
  bool OnLine() const { return state_ == ModemState::kOnLine; }

 private:
  class CommandReader;
  enum class Outcome { kNext, kError, kDone };  // kDone: the command gave its own result
  enum class Scan { kWantA, kWantT, kLine };    // where the command line's reading stands
  // Switches set by commands; each is a small number so that one table sets them all.
  struct Settings {
    std::array<int, kRegisterCount> s{};
    int echo = 1;         // E
    int verbose = 1;      // V
    int quiet = 0;        // Q
    int extended = 4;     // X
    int carrierMode = 1;  // &C
    int dtrMode = 2;      // &D
  };
  static Settings FactorySettings();
  // The stored profile: the factory settings with the configured S0.
  Settings Profile() const;

  // Time and the states' timers.
  void Advance(double nowMs);
  void AdvanceRing();
  void StartRing();
  double GuardMs() const;
  // The program's bytes in each state.
  void DataByte(uint8_t byte);
  void CommandByte(uint8_t byte);
  void Echo(uint8_t byte);
  void ExecuteLine(std::string_view line);
  Outcome RunCommand(CommandReader& reader);
  // Commands that do more than set a switch.
  Outcome Dial(CommandReader& reader);
  Outcome Answer(CommandReader& reader);
  Outcome HookOn(CommandReader& reader);
  Outcome BackOnLine(CommandReader& reader);
  Outcome Reset(CommandReader& reader);
  Outcome FactoryDefaults(CommandReader& reader);
  Outcome Identify(CommandReader& reader);
  Outcome Register(CommandReader& reader);
  // Changes of state.
  Outcome GoOnLineFrom(ModemState from);
  void GoOnLine();
  void EndCall(bool hangUp);
  void DtrFell();
  // Output.
  void Result(ModemResult result);
  void ConnectResult();
  void InformationText(std::string_view text);
  void Act(LineAction action);

  Phonebook phonebook_;
  int profileRingsToAnswer_ = 0;
  Settings settings_ = FactorySettings();
  ModemState state_ = ModemState::kCommand;
  double nowMs_ = 0;
  bool dtr_ = false;
  int speedBps_ = 0;
  std::string forProgram_;
  std::vector<LineAction> actions_;
  std::string heldFromLine_;  // from the far end while not on line
  Scan scan_ = Scan::kWantA;
  std::string line_;
  bool lineTooLong_ = false;
  std::string lastLine_;
  bool swallowLineFeed_ = false;
  double dialStartMs_ = 0;
  double ringStartMs_ = 0;  // start of the current ring's cycle
  bool riOn_ = false;
  double lastDataByteMs_ = 0;  // the program's last byte while on line
  int escapeCount_ = 0;        // escape characters in a row, each after the right silence
};

}  // namespace pc

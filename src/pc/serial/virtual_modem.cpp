#include "pc/serial/virtual_modem.h"

#include <unistd.h>

#include <iostream>
#include <utility>

#include "pc/bounded_file.h"
#include "pc/settings.h"

namespace pc {

namespace {

constexpr double kCloseLimitMs = 1000;

// The most a phonebook file may hold.
constexpr std::uintmax_t kLargestPhonebookBytes = 1 << 20;

Phonebook ReadPhonebook(const std::string& file) {
  if (file.empty()) return Phonebook();
  std::string text;
  try {
    text = ReadBoundedFile(file, kLargestPhonebookBytes);
  } catch (const BoundedFileError& error) {
    throw SettingsError("cannot read the phonebook " + QuotedValue(file) + ": " + error.what());
  }
  Phonebook book = Phonebook::Parse(text);
  for (const std::string& problem : book.problems()) {
    std::cerr << "palace-rivers: phonebook " << QuotedValue(file) << ": " << problem << "\n";
  }
  return book;
}

}  // namespace

VirtualModem::VirtualModem(const DeviceContext& context, const SerialSetting& setting)
    : context_(context),
      core_(ReadPhonebook(setting.phonebook), setting.answerRings),
      events_(std::make_shared<Mailbox<Event>>(context.wake)) {
  if (setting.listenOff) return;
  std::string error;
  listener_ = Bind(
      context_.loop, setting.address,
      [events = events_](int descriptor) {
        events->Push(Event{Event::kIncoming, descriptor, DialOutcome::kConnected, 0});
      },
      error);
  if (listener_) return;
  const std::string address = AddressText(setting.address);
  if (setting.addressNamed) throw SettingsError("cannot listen on " + address + ": " + error);
  std::cerr << "palace-rivers: COM" << context_.com << ": this copy cannot take calls, because "
            << address << " is taken (" << error
            << "), perhaps by another copy; it can still dial. To take calls here as well, give "
               "it an address of its own: PALACE_COM"
            << context_.com << "=modem:listen=127.0.0.1:PORT with a free PORT.\n";
}

VirtualModem::~VirtualModem() {
  listener_.reset();
  dial_.reset();
  CloseDescriptorsLeftIn(*events_);
}

void VirtualModem::Attach(SerialSink& sink) {
  sink_ = &sink;
  shownLines_.reset();
  ShowLines();
}

void VirtualModem::Detach() {
  HangUp();
  sink_ = nullptr;
}

void VirtualModem::TransmitByte(uint8_t byte) {
  const double nowMs = context_.nowMs();
  core_.FromProgram(byte, nowMs);
  Settle();
}

void VirtualModem::ControlLinesChanged(bool dtr, bool) {
  // Calls come in only while the program holds DTR up: the port is open.
  if (listener_ && dtr) listener_->Open();
  if (listener_ && !dtr) listener_->Shut();
  const double nowMs = context_.nowMs();
  core_.SetDtr(dtr, nowMs);
  Settle();
}

void VirtualModem::LineSettingsChanged(const LineSettings& settings) {
  core_.SetSpeed(settings.bitsPerSecond);
}

void VirtualModem::Pump(double nowMs) {
  for (const Event& event : events_->TakeAll()) {
    if (event.kind == Event::kIncoming) {
      Incoming(event.descriptor, nowMs);
    } else {
      Dialled(event, nowMs);
    }
  }
  // Bytes the far end sent before it closed reach the program first; off
  // line they are dropped with the call.
  if (call_ && call_->ended() && (!core_.OnLine() || !call_->HasReceived())) {
    call_.reset();
    core_.CallClosed(nowMs);
  }
  // Time may have jumped past several deadlines (a script's wait): each is
  // acted on at its own time.
  while (auto deadline = core_.NextDeadline()) {
    if (*deadline > nowMs) break;
    core_.Tick(*deadline);
    Settle();
  }
  core_.Tick(nowMs);
  Settle();
}

void VirtualModem::Incoming(int descriptor, double nowMs) {
  if (call_ || !core_.IncomingCall(nowMs)) {
    close(descriptor);  // busy, or the port is not open
    Settle();
    return;
  }
  call_ = Connection::Start(context_.loop, descriptor, true, context_.wake);
  Settle();
}

void VirtualModem::Dialled(const Event& event, double nowMs) {
  if (event.dialNumber != dialNumber_ || !dial_) {
    if (event.descriptor >= 0) close(event.descriptor);
    return;
  }
  dial_.reset();
  switch (event.outcome) {
    case DialOutcome::kConnected:
      if (core_.CallConnected(nowMs)) {
        call_ = Connection::Start(context_.loop, event.descriptor, true, context_.wake);
      } else {
        close(event.descriptor);
      }
      break;
    case DialOutcome::kRefused:
      core_.CallRefused(nowMs);
      break;
    case DialOutcome::kNameUnknown:
      core_.NameUnknown(nowMs);
      break;
  }
  Settle();
}

// Carries out what the core asked for and hands its output on.
void VirtualModem::Settle() {
  for (const LineAction& action : core_.TakeActions()) Act(action);
  forProgram_ += core_.TakeForProgram();
  Feed();
  ShowLines();
}

void VirtualModem::Act(const LineAction& action) {
  switch (action.kind) {
    case LineActionKind::kDial: {
      HangUp();
      const int number = ++dialNumber_;
      const NetAddress target{action.target.host, action.target.port};
      dial_ = Dial(context_.loop, target,
                   [events = events_, number](DialOutcome outcome, int descriptor) {
                     events->Push(Event{Event::kDialled, descriptor, outcome, number});
                   });
      break;
    }
    case LineActionKind::kAnswer:
      break;  // the ringing call's bytes flow once the core is on line
    case LineActionKind::kHangUp:
      HangUp();
      break;
    case LineActionKind::kSend:
      if (call_) call_->Send(action.bytes);
      break;
  }
}

void VirtualModem::HangUp() {
  dial_.reset();
  if (call_) call_->Close(kCloseLimitMs);
  call_.reset();
}

// Moves bytes to the program while it has room: first the core's own output,
// then, on line, what came from the far end.
void VirtualModem::Feed() {
  if (sink_ == nullptr) return;
  for (;;) {
    const std::size_t room = DeliverWhileRoom(*sink_, forProgram_);
    if (room == 0 || !forProgram_.empty() || !call_ || !core_.OnLine()) return;
    const std::string bytes = call_->TakeReceived(room);
    if (bytes.empty()) return;
    core_.FromLine(bytes);
    forProgram_ += core_.TakeForProgram();
  }
}

void VirtualModem::ShowLines() {
  if (sink_ == nullptr) return;
  const ModemStatusLines lines = core_.lines();
  if (shownLines_ == lines) return;
  shownLines_ = lines;
  sink_->SetModemStatus(lines);
}

std::optional<std::string> VirtualModem::ListenAddress() const {
  if (!listener_) return std::nullopt;
  return listener_->address();
}

void VirtualModem::Flush(double limitMs) {
  if (call_) call_->Flush(limitMs);
}

}  // namespace pc

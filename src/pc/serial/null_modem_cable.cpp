/*
 * Runs a serial port over one TCP connection to a far machine. The callbacks for callers, dials
 * and retry timers only push events into a shared mailbox; Pump takes them out and makes the
 * changes, so the connection and its state are not touched from those callbacks. Received bytes go
 * from the connection through undecoded_ (framed) or straight (raw) into pending_, and from there
 * to the sink as it has room. Bytes from the program go straight to the connection. A lost
 * connection is acted on only after its last bytes have been delivered.
 */
#include "pc/serial/null_modem_cable.h"

#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

#include "pc/settings.h"

namespace pc {

namespace {

// The wait before dialling again, both after a failed dial and after a lost connection.
constexpr double kReplugMs = 1000;
constexpr double kCloseLimitMs = 1000;
constexpr std::size_t kReadAheadBytes = 1024;
constexpr double kFirstStateMs = 1000;

}  // namespace

std::string NullModemFraming::EncodeData(uint8_t byte) {
  if (byte == kFramingEscape) return std::string(2, static_cast<char>(kFramingEscape));
  return std::string(1, static_cast<char>(byte));
}

// With both lines on the pair is FFh 03h. The state byte is at most 03h, so it can't be mistaken
// for the second half of a doubled FFh.
std::string NullModemFraming::EncodeLines(bool dtr, bool rts) {
  const uint8_t state = static_cast<uint8_t>((dtr ? kLineStateDtr : 0) | (rts ? kLineStateRts : 0));
  return {static_cast<char>(kFramingEscape), static_cast<char>(state)};
}

// Stops at a line state so that the caller can apply it between the data before and after it. For
// 41h FFh 02h 42h, data gets 41h, lines becomes 02h and the result is 3; 42h is left for the next
// call. escaped_ outlives the call, so a pair split between two chunks still decodes.
std::size_t NullModemFraming::Decode(std::string_view bytes, std::string& data,
                                     std::optional<uint8_t>& lines) {
  for (std::size_t used = 0; used < bytes.size(); ++used) {
    const char c = bytes[used];
    const auto byte = static_cast<uint8_t>(c);
    if (escaped_) {
      escaped_ = false;
      if (byte != kFramingEscape) {
        lines = byte;
        return used + 1;
      }
      data.push_back(c);
    } else if (byte == kFramingEscape) {
      escaped_ = true;
    } else {
      data.push_back(c);
    }
  }
  return bytes.size();
}

NullModemCable::NullModemCable(const DeviceContext& context, const SerialSetting& setting)
    : context_(context),
      setting_(setting),
      events_(std::make_shared<Mailbox<Event>>(context.wake)) {
  if (setting_.kind != SerialDeviceKind::kCableListen) return;
  std::string error;
  listener_ = Bind(
      context_.loop, setting_.address,
      [events = events_](int descriptor) {
        events->Push({Event::kPlugged, descriptor});
      },
      error);
  if (!listener_) {
    throw SettingsError("cannot listen on " + AddressText(setting_.address) + ": " + error);
  }
  listener_->Open();  // a cable's far end plugs in whether the port is open or not
}

NullModemCable::~NullModemCable() {
  // Both of these push descriptors, so they end before the mailbox is emptied. A descriptor in an
  // event that was never pumped has no other owner and would stay open.
  listener_.reset();
  dial_.reset();
  CloseDescriptorsLeftIn(*events_);
}

void NullModemCable::Attach(SerialSink& sink) {
  sink_ = &sink;
  ShowLines();
  if (setting_.kind != SerialDeviceKind::kCableConnect) return;
  Plug();
  AwaitFirstState();
}

// The program looks at the carrier as it starts (a copy started on a live
// cable goes into the set-up), so the first plug-in's outcome, and with
// framing the far end's first line state, are waited for: at most
// kFirstStateMs of real time, once.
void NullModemCable::AwaitFirstState() {
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(kFirstStateMs);
  for (;;) {
    Pump(0);
    // Without framing a connection is answer enough. With framing the far end's lines must have
    // come, or the connection ended. With no connection, the try is over once Pump has handled
    // kFailed and reset dial_.
    const bool known =
        connection_ ? !setting_.dosbox || farLinesSeen_ || connection_->ended() : dial_ == nullptr;
    if (known || std::chrono::steady_clock::now() >= end) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void NullModemCable::Detach() {
  // With no sink, a later kPlugged closes its descriptor and a later kRetry does nothing; a retry
  // timer already running isn't cancelled here.
  sink_ = nullptr;
  dial_.reset();
  if (connection_) connection_->Close(kCloseLimitMs);
  connection_.reset();
}

void NullModemCable::Plug() {
  dial_ = Dial(context_.loop, setting_.address,
               [events = events_](DialOutcome outcome, int descriptor) {
                 if (outcome == DialOutcome::kConnected) {
                   events->Push({Event::kPlugged, descriptor});
                 } else {
                   events->Push({Event::kFailed, -1});
                 }
               });
}

void NullModemCable::Plugged(int descriptor) {
  // The listener is open from construction, so a caller can also come before Attach or after
  // Detach; it is closed too.
  if (connection_ || sink_ == nullptr) {
    close(descriptor);  // one far end at a time
    return;
  }
  dial_.reset();
  connection_ = Connection::Start(context_.loop, descriptor, true, context_.wake);
  // Decoding starts afresh: an FFh left half read from the last connection would otherwise swallow
  // the first byte of this one.
  framing_ = NullModemFraming();
  farLines_ = 0;
  farLinesSeen_ = false;
  heldLines_.reset();
  undecoded_.clear();
  // ControlLinesChanged sends nothing while unplugged, so the far end learns the present state
  // here.
  if (setting_.dosbox) connection_->Send(NullModemFraming::EncodeLines(dtr_, rts_));
  ShowLines();
}

void NullModemCable::Unplugged() {
  connection_.reset();
  pending_.clear();
  undecoded_.clear();
  heldLines_.reset();
  // With connection_ gone this turns CTS, DSR and DCD off.
  ShowLines();
  if (setting_.kind == SerialDeviceKind::kCableConnect && sink_ != nullptr) {
    context_.loop.After(kReplugMs, [events = events_] { events->Push({Event::kRetry, -1}); });
  }
}

void NullModemCable::Pump(double) {
  for (const Event& event : events_->TakeAll()) {
    switch (event.kind) {
      case Event::kPlugged:
        Plugged(event.descriptor);
        break;
      case Event::kFailed:
        dial_.reset();
        if (sink_ != nullptr) {
          context_.loop.After(kReplugMs, [events = events_] { events->Push({Event::kRetry, -1}); });
        }
        break;
      case Event::kRetry:
        if (!connection_ && sink_ != nullptr) Plug();
        break;
    }
  }
  // Feeding comes before the check for the end, because Unplugged throws away whatever is still in
  // the buffers.
  Feed();
  if (connection_ && connection_->ended() && !connection_->HasReceived() && pending_.empty() &&
      undecoded_.empty()) {
    Unplugged();
  }
}

void NullModemCable::Feed() {
  if (sink_ == nullptr) return;
  for (;;) {
    const std::size_t room = DeliverWhileRoom(*sink_, pending_);
    // A far DTR that fell behind data falls once that data is the program's:
    // its last bytes are read before the carrier loss.
    if (heldLines_) {
      // Nothing more is decoded while a fall is held, so no later line state or data can overtake
      // it.
      if (!pending_.empty()) return;
      ApplyFarLines(*heldLines_);
      heldLines_.reset();
    }
    if (!setting_.dosbox) {
      // At most `room` bytes are asked for; the rest waits in the connection.
      if (!connection_ || room == 0) return;
      pending_ = connection_->TakeReceived(room);
      if (pending_.empty()) return;
      continue;
    }
    // With framing the far end's line state travels between the data bytes:
    // it is read ahead of a program that takes no data (a closed port holds
    // one byte), with at most kReadAheadBytes of data kept meanwhile.
    if (undecoded_.empty()) {
      if (!connection_ || pending_.size() >= kReadAheadBytes) return;
      // Decoding never yields more bytes than it reads, so pending_ stays within kReadAheadBytes:
      // with 1000 bytes pending, at most 24 more are taken.
      undecoded_ = connection_->TakeReceived(kReadAheadBytes - pending_.size());
      if (undecoded_.empty()) return;
    }
    std::optional<uint8_t> lines;
    undecoded_.erase(0, framing_.Decode(undecoded_, pending_, lines));
    if (!lines) continue;
    // Only a falling DTR waits for the data before it. From 03h to 01h is such a fall; from 03h to
    // 02h only RTS drops, and that is applied at once, ahead of pending data.
    const bool dtrFalls = (farLines_ & kLineStateDtr) != 0 && (*lines & kLineStateDtr) == 0;
    if (dtrFalls && !pending_.empty()) {
      heldLines_ = lines;
    } else {
      ApplyFarLines(*lines);
    }
  }
}

void NullModemCable::ApplyFarLines(uint8_t lines) {
  farLines_ = lines;
  // Ends the wait in AwaitFirstState.
  farLinesSeen_ = true;
  ShowLines();
}

void NullModemCable::ShowLines() {
  if (sink_ == nullptr) return;
  const bool plugged = connection_ != nullptr;
  ModemStatusLines lines;
  if (setting_.dosbox) {
    // Far lines of 02h (DTR alone) give DSR and DCD on and CTS off.
    lines.cts = plugged && (farLines_ & kLineStateRts) != 0;
    lines.dsr = lines.dcd = plugged && (farLines_ & kLineStateDtr) != 0;
  } else {
    lines.cts = lines.dsr = lines.dcd = plugged;
  }
  sink_->SetModemStatus(lines);
}

void NullModemCable::TransmitByte(uint8_t byte) {
  if (!connection_) return;  // nothing at the other end of the wire
  if (setting_.dosbox) {
    connection_->Send(NullModemFraming::EncodeData(byte));
  } else {
    connection_->Send(std::string(1, static_cast<char>(byte)));
  }
}

void NullModemCable::ControlLinesChanged(bool dtr, bool rts) {
  // Kept even while unplugged, for Plugged to send.
  dtr_ = dtr;
  rts_ = rts;
  if (setting_.dosbox && connection_) connection_->Send(NullModemFraming::EncodeLines(dtr, rts));
}

std::optional<std::string> NullModemCable::ListenAddress() const {
  if (!listener_) return std::nullopt;
  return listener_->address();
}

void NullModemCable::Flush(double limitMs) {
  if (connection_) connection_->Flush(limitMs);
}

}  // namespace pc

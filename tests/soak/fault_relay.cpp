// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fault_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace soak {

namespace {

// Passes bytes between two TCP connections on one thread, holding them in a queue for each
// direction. Run polls the wake pipe, the listener and the joined sockets; Accept joins a line,
// Read queues what arrives with a due time, and Deliver sends it when it is due and not stalled.
// Other threads change the shared state under mutex_ and write to the pipe when the poll must
// start afresh. Waiting calls sleep on changed_, which is notified after each pass and when a line
// closes. A line is joined while ways_[0].from is not negative.
int Listen(int& port) {
  const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (descriptor < 0 || ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(descriptor, 4) != 0 ||
      ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("the relay cannot listen on loopback");
  }
  // Binding to port 0 let the system choose; getsockname wrote the choice back in network byte
  // order.
  port = ntohs(address.sin_port);
  return descriptor;
}

// A non-blocking connection to "127.0.0.1:PORT" (loopback connects at once), or -1.
int ConnectTo(const std::string& target) {
  const std::size_t colon = target.rfind(':');
  if (colon == std::string::npos) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  if (::inet_pton(AF_INET, target.substr(0, colon).c_str(), &address.sin_addr) != 1) return -1;
  address.sin_port = htons(static_cast<uint16_t>(std::stoi(target.substr(colon + 1))));
  const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return -1;
  // The socket still blocks here, so the result is known on return; Tune makes it non-blocking
  // afterwards.
  if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

// Sends small pieces without waiting to merge them, which would blur the relay's timing.
// Non-blocking mode matters because the thread reads and sends with mutex_ held.
void Tune(int descriptor) {
  const int on = 1;
  ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

}  // namespace

// The listener and the pipe must exist before the thread starts, since Run polls both at once.
FaultRelay::FaultRelay(bool framed) : framed_(framed) {
  listener_ = Listen(port_);
  if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe");
  thread_ = std::thread([this] { Run(); });
}

// The thread is joined before any descriptor is closed, because Run may be polling them until
// then. After that CloseLine needs no lock here.
FaultRelay::~FaultRelay() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  Poke();
  thread_.join();
  CloseLine();
  ::close(listener_);
  ::close(wakePipe_[0]);
  ::close(wakePipe_[1]);
}

void FaultRelay::SetTarget(const std::string& address) {
  std::lock_guard lock(mutex_);
  target_ = address;
}

// Applies to bytes read from now on; queued ones keep their due time. Later bytes cannot overtake
// them, even after the delay is shortened.
void FaultRelay::SetDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

void FaultRelay::Stall(Direction direction, std::size_t afterBytes,
                       std::chrono::milliseconds length) {
  {
    std::lock_guard lock(mutex_);
    way(direction).stallAfter = afterBytes;
    way(direction).stallLength = length;
  }
  Poke();
}

// A stall that has begun has already cleared stallAfter and lives on in stalledUntil, so it runs
// its course.
void FaultRelay::CancelStall() {
  std::lock_guard lock(mutex_);
  for (Way& each : ways_) each.stallAfter.reset();
}

void FaultRelay::Cut() {
  {
    std::lock_guard lock(mutex_);
    if (ways_[0].from < 0) return;
    ++counts_.cuts;
    CloseLine();
  }
  Poke();
}

// The search resumes behind the last match, and a timeout leaves that place alone. With "abcab"
// delivered, a first wait for "ab" moves matched to 2, a second to 5.
bool FaultRelay::WaitDelivered(Direction direction, const std::string& data,
                               Clock::duration limit) {
  std::unique_lock lock(mutex_);
  Way& w = way(direction);
  std::size_t found = std::string::npos;
  const bool met = changed_.wait_for(lock, limit, [&] {
    found = w.delivered.find(data, w.matched);
    return found != std::string::npos;
  });
  if (met) w.matched = found + data.size();
  return met;
}

bool FaultRelay::WaitQuiet(Clock::duration limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit,
                           [&] { return ways_[0].held.empty() && ways_[1].held.empty(); });
}

bool FaultRelay::WaitSession(int count, Clock::duration limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit,
                           [&] { return counts_.sessions > count && ways_[0].from >= 0; });
}

bool FaultRelay::Connected() {
  std::lock_guard lock(mutex_);
  return ways_[0].from >= 0;
}

std::string FaultRelay::Delivered(Direction direction) {
  std::lock_guard lock(mutex_);
  return way(direction).delivered;
}

RelayCounts FaultRelay::counts() {
  std::lock_guard lock(mutex_);
  return counts_;
}

// A failed write to a full pipe does no harm: the bytes already in it wake the poll.
void FaultRelay::Poke() {
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = ::write(wakePipe_[1], &byte, 1);
}

// Closes both connections and drops what is held. Called with mutex_ held.
void FaultRelay::CloseLine() {
  // Each way's `to` is the other's `from`, so closing both `from` descriptors closes each socket
  // once. The delivered text, matched and a stall not yet begun carry over to the next line.
  if (ways_[0].from >= 0) ::close(ways_[0].from);
  if (ways_[1].from >= 0) ::close(ways_[1].from);
  for (Way& each : ways_) {
    for (const Held& held : each.held) counts_.bytesCut += held.bytes.size();
    each.held.clear();
    each.from = each.to = -1;
    each.ended = false;
    each.stalledUntil = {};
  }
  changed_.notify_all();
}

// Only the front of each queue counts, as order is kept. Without a result, the poll waits with no
// time limit.
std::optional<Clock::time_point> FaultRelay::NextDue() {
  std::optional<Clock::time_point> next;
  for (const Way& each : ways_) {
    if (each.held.empty()) continue;
    const Clock::time_point due = std::max(each.held.front().due, each.stalledUntil);
    if (!next || due < *next) next = due;
  }
  return next;
}

void FaultRelay::Run() {
  for (;;) {
    std::vector<pollfd> watched = {{wakePipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    int timeoutMs = -1;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      for (const Way& each : ways_) {
        // A socket at its end stays readable, so watching it further would wake the poll
        // continually and queue more end marks.
        if (each.from >= 0 && !each.ended) watched.push_back({each.from, POLLIN, 0});
      }
      if (const auto due = NextDue()) {
        // The cast drops fractions, so the added millisecond rounds up: 0.4 ms left waits 1 ms
        // instead of spinning at 0.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            *due - Clock::now() + std::chrono::milliseconds(1));
        timeoutMs = static_cast<int>(std::max<int64_t>(0, left.count()));
      }
    }
    if (::poll(watched.data(), watched.size(), timeoutMs) < 0 && errno != EINTR) return;
    std::lock_guard lock(mutex_);
    char drain[64];
    while (::read(wakePipe_[0], drain, sizeof drain) > 0) {
    }
    if (watched[1].revents & POLLIN) Accept();
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 2; i < watched.size(); ++i) {
      if (watched[i].revents == 0) continue;
      for (Way& each : ways_) {
        // The line may have been closed while the mutex was free during the poll, so a descriptor
        // is read only if a way still holds it.
        if (each.from == watched[i].fd) Read(each, now);
      }
    }
    for (Way& each : ways_) Deliver(each, now);
    changed_.notify_all();
  }
}

// Joins a caller to a new connection to the target; one line at a time.
void FaultRelay::Accept() {
  const int caller = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (caller < 0) return;
  // While a line is joined, a further caller is accepted and closed at once.
  const int callee = ways_[0].from >= 0 ? -1 : ConnectTo(target_);
  if (callee < 0) {
    ::close(caller);
    return;
  }
  Tune(caller);
  Tune(callee);
  way(Direction::kToTarget).from = way(Direction::kToCaller).to = caller;
  way(Direction::kToTarget).to = way(Direction::kToCaller).from = callee;
  for (Way& each : ways_) each.framing = pc::NullModemFraming();
  ++counts_.sessions;
}

// Takes what has come in; a side that has gone takes the line with it once
// what it sent before has been passed on.
void FaultRelay::Read(Way& w, Clock::time_point now) {
  char buffer[65536];
  const ssize_t count = ::recv(w.from, buffer, sizeof buffer, 0);
  if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
  // An error other than the two above counts as a hang-up too. The empty string can serve as the
  // end mark because received pieces hold at least one byte.
  if (count <= 0) {
    w.held.push_back({now + delay_, std::string()});  // the end of the line, in its turn
    w.ended = true;
    return;
  }
  w.held.push_back({now + delay_, std::string(buffer, static_cast<std::size_t>(count))});
}

void FaultRelay::Deliver(Way& w, Clock::time_point now) {
  while (w.to >= 0 && !w.held.empty() && w.held.front().due <= now && now >= w.stalledUntil) {
    Held& front = w.held.front();
    if (front.bytes.empty()) {  // the sender hung up: so does the line
      CloseLine();
      return;
    }
    // With stallAfter 3 and seven bytes queued, three are sent and the count reaches 0; the next
    // round starts the stall with four still held.
    if (w.stallAfter && *w.stallAfter == 0) {
      w.stalledUntil = now + w.stallLength;
      w.stallAfter.reset();
      ++counts_.stalls;
      return;
    }
    std::size_t count = front.bytes.size();
    if (w.stallAfter) count = std::min(count, *w.stallAfter);
    const ssize_t sent = ::send(w.to, front.bytes.data(), count, MSG_NOSIGNAL);
    if (sent < 0 && (errno == EAGAIN || errno == EINTR)) return;  // tried again soon
    if (sent <= 0) {
      CloseLine();
      return;
    }
    // The send may take fewer bytes than offered; the rest stays at the front for the next round.
    const std::string passed = front.bytes.substr(0, static_cast<std::size_t>(sent));
    // The receiver got the framing as it came; it is removed just for the record in `delivered`.
    if (framed_) {
      std::string_view rest = passed;
      while (!rest.empty()) {  // each call stops after a line-state byte
        std::optional<uint8_t> lines;
        rest.remove_prefix(w.framing.Decode(rest, w.delivered, lines));
      }
    } else {
      w.delivered += passed;
    }
    // Counts bytes as sent, framing included.
    if (w.stallAfter) *w.stallAfter -= passed.size();
    front.bytes.erase(0, passed.size());
    if (front.bytes.empty()) w.held.pop_front();
  }
}

}  // namespace soak

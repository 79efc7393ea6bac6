// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/serial/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <utility>
#include <vector>

#include "pc/bounded_file.h"

namespace pc {

namespace {

// The two vectors run in parallel: lengths[i] belongs to addresses[i]. Both stay empty when
// nameUnknown is set.
struct Resolved {
  std::vector<sockaddr_storage> addresses;
  std::vector<socklen_t> lengths;
  bool nameUnknown = false;
};

// The lookup may block for long, so Dial runs it on a worker thread; BindAddress runs it on its
// caller's thread.
Resolved Resolve(const NetAddress& address, bool passive) {
  addrinfo hints{};
  // Both IPv4 and IPv6 addresses are wanted; the callers try them in the order given.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = passive ? AI_PASSIVE : AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  Resolved resolved;
  // A lookup that fails for a passing reason also counts as an unknown name.
  if (getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
    resolved.nameUnknown = true;
    return resolved;
  }
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    sockaddr_storage storage{};
    // Copied into storage large enough for either family, so that the list can be freed before
    // returning.
    std::memcpy(&storage, entry->ai_addr, entry->ai_addrlen);
    resolved.addresses.push_back(storage);
    resolved.lengths.push_back(entry->ai_addrlen);
  }
  freeaddrinfo(found);
  return resolved;
}

int StreamSocket(int family) {
  // Non-blocking, so that connect and accept do not hold up the I/O thread.
  return socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

void SetReuseAddress(int descriptor, bool on) {
  const int value = on ? 1 : 0;
  setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value);
}

// A socket bound to `address` and not listening, or -1 with errno saying why.
// SO_REUSEADDR lets the address be taken while connections of an earlier run
// linger on it; it is cleared once bound, so that a second copy cannot take
// the same address while this one does not listen.
int BoundSocket(const sockaddr_storage& address, socklen_t length) {
  const int descriptor = StreamSocket(address.ss_family);
  if (descriptor < 0) return -1;
  SetReuseAddress(descriptor, true);
  if (bind(descriptor, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    // Kept because close may change errno, which the caller reads for the reason.
    const int error = errno;
    close(descriptor);
    errno = error;
    return -1;
  }
  SetReuseAddress(descriptor, false);
  return descriptor;
}

// One call in progress: the addresses left to try, on the I/O thread.
struct DialState : std::enable_shared_from_this<DialState> {
  IoLoop& loop;
  // Shared with the handle Dial returns. Finish sets it too, so true means that no further result
  // may be given.
  std::shared_ptr<std::atomic<bool>> cancelled;
  std::function<void(DialOutcome, int)> done;
  Resolved resolved;
  // Index of the next address to try, moved on before the attempt so that a failure leads to the
  // one after it.
  std::size_t next = 0;
  int descriptor = -1;

  DialState(IoLoop& l, std::shared_ptr<std::atomic<bool>> c,
            std::function<void(DialOutcome, int)> d)
      : loop(l), cancelled(std::move(c)), done(std::move(d)) {}

  void Finish(DialOutcome outcome, int connected) {
    // The exchange lets at most one result through. A connection made after a cancel has no taker
    // and is closed here; otherwise the descriptor passes to done.
    if (cancelled->exchange(true)) {
      if (connected >= 0) close(connected);
      return;
    }
    done(outcome, connected);
  }

  void TryNext() {
    // Goes on past addresses that fail at once and returns while one is pending; Ready then
    // resumes it. With two addresses, a refusal of the first arrives with next at 1, the second is
    // tried, and its failure finds next at 2 and ends the call as refused.
    while (!*cancelled && next < resolved.addresses.size()) {
      const sockaddr_storage& address = resolved.addresses[next];
      const socklen_t length = resolved.lengths[next];
      ++next;
      descriptor = StreamSocket(address.ss_family);
      if (descriptor < 0) continue;
      if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        Connected();
        return;
      }
      if (errno == EINPROGRESS) {
        auto self = shared_from_this();
        // The watch holds a strong reference, which keeps this state alive while nothing else may
        // hold it.
        loop.Watch(descriptor, POLLOUT, [self](short) { self->Ready(); });
        return;
      }
      close(descriptor);
      descriptor = -1;
    }
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
    // Reached after the last address failed, when the lookup found none, or after a cancel, in
    // which case Finish passes nothing on.
    Finish(resolved.nameUnknown ? DialOutcome::kNameUnknown : DialOutcome::kRefused, -1);
  }

  void Ready() {
    // Ended before the descriptor is closed or handed on, so that the watch cannot fire for a
    // later owner of the same number.
    loop.Unwatch(descriptor);
    int error = 0;
    socklen_t length = sizeof error;
    // Being writable says that the attempt is over, not that it succeeded; SO_ERROR holds the
    // outcome.
    getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error == 0) {
      Connected();
      return;
    }
    close(descriptor);
    descriptor = -1;
    TryNext();
  }

  void Connected() {
    const int connected = descriptor;
    descriptor = -1;
    TuneConnectedSocket(connected);
    Finish(DialOutcome::kConnected, connected);
  }
};

}  // namespace

// Returns the first socket that binds, which the caller then owns. The error text counts only when
// the result is -1: a success on a later address can leave the reason of an earlier failure in it.
int BindAddress(const NetAddress& address, std::string& error) {
  Resolved resolved = Resolve(address, true);
  if (resolved.nameUnknown) {
    error = "the host name " + QuotedValue(address.host) + " is unknown";
    return -1;
  }
  for (std::size_t i = 0; i < resolved.addresses.size(); ++i) {
    const int descriptor = BoundSocket(resolved.addresses[i], resolved.lengths[i]);
    if (descriptor >= 0) return descriptor;
    error = std::strerror(errno);
  }
  return -1;
}

std::string LocalAddressText(int descriptor) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // Asking the socket gives the real port even when it was bound to port 0 and the system chose
  // one.
  if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "";
  char host[INET6_ADDRSTRLEN] = {};
  NetAddress text;
  if (address.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
    // The port is stored in network byte order: the bytes 0x1F 0x90 mean 8080.
    text.port = ntohs(v6->sin6_port);
  } else {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
    text.port = ntohs(v4->sin_port);
  }
  text.host = host;
  return AddressText(text);
}

int AcceptPeer(int listener) {
  // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the flags
  // are given again. With no caller waiting the result is -1, which ends the accept loop in
  // Listen.
  const int peer = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (peer >= 0) TuneConnectedSocket(peer);
  return peer;
}

void TuneConnectedSocket(int descriptor) {
  const int one = 1;
  // Without this, small writes such as single typed characters could be held back until earlier
  // data is acknowledged.
  setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

std::unique_ptr<DialHandle> Dial(IoLoop& loop, const NetAddress& target,
                                 std::function<void(DialOutcome, int descriptor)> done) {
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  auto state = std::make_shared<DialState>(loop, cancelled, std::move(done));
  // The worker does the lookup alone; the state is used after Post has brought the result to the
  // I/O thread. If the loop stops first, the task is dropped and done is not called.
  loop.OffThread([state, target, &loop] {
    Resolved resolved = Resolve(target, false);
    loop.Post([state, resolved = std::move(resolved)]() mutable {
      state->resolved = std::move(resolved);
      state->TryNext();
    });
  });
  return std::make_unique<DialHandle>(cancelled);
}

}  // namespace pc

namespace pc {

// The socket and its state, on the I/O thread.
struct Listener::Line {
  // The address a socket is bound to, for binding it again.
  struct BoundAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
  };
  static BoundAddress BoundAddressOf(int descriptor) {
    BoundAddress bound;
    bound.length = sizeof bound.storage;
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&bound.storage), &bound.length) != 0) {
      // A zero length marks an address that could not be read.
      bound.length = 0;
    }
    return bound;
  }

  int descriptor = -1;
  BoundAddress bound;
  std::string address;  // as text, for messages
  std::function<void(int)> accepted;
  // True while the socket's watch is set, so Stop and Close know whether there is one to end.
  bool listening = false;

  void Listen(IoLoop& loop, const std::shared_ptr<Line>& self) {
    // There is no socket when an earlier Stop could not bind the address again.
    if (descriptor < 0 || listening) return;
    // Listening takes the address again: connections that linger on it do not stop it.
    SetReuseAddress(descriptor, true);
    if (listen(descriptor, 4) != 0) {
      std::cerr << "palace-rivers: cannot take calls on " << address << ": " << std::strerror(errno)
                << "\n";
      return;
    }
    listening = true;
    // Held weakly, so that the watch does not keep the Line alive.
    std::weak_ptr<Line> weak = self;
    loop.Watch(descriptor, POLLIN, [weak](short) {
      auto line = weak.lock();
      if (!line || !line->listening) return;
      // Takes the callers waiting now in one go; each descriptor then belongs to the accepted
      // callback.
      for (int peer; (peer = AcceptPeer(line->descriptor)) >= 0;) line->accepted(peer);
    });
  }

  // A socket that has listened cannot stop but by closing: a fresh one takes
  // the same address at once, without listening (callers waiting unaccepted
  // are refused with the old one).
  void Stop(IoLoop& loop) {
    if (!listening) return;
    listening = false;
    loop.Unwatch(descriptor);
    // The old socket must be gone before the new one is bound, since a listening socket keeps its
    // address taken.
    close(descriptor);
    descriptor = BoundSocket(bound.storage, bound.length);
    if (descriptor < 0) {
      std::cerr << "palace-rivers: the address " << address << " was lost: " << std::strerror(errno)
                << "\n";
    }
  }

  void Close(IoLoop& loop) {
    if (listening) loop.Unwatch(descriptor);
    listening = false;
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
  }
};

Listener::Listener(IoLoop& loop, int boundDescriptor, std::function<void(int descriptor)> accepted)
    : loop_(loop), line_(std::make_shared<Line>()), address_(LocalAddressText(boundDescriptor)) {
  // The listener owns the descriptor from here on and closes it in Close or Stop.
  line_->descriptor = boundDescriptor;
  line_->bound = Line::BoundAddressOf(boundDescriptor);
  line_->address = address_;
  line_->accepted = std::move(accepted);
}

Listener::~Listener() {
  // Never opened, the socket is only the machine's: no I/O thread is needed.
  if (!everOpened_) {
    line_->Close(loop_);
    return;
  }
  // Run on the I/O thread and waited for, so the socket is not closed in the middle of an accept
  // callback.
  loop_.Call([line = line_, &loop = loop_] { line->Close(loop); });
}

void Listener::Open() {
  if (open_) return;
  // Records what was asked, not whether listening succeeded: after a failed listen, another Open
  // does nothing until Shut has been called.
  open_ = true;
  everOpened_ = true;
  // Waited for, so that a caller right after this is taken.
  loop_.Call([line = line_, &loop = loop_] { line->Listen(loop, line); });
}

void Listener::Shut() {
  if (!open_) return;
  open_ = false;
  // Waited for, so no new caller is accepted once Shut has returned.
  loop_.Call([line = line_, &loop = loop_] { line->Stop(loop); });
}

std::unique_ptr<Listener> Bind(IoLoop& loop, const NetAddress& address,
                               std::function<void(int descriptor)> accepted, std::string& error) {
  // The address is taken now, so a conflict shows up here as a null result with its reason;
  // callers are accepted from Open on.
  const int descriptor = BindAddress(address, error);
  if (descriptor < 0) return nullptr;
  return std::make_unique<Listener>(loop, descriptor, std::move(accepted));
}

}  // namespace pc

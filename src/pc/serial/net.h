// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// TCP for the serial devices, on the I/O thread: a listening socket, a
// non-blocking connect whose name lookup runs off the machine's and the I/O
// thread, and the address a socket is bound to. Every descriptor is
// non-blocking and closed on exec.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "pc/serial/io_loop.h"
#include "pc/serial_setting.h"

namespace pc {

// Binds and listens on `address` (port 0: a free port). The descriptor, or
// -1 with `error` saying why.
int OpenListener(const NetAddress& address, std::string& error);
// "HOST:PORT" of the socket's own end.
std::string LocalAddressText(int descriptor);
// A waiting caller, or -1 when none.
int AcceptPeer(int listener);
// Low latency for single bytes: no Nagle delay.
void TuneConnectedSocket(int descriptor);

enum class DialOutcome { kConnected, kRefused, kNameUnknown };

// Cancels a dial when destroyed or Cancel()ed; a connection that comes after
// is closed.
class DialHandle {
 public:
  explicit DialHandle(std::shared_ptr<std::atomic<bool>> cancelled)
      : cancelled_(std::move(cancelled)) {}
  ~DialHandle() { Cancel(); }
  DialHandle(const DialHandle&) = delete;
  DialHandle& operator=(const DialHandle&) = delete;
  void Cancel() { *cancelled_ = true; }

 private:
  std::shared_ptr<std::atomic<bool>> cancelled_;
};

// Calls `target`: the name is looked up on a worker thread, each address is
// tried with a non-blocking connect watched by the loop, and `done` runs on
// the I/O thread with the connected descriptor (the callee's now) or -1.
std::unique_ptr<DialHandle> Dial(IoLoop& loop, const NetAddress& target,
                                 std::function<void(DialOutcome, int descriptor)> done);

}  // namespace pc

namespace pc {

// A listening socket watched by the loop: `accepted` runs on the I/O thread
// with each caller's descriptor (now the callee's).
class Listener {
 public:
  Listener(IoLoop& loop, int descriptor, std::function<void(int descriptor)> accepted);
  ~Listener();  // stops listening
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  const std::string& address() const { return address_; }

 private:
  IoLoop& loop_;
  int descriptor_;
  std::string address_;
};

// Listens on `address` from the I/O thread; nullptr with `error` saying why.
std::unique_ptr<Listener> Listen(IoLoop& loop, const NetAddress& address,
                                 std::function<void(int descriptor)> accepted, std::string& error);

}  // namespace pc

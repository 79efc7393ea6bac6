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

// Binds a socket to `address` (port 0: a free port) without listening: a
// caller is refused, and no other socket can take the address meanwhile.
// The descriptor, or -1 with `error` saying why.
int BindAddress(const NetAddress& address, std::string& error);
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

// The address where callers come in: taken (bound) when made, so that a bad or
// taken address is known at once; callers are taken only between Open and
// Shut, and refused otherwise, as a closed port is. `accepted` runs on the
// I/O thread with each caller's descriptor (now the callee's). The I/O
// thread is not needed before the first Open.
class Listener {
 public:
  Listener(IoLoop& loop, int boundDescriptor, std::function<void(int descriptor)> accepted);
  ~Listener();  // lets the address go
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  const std::string& address() const { return address_; }
  // Callers are taken from now on.
  void Open();
  // Callers are refused from now on: the socket stops listening and the
  // address stays taken.
  void Shut();

 private:
  struct Line;  // the socket, worked on the I/O thread
  IoLoop& loop_;
  std::shared_ptr<Line> line_;
  std::string address_;
  bool open_ = false;        // between Open and Shut
  bool everOpened_ = false;  // the I/O thread has the socket
};

// Binds `address` (see BindAddress); nullptr with `error` saying why. The
// listener is shut: Open it to take callers.
std::unique_ptr<Listener> Bind(IoLoop& loop, const NetAddress& address,
                               std::function<void(int descriptor)> accepted, std::string& error);

}  // namespace pc

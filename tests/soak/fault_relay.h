// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The line between two copies in the soak: a relay on loopback that joins
// each connection that comes in to a new connection to the target, and can
// delay every byte, stall one direction (after some more bytes) and cut the
// line. It keeps what it delivered each way, as data (the framing of a
// `,dosbox` cable taken off), so that the soak can say which bytes arrived.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "pc/serial/null_modem_cable.h"

namespace soak {

using Clock = std::chrono::steady_clock;

// 0: from the side that called the relay to the target; 1: back.
enum class Direction { kToTarget = 0, kToCaller = 1 };

struct RelayCounts {
  int sessions = 0;          // connections joined
  int stalls = 0;            // stalls that held bytes back
  int cuts = 0;              // lines cut by Cut()
  std::size_t bytesCut = 0;  // bytes held when a cut came (dropped with the line)
};

class FaultRelay {
 public:
  // Listens on 127.0.0.1 (a free port); `framed`: the line carries DOSBox's
  // null-modem framing.
  explicit FaultRelay(bool framed);
  ~FaultRelay();
  FaultRelay(const FaultRelay&) = delete;
  FaultRelay& operator=(const FaultRelay&) = delete;

  int port() const { return port_; }
  // Where connections that come in are joined to ("127.0.0.1:PORT").
  void SetTarget(const std::string& address);
  // Every byte is held this long before it is passed on.
  void SetDelay(std::chrono::milliseconds delay);
  // After `afterBytes` more bytes in `direction`, the rest is held for `length`.
  void Stall(Direction direction, std::size_t afterBytes, std::chrono::milliseconds length);
  // Cancels a stall that has not begun.
  void CancelStall();
  // Drops the line at once: both connections closed, what is held is lost.
  void Cut();

  // Waits until `data` has been delivered in `direction` after what the last
  // wait matched, at most `limit`; true when it was.
  bool WaitDelivered(Direction direction, const std::string& data, Clock::duration limit);
  // Waits until nothing is held and no stall is pending, at most `limit`.
  bool WaitQuiet(Clock::duration limit);
  // Waits until a line is joined (sessions above `count`), at most `limit`.
  bool WaitSession(int count, Clock::duration limit);
  bool Connected();

  // Everything delivered in `direction` so far, as data.
  std::string Delivered(Direction direction);
  RelayCounts counts();

 private:
  struct Held {
    Clock::time_point due;
    std::string bytes;
  };
  struct Way {
    int from = -1, to = -1;  // descriptors
    bool ended = false;      // the sender has hung up
    std::deque<Held> held;
    std::optional<std::size_t> stallAfter;  // bytes still to pass before a stall
    Clock::duration stallLength{};
    Clock::time_point stalledUntil{};
    pc::NullModemFraming framing;
    std::string delivered;  // data
    std::size_t matched = 0;
  };

  void Run();
  void Accept();
  void Read(Way& way, Clock::time_point now);
  void Deliver(Way& way, Clock::time_point now);
  void CloseLine();
  std::optional<Clock::time_point> NextDue();
  void Poke();
  Way& way(Direction direction) { return ways_[static_cast<int>(direction)]; }

  bool framed_;
  int listener_ = -1;
  int port_ = 0;
  int wakePipe_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::string target_;
  Clock::duration delay_{};
  Way ways_[2];
  RelayCounts counts_;
  std::thread thread_;
};

}  // namespace soak

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One byte stream to the outside, a connected socket or an open host port,
// worked by the I/O thread. The machine's thread queues bytes to send and
// takes what came in; neither side ever blocks on the other.
//
// No byte is lost: the stream reads only while fewer than kInboxBytes wait
// to be taken, so a program that reads nothing holds the rest back in the
// socket (or the port). The far end closing ends the stream as soon as what
// came before it has been read: recv() == 0, or POLLHUP / POLLERR.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "pc/serial/io_loop.h"

namespace pc {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  static constexpr std::size_t kInboxBytes = 4096;

  // Takes over the non-blocking `descriptor`; `isSocket` chooses send() with
  // MSG_NOSIGNAL over write(). `activity` runs on the I/O thread whenever
  // bytes came in or the stream ended.
  static std::shared_ptr<Connection> Start(IoLoop& loop, int descriptor, bool isSocket,
                                           std::function<void()> activity);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // --- Any thread ---
  void Send(std::string_view bytes);
  // Up to `most` of the bytes that came in, oldest first; reading resumes
  // when there is room.
  std::string TakeReceived(std::size_t most);
  bool HasReceived();
  // The far end closed or the stream failed (what came before may still wait).
  bool ended() const { return ended_; }
  // Ends the stream once what is queued has left, or after `limitMs`; the
  // owner may let go of it at once.
  void Close(double limitMs);
  // Waits until what is queued has left (handed to the descriptor, and the
  // kernel's own queue for it empty: sent and, on a socket, acknowledged),
  // the stream ended or `limitMs` passed. Not on the I/O thread.
  void Flush(double limitMs);
  // Runs `work` with the descriptor on the I/O thread (line control of a port).
  void WithDescriptor(std::function<void(int descriptor)> work);

 private:
  Connection(IoLoop& loop, int descriptor, bool isSocket, std::function<void()> activity);

  // --- I/O thread ---
  void Ready(short revents);
  void ReadSome();
  void WriteSome();
  void UpdateWatch();
  void End();
  void Finish();
  // Whether the kernel still holds bytes of ours for the descriptor.
  bool KernelQueueEmpty() const;
  // Ends a flush once everything has left, or looks again a little later.
  void CheckFlushed();

  IoLoop& loop_;
  const bool isSocket_;
  std::function<void()> activity_;
  int descriptor_;  // I/O thread; -1 once closed
  bool reading_ = true;
  bool watched_ = false;
  short watchedEvents_ = 0;
  bool closing_ = false;
  std::atomic<bool> ended_ = false;
  std::atomic<bool> writePosted_ = false;
  bool flushWanted_ = false;  // I/O thread: a Flush waits

  std::mutex mutex_;  // guards the queues
  std::condition_variable sent_;
  std::string inbox_;
  std::string outbox_;
  bool readingStopped_ = false;  // the inbox was full: the next take resumes reading
  int flushesDone_ = 0;          // counts the flushes ended, so that each waiter sees its own
};

}  // namespace pc

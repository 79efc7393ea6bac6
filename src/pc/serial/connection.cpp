// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/serial/connection.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace pc {

namespace {

constexpr std::size_t kReadChunk = 4096;
// How often a flush looks at the kernel's queue while it still holds bytes.
constexpr double kFlushLookMs = 2;
constexpr int kHangUpReads = 64;

}  // namespace

std::shared_ptr<Connection> Connection::Start(IoLoop& loop, int descriptor, bool isSocket,
                                              std::function<void()> activity) {
  std::shared_ptr<Connection> connection(
      new Connection(loop, descriptor, isSocket, std::move(activity)));
  std::weak_ptr<Connection> weak = connection;
  loop.Post([weak] {
    if (auto self = weak.lock()) self->UpdateWatch();
  });
  return connection;
}

Connection::Connection(IoLoop& loop, int descriptor, bool isSocket, std::function<void()> activity)
    : loop_(loop), isSocket_(isSocket), activity_(std::move(activity)), descriptor_(descriptor) {}

Connection::~Connection() {
  // The last owner may be a task on the I/O thread or the machine's thread;
  // either way no callback of this stream can run any more: a watch holds
  // only a weak reference and Unwatch waits for a running one.
  if (descriptor_ >= 0) {
    if (watched_) loop_.Unwatch(descriptor_);
    close(descriptor_);
  }
}

void Connection::Send(std::string_view bytes) {
  if (bytes.empty()) return;
  {
    std::lock_guard lock(mutex_);
    outbox_.append(bytes);
  }
  if (writePosted_.exchange(true)) return;
  std::weak_ptr<Connection> weak = weak_from_this();
  loop_.Post([weak] {
    if (auto self = weak.lock()) {
      self->writePosted_ = false;
      self->WriteSome();
    }
  });
}

std::string Connection::TakeReceived(std::size_t most) {
  std::string taken;
  bool resume;
  {
    std::lock_guard lock(mutex_);
    const std::size_t count = std::min(most, inbox_.size());
    taken = inbox_.substr(0, count);
    inbox_.erase(0, count);
    // Only a stream that stopped reading is woken: a post for every take
    // would wake the I/O thread for each message, or each refill of the
    // UART's buffer, while it reads on anyway.
    resume = readingStopped_ && inbox_.size() < kInboxBytes;
    if (resume) readingStopped_ = false;
  }
  if (resume && !ended_) {
    std::weak_ptr<Connection> weak = weak_from_this();
    loop_.Post([weak] {
      if (auto self = weak.lock()) {
        if (!self->reading_) {
          self->reading_ = true;
          self->ReadSome();
        }
      }
    });
  }
  return taken;
}

bool Connection::HasReceived() {
  std::lock_guard lock(mutex_);
  return !inbox_.empty();
}

// The tasks hold the stream, so that it lives on after its owner has let
// go of it, until what is queued has left or the limit has passed.
void Connection::Close(double limitMs) {
  loop_.Post([self = shared_from_this(), limitMs] {
    self->closing_ = true;
    self->WriteSome();
    if (self->descriptor_ < 0) return;
    self->loop_.After(limitMs, [self] { self->Finish(); });
  });
}

void Connection::Flush(double limitMs) {
  int flushesBefore;
  {
    std::lock_guard lock(mutex_);
    flushesBefore = flushesDone_;
  }
  std::weak_ptr<Connection> weak = weak_from_this();
  loop_.Post([weak] {
    if (auto self = weak.lock()) {
      self->flushWanted_ = true;
      self->CheckFlushed();
    }
  });
  std::unique_lock lock(mutex_);
  sent_.wait_for(lock, std::chrono::duration<double, std::milli>(limitMs),
                 [&] { return flushesDone_ != flushesBefore || ended_; });
}

// Bytes handed to a socket may still wait in its send queue (or a tty's
// output queue): they are lost if the line is dropped now.
bool Connection::KernelQueueEmpty() const {
  int queued = 0;
  if (ioctl(descriptor_, isSocket_ ? SIOCOUTQ : TIOCOUTQ, &queued) != 0) return true;
  return queued == 0;
}

void Connection::CheckFlushed() {
  if (!flushWanted_ || descriptor_ < 0) return;
  {
    std::lock_guard lock(mutex_);
    if (!outbox_.empty()) return;  // WriteSome looks again once it has emptied it
  }
  if (!KernelQueueEmpty()) {
    std::weak_ptr<Connection> weak = weak_from_this();
    loop_.After(kFlushLookMs, [weak] {
      if (auto self = weak.lock()) self->CheckFlushed();
    });
    return;
  }
  flushWanted_ = false;
  {
    std::lock_guard lock(mutex_);
    ++flushesDone_;
  }
  sent_.notify_all();
}

void Connection::WithDescriptor(std::function<void(int descriptor)> work) {
  std::weak_ptr<Connection> weak = weak_from_this();
  loop_.Post([weak, work = std::move(work)] {
    auto self = weak.lock();
    if (self && self->descriptor_ >= 0) work(self->descriptor_);
  });
}

void Connection::Ready(short revents) {
  if ((revents & POLLOUT) != 0) WriteSome();
  if (descriptor_ < 0) return;
  if (reading_ && (revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) != 0) {
    ReadSome();
  } else if ((revents & (POLLHUP | POLLERR)) != 0) {
    // Nothing more can be sent; what is still to read is read when the
    // program has room again, and its end ends the stream then.
    {
      std::lock_guard lock(mutex_);
      outbox_.clear();
    }
    sent_.notify_all();
    UpdateWatch();
  }
}

void Connection::ReadSome() {
  if (descriptor_ < 0) return;
  char chunk[kReadChunk];
  bool gotAny = false;
  for (;;) {
    std::size_t room;
    {
      std::lock_guard lock(mutex_);
      room = inbox_.size() < kInboxBytes ? kInboxBytes - inbox_.size() : 0;
      // Under the lock, so that a take that makes room sees it and resumes.
      if (room == 0) readingStopped_ = true;
    }
    if (room == 0) {
      reading_ = false;
      break;
    }
    const std::size_t want = std::min(room, sizeof chunk);
    const ssize_t got =
        isSocket_ ? recv(descriptor_, chunk, want, 0) : read(descriptor_, chunk, want);
    if (got > 0) {
      std::lock_guard lock(mutex_);
      inbox_.append(chunk, static_cast<std::size_t>(got));
      gotAny = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    End();  // 0: the far end closed; an error: the line is gone
    return;
  }
  UpdateWatch();
  if (gotAny && activity_) activity_();
}

void Connection::WriteSome() {
  if (descriptor_ < 0) return;
  bool emptied = false;
  {
    std::lock_guard lock(mutex_);
    while (!outbox_.empty()) {
      const ssize_t put = isSocket_
                              ? send(descriptor_, outbox_.data(), outbox_.size(), MSG_NOSIGNAL)
                              : write(descriptor_, outbox_.data(), outbox_.size());
      if (put > 0) {
        outbox_.erase(0, static_cast<std::size_t>(put));
        continue;
      }
      if (put < 0 && errno == EINTR) continue;
      if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      outbox_.clear();  // the line is gone: nothing more can leave
      break;
    }
    emptied = outbox_.empty();
  }
  if (emptied) sent_.notify_all();
  if (emptied && closing_) {
    Finish();
    return;
  }
  if (emptied) CheckFlushed();
  UpdateWatch();
}

void Connection::UpdateWatch() {
  if (descriptor_ < 0) return;
  bool sending;
  {
    std::lock_guard lock(mutex_);
    sending = !outbox_.empty();
  }
  const short events =
      static_cast<short>((reading_ ? POLLIN | POLLRDHUP : 0) | (sending ? POLLOUT : 0));
  if (events == 0) {
    if (watched_) loop_.Unwatch(descriptor_);
    watched_ = false;
    return;
  }
  if (watched_ && events == watchedEvents_) return;
  std::weak_ptr<Connection> weak = weak_from_this();
  loop_.Watch(descriptor_, events, [weak](short revents) {
    if (auto self = weak.lock()) self->Ready(revents);
  });
  watched_ = true;
  watchedEvents_ = events;
}

void Connection::End() {
  Finish();
  if (activity_) activity_();
}

void Connection::Finish() {
  if (descriptor_ < 0) return;
  if (watched_) loop_.Unwatch(descriptor_);
  watched_ = false;
  // A socket closed with unread bytes in it is reset, not closed: what we
  // sent last could then be lost on the way. A hang-up reads them away.
  // (A far end that floods gets at most kHangUpReads chunks read.)
  if (closing_ && isSocket_) {
    char chunk[kReadChunk];
    for (int read = 0; read < kHangUpReads && recv(descriptor_, chunk, sizeof chunk, 0) > 0;
         ++read) {
    }
  }
  close(descriptor_);
  descriptor_ = -1;
  ended_ = true;
  {
    std::lock_guard lock(mutex_);
    outbox_.clear();
  }
  sent_.notify_all();
}

}  // namespace pc

// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/headless/live_script.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace headless {

namespace {

// More than the parser takes on one line: such a line is refused, not kept.
constexpr std::size_t kLongestKeptLine = 4097;

}  // namespace

LiveScript::LiveScript(int descriptor) : descriptor_(descriptor) {
  // The pipe must exist before the thread starts, since Read polls it from its first pass.
  if (::pipe(stopPipe_) != 0) throw std::runtime_error("cannot make a pipe for the script input");
  reader_ = std::thread([this] { Read(); });
}

LiveScript::~LiveScript() {
  const char stop = 0;
  // The byte ends the reader's poll, which has no timeout; a write broken off by a signal is
  // repeated, or the join below could wait forever. The pipe is closed only after the join, when
  // the reader no longer uses it.
  while (::write(stopPipe_[1], &stop, 1) < 0 && errno == EINTR) {
  }
  reader_.join();
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

void LiveScript::OnArrival(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

bool LiveScript::Take(std::vector<Step>& steps) {
  std::deque<std::string> lines;
  bool ended;
  {
    std::lock_guard lock(mutex_);
    // Lines and end flag are taken under one lock, so false is answered only together with the
    // last lines. Parsing happens outside the lock and does not hold up the reader.
    lines.swap(lines_);
    ended = ended_;
  }
  for (const std::string& line : lines) ParseScriptLine(++lineNumber_, line, steps);
  return !ended;
}

void LiveScript::Read() {
  char buffer[4096];
  for (;;) {
    pollfd watched[2] = {{descriptor_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[1].revents != 0) return;  // the run is over: nobody takes more
    const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) break;
    Add(buffer, static_cast<std::size_t>(count));
  }
  {
    std::lock_guard lock(mutex_);
    // Input that ends without a line feed still yields its last line.
    if (!partial_.empty()) lines_.push_back(std::move(partial_));
    ended_ = true;
  }
  Arrived();
}

void LiveScript::Add(const char* bytes, std::size_t count) {
  bool any = false;
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < count; ++i) {
      if (bytes[i] != '\n') partial_ += bytes[i];
      // After 4097 bytes without a line feed the piece is passed on, one byte over what the parser
      // takes, so partial_ cannot grow further.
      if (bytes[i] == '\n' || partial_.size() >= kLongestKeptLine) {
        lines_.push_back(std::exchange(partial_, std::string()));
        any = true;
      }
    }
  }
  if (any) Arrived();
}

void LiveScript::Arrived() {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    // The callback is copied under the lock and called without it, so that it may itself call
    // Take, which locks the same mutex.
    wake = wake_;
  }
  if (wake) wake();
}

}  // namespace headless

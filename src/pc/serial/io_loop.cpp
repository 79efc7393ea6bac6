#include "pc/serial/io_loop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

namespace pc {

IoLoop::IoLoop() {
  wakeDescriptor_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeDescriptor_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

IoLoop::~IoLoop() {
  Stop();
  close(wakeDescriptor_);
}

void IoLoop::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
    StartLocked();
  }
  Signal();
}

void IoLoop::Watch(int descriptor, short events, std::function<void(short)> ready) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    watches_[descriptor] = WatchEntry{events, std::move(ready)};
    StartLocked();
  }
  Signal();
}

void IoLoop::Unwatch(int descriptor) {
  {
    std::lock_guard lock(mutex_);
    watches_.erase(descriptor);
  }
  Signal();
  // Waiting for the callbacks of the current round to finish makes the end of
  // the watch final for the caller.
  if (!OnIoThread()) std::lock_guard dispatch(dispatchMutex_);
}

void IoLoop::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  Signal();
  if (thread_.joinable() && !OnIoThread()) thread_.join();
  std::lock_guard lock(mutex_);
  tasks_.clear();
  watches_.clear();
}

bool IoLoop::OnIoThread() const {
  return thread_.get_id() == std::this_thread::get_id();
}

void IoLoop::StartLocked() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void IoLoop::Signal() {
  const uint64_t one = 1;
  // A full counter already wakes the loop, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = write(wakeDescriptor_, &one, sizeof one);
}

void IoLoop::Run() {
  std::vector<pollfd> polled;
  for (;;) {
    polled.clear();
    polled.push_back({wakeDescriptor_, POLLIN, 0});
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      for (const auto& [descriptor, entry] : watches_) {
        polled.push_back({descriptor, entry.events, 0});
      }
    }
    if (poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((polled[0].revents & POLLIN) != 0) {
      uint64_t count;
      [[maybe_unused]] const ssize_t got = read(wakeDescriptor_, &count, sizeof count);
    }
    RunTasks();
    Dispatch(polled);
  }
}

void IoLoop::RunTasks() {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    ready.swap(tasks_);
  }
  std::lock_guard dispatch(dispatchMutex_);
  for (auto& task : ready) task();
}

void IoLoop::Dispatch(const std::vector<pollfd>& polled) {
  std::lock_guard dispatch(dispatchMutex_);
  for (std::size_t i = 1; i < polled.size(); ++i) {
    if (polled[i].revents == 0) continue;
    std::function<void(short)> ready;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // The watch may have ended since the poll began.
      const auto found = watches_.find(polled[i].fd);
      if (found == watches_.end()) continue;
      ready = found->second.ready;
    }
    ready(polled[i].revents);
  }
}

}  // namespace pc

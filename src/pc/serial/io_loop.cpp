/*
 * Runs posted tasks, timers and descriptor callbacks one after another on a single thread around
 * poll. Callers change the queues under mutex_ and then write to the eventfd, so that a sleeping
 * poll returns and the next round sees the change. Each round runs tasks, then due timers, then
 * ready watches, holding dispatchMutex_ but not mutex_, which lets a callback post or unwatch
 * without blocking itself. After Stop, new work is dropped, except that Call runs its task on the
 * caller's thread.
 */
#include "pc/serial/io_loop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <future>
#include <iterator>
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

void IoLoop::After(double delayMs, std::function<void()> task) {
  // The steady clock keeps timers right when the wall clock is set. A negative delay counts as
  // zero, and 0.25 ms becomes 250 microseconds.
  const auto due = std::chrono::steady_clock::now() +
                   std::chrono::microseconds(static_cast<int64_t>(std::max(0.0, delayMs) * 1000));
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    timers_.emplace(due, std::move(task));
    StartLocked();
  }
  Signal();
}

void IoLoop::Call(const std::function<void()>& task) {
  // Queueing and waiting here would block the very thread that has to run the task.
  if (OnIoThread()) {
    task();
    return;
  }
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  bool posted = false;
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      tasks_.push_back([&task, done] {
        task();
        done->set_value();
      });
      StartLocked();
      posted = true;
    }
  }
  if (!posted) {
    // No callback runs once the loop has stopped: the task is safe here.
    std::lock_guard dispatch(dispatchMutex_);
    task();
    return;
  }
  Signal();
  try {
    finished.get();
  } catch (const std::future_error&) {
    // Stop dropped the task before it ran.
    std::lock_guard dispatch(dispatchMutex_);
    task();
  }
}

void IoLoop::RunPosted() {
  {
    std::lock_guard lock(mutex_);
    // Without this check Call would start the thread just to run an empty task.
    if (!thread_.joinable() || stopping_) return;
  }
  Call([] {});
}

void IoLoop::OffThread(std::function<void()> work) {
  std::vector<Worker> finished;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // Workers that are done are joined here, so that a cable plugging in
    // again every second keeps no threads.
    const auto end = std::partition(workers_.begin(), workers_.end(),
                                    [](const Worker& worker) { return !*worker.done; });
    // Finished workers are moved out before the erase, since destroying a thread that is still
    // joinable ends the process. They are joined below, after mutex_ is released.
    std::move(end, workers_.end(), std::back_inserter(finished));
    workers_.erase(end, workers_.end());
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back(Worker{std::thread([work = std::move(work), done] {
                                work();
                                *done = true;
                              }),
                              done});
  }
  for (Worker& worker : finished) worker.thread.join();
}

void IoLoop::Watch(int descriptor, short events, std::function<void(short)> ready) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    watches_[descriptor] = WatchEntry{events, std::move(ready)};
    StartLocked();
  }
  // The running poll still has the old descriptor list; waking it makes the next round build a new
  // one.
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
  // The I/O thread cannot join itself; the thread then stays joinable, so a later Stop from
  // another thread gets past the early return and joins it.
  if (thread_.joinable() && !OnIoThread()) thread_.join();
  std::vector<Worker> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  // Joined without mutex_, because a worker handing back its result through Post needs that lock
  // to finish.
  for (Worker& worker : workers) {
    if (worker.thread.joinable()) worker.thread.join();
  }
  std::vector<std::function<void()>> dropped;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> droppedTimers;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so that whatever the tasks hold is destroyed after the lock is released.
    dropped.swap(tasks_);
    droppedTimers.swap(timers_);
    watches_.clear();
  }
}

bool IoLoop::OnIoThread() const {
  // Before the thread starts, thread_ has the empty id, which matches no running thread.
  return thread_.get_id() == std::this_thread::get_id();
}

void IoLoop::StartLocked() {
  // Callers hold mutex_, so two of them cannot both start a thread, and have checked stopping_, so
  // a stopped loop is not started again.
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
    if (poll(polled.data(), polled.size(), PollTimeoutMs()) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((polled[0].revents & POLLIN) != 0) {
      uint64_t count;
      // Reading sets the counter back to zero, or poll would keep returning at once. It comes
      // before the tasks are taken, so a later post leaves the counter set for the next poll.
      [[maybe_unused]] const ssize_t got = read(wakeDescriptor_, &count, sizeof count);
    }
    RunTasks();
    RunDueTimers();
    Dispatch(polled);
  }
}

int IoLoop::PollTimeoutMs() {
  std::lock_guard lock(mutex_);
  if (timers_.empty()) return -1;
  const auto left = timers_.begin()->first - std::chrono::steady_clock::now();
  const double leftMs = std::chrono::duration<double, std::milli>(left).count();
  // Rounded up: 0.4 ms waits 1 ms, where rounding down to 0 would spin until the timer is due.
  return leftMs <= 0 ? 0 : static_cast<int>(std::ceil(leftMs));
}

void IoLoop::RunDueTimers() {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    while (!timers_.empty() && timers_.begin()->first <= now && !stopping_) {
      due.push_back(std::move(timers_.begin()->second));
      timers_.erase(timers_.begin());
    }
  }
  std::lock_guard dispatch(dispatchMutex_);
  for (auto& task : due) task();
}

void IoLoop::RunTasks() {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // Tasks posted by these tasks wait for the next round, so they cannot hold off timers and
    // watches.
    ready.swap(tasks_);
  }
  std::lock_guard dispatch(dispatchMutex_);
  for (auto& task : ready) task();
}

void IoLoop::Dispatch(const std::vector<pollfd>& polled) {
  std::lock_guard dispatch(dispatchMutex_);
  // Entry 0 is the eventfd, which Run has already read.
  for (std::size_t i = 1; i < polled.size(); ++i) {
    if (polled[i].revents == 0) continue;
    std::function<void(short)> ready;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // The watch may have ended since the poll began.
      const auto found = watches_.find(polled[i].fd);
      if (found == watches_.end()) continue;
      // Copied, because the callback may unwatch its own descriptor and so erase the entry while
      // it is running.
      ready = found->second.ready;
    }
    ready(polled[i].revents);
  }
}

}  // namespace pc

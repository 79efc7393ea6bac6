// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Events from the I/O thread for a device on the machine's thread: pushed
// from any thread, each push waking the machine; taken on the machine's
// thread when the device is pumped. Shared, so that a late event of a
// device already gone lands in a box nobody reads.

#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace pc {

template <typename T>
class Mailbox {
 public:
  explicit Mailbox(std::function<void()> wake) : wake_(std::move(wake)) {}

  void Push(T event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
      waiting_ = true;
    }
    if (wake_) wake_();
  }

  std::vector<T> TakeAll() {
    std::vector<T> taken;
    if (!waiting_) return taken;
    std::lock_guard lock(mutex_);
    taken.swap(events_);
    waiting_ = false;
    return taken;
  }

 private:
  std::function<void()> wake_;
  std::mutex mutex_;
  std::vector<T> events_;
  std::atomic<bool> waiting_ = false;
};

// Closes the descriptors of the events nobody will take any more (a device
// going away with a caller or a call it has not yet seen).
template <typename T>
void CloseDescriptorsLeftIn(Mailbox<T>& box) {
  for (const T& event : box.TakeAll()) {
    if (event.descriptor >= 0) close(event.descriptor);
  }
}

}  // namespace pc

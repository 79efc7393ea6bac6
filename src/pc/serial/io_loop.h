#pragma once
// The one I/O thread of the serial devices: a poll loop over the descriptors
// the devices watch, woken through an eventfd when work is posted. Devices do
// their socket and descriptor work here and meet the UART through its locked
// sink, so the machine's thread never blocks on the outside world. The thread
// starts on first use.

#include <sys/poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pc {

class IoLoop {
 public:
  IoLoop();
  ~IoLoop();  // stops the thread
  IoLoop(const IoLoop&) = delete;
  IoLoop& operator=(const IoLoop&) = delete;

  // Runs `task` on the I/O thread, after the tasks posted before it.
  void Post(std::function<void()> task);
  // Runs `task` on the I/O thread once `delayMs` of real time has passed.
  void After(double delayMs, std::function<void()> task);
  // Runs `task` on the I/O thread and returns when it has run (at once when
  // called on the I/O thread, or when the loop has stopped).
  void Call(const std::function<void()>& task);
  // Returns once the tasks posted so far have run; at once when the thread
  // never started (nothing was posted) or has stopped.
  void RunPosted();
  // From now on calls `ready(revents)` on the I/O thread whenever `descriptor`
  // is ready for `events` (poll(2) flags), replacing an earlier watch of it.
  void Watch(int descriptor, short events, std::function<void(short)> ready);
  // Ends the watch. When it returns on another thread, no callback for the
  // descriptor is running and none will run.
  void Unwatch(int descriptor);
  // Runs `work` (slow, e.g. a name lookup) on a thread of its own, which Stop
  // joins; the work hands its result back with Post.
  void OffThread(std::function<void()> work);
  // Ends the thread; tasks not yet run are dropped. Idempotent.
  void Stop();

  bool OnIoThread() const;

 private:
  struct WatchEntry {
    short events;
    std::function<void(short)> ready;
  };

  void StartLocked();
  void Run();
  void Signal();
  void RunTasks();
  void RunDueTimers();
  int PollTimeoutMs();
  void Dispatch(const std::vector<pollfd>& polled);

  int wakeDescriptor_ = -1;
  std::mutex mutex_;  // guards the fields below
  // Held while callbacks run; recursive, so that a task Call runs in place
  // once the loop has stopped may end a watch.
  std::recursive_mutex dispatchMutex_;
  std::thread thread_;
  bool stopping_ = false;
  std::vector<std::function<void()>> tasks_;
  std::map<int, WatchEntry> watches_;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> timers_;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_;
};

}  // namespace pc

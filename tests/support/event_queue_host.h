#pragma once
// A host for unit tests: it delivers queued events one per wait, lets
// machine time jump to a wait's deadline, and switches the machine off when
// the program waits for an event and none is left.

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "pc/host.h"
#include "pc/machine.h"
#include "pc/program_stop.h"
#include "pc/settings.h"

namespace testing_support {

class EventQueueHost : public pc::Host {
 public:
  using Event = std::function<void(pc::Machine&)>;

  void Then(Event event) { events_.push_back(std::move(event)); }
  void SetMachine(pc::Machine* machine) { machine_ = machine; }
  int wakes() const { return wakes_; }

  double NowMs() override { return nowMs_; }
  void Wait(std::optional<double> deadlineMs) override {
    if (!events_.empty()) {
      Event event = std::move(events_.front());
      events_.pop_front();
      event(*machine_);
      return;
    }
    if (!deadlineMs) throw pc::PowerOff{};
    if (*deadlineMs > nowMs_) nowMs_ = *deadlineMs;
  }
  void Note(double, int, double) override {}
  void Wake() override { ++wakes_; }

 private:
  pc::Machine* machine_ = nullptr;
  std::deque<Event> events_;
  double nowMs_ = 0;
  std::atomic<int> wakes_ = 0;
};

// A machine on an EventQueueHost, installed as the current machine for the
// test's lifetime.
struct InstalledMachine {
  explicit InstalledMachine(pc::MachineSettings settings = {})
      : machine(host, settings, std::filesystem::temp_directory_path(),
                std::filesystem::temp_directory_path()) {
    host.SetMachine(&machine);
    pc::InstallMachine(&machine);
  }
  ~InstalledMachine() { pc::InstallMachine(nullptr); }

  EventQueueHost host;
  pc::Machine machine;
};

}  // namespace testing_support

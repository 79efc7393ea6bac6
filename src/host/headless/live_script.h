// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A script read as it comes: the lines of a pipe or a terminal, parsed one by
// one as they arrive, so that another process can drive the program step by
// step (`palace-rivers-headless -`). The steps are those of a script file;
// only their arrival differs.

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/script.h"

namespace headless {

// Steps that come after the parsed script, while the run goes on.
class StepFeed {
 public:
  virtual ~StepFeed() = default;
  // `wake` is called (from any thread) whenever a line arrives or the input ends.
  virtual void OnArrival(std::function<void()> wake) = 0;
  // Appends the steps of the lines that have arrived (throws ScriptError for a
  // bad one); false once the input has ended and every line was taken.
  virtual bool Take(std::vector<Step>& steps) = 0;
};

// Reads the lines of a descriptor on a thread of its own.
class LiveScript : public StepFeed {
 public:
  explicit LiveScript(int descriptor);
  ~LiveScript() override;
  LiveScript(const LiveScript&) = delete;
  LiveScript& operator=(const LiveScript&) = delete;

  void OnArrival(std::function<void()> wake) override;
  bool Take(std::vector<Step>& steps) override;

 private:
  void Read();
  // Splits `bytes` into lines; a line longer than any script line may be is
  // passed on as it stands, to be refused by the parser.
  void Add(const char* bytes, std::size_t count);
  void Arrived();

  int descriptor_;
  int stopPipe_[2] = {-1, -1};
  std::mutex mutex_;
  std::deque<std::string> lines_;  // guarded by mutex_
  bool ended_ = false;             // guarded by mutex_
  std::function<void()> wake_;     // guarded by mutex_
  std::string partial_;            // the reader thread's unfinished line
  int lineNumber_ = 0;
  std::thread reader_;
};

}  // namespace headless

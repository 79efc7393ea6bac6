// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One copy of the program in the soak: palace-rivers-headless driven line by
// line through its standard input ("-"), its text screen read back from its
// standard output. It is killed when the object goes.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace soak {

class HeadlessCopy {
 public:
  // Starts `program` in `folder` (its DOS directory) with `environment`
  // added to the soak's own.
  HeadlessCopy(const std::filesystem::path& program, std::filesystem::path folder,
               const std::vector<std::string>& environment);
  ~HeadlessCopy();
  HeadlessCopy(const HeadlessCopy&) = delete;
  HeadlessCopy& operator=(const HeadlessCopy&) = delete;

  // Script lines, each ended here by a line end.
  void Send(const std::vector<std::string>& lines);
  void SendLine(const std::string& line) { Send(std::vector<std::string>{line}); }
  // The text screen once the copy has carried out what it was sent and waits
  // for input (a "text -" line); nothing when it ended or did not answer.
  std::optional<std::vector<std::string>> Screen(std::chrono::seconds limit);
  // A file the copy wrote in its folder.
  std::string ReadFile(const std::string& name) const;
  // Why the copy stopped: its exit status and what it wrote to standard error.
  std::string Epitaph();
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::optional<std::string> ReadLine(std::chrono::steady_clock::time_point limit);

  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
  std::optional<int> status_;
};

}  // namespace soak

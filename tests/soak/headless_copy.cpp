// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "headless_copy.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace soak {

namespace {

// The rows of a text dump on the VGA screen the soak asks for.
constexpr int kTextRows = 30;

}  // namespace

HeadlessCopy::HeadlessCopy(const std::filesystem::path& program, std::filesystem::path folder,
                           const std::vector<std::string>& environment)
    : folder_(std::move(folder)) {
  int in[2], out[2];
  // Close-on-exec keeps these ends out of copies started later, which would otherwise hold this
  // copy's pipes open. The duplicates made by dup2 lack the flag and survive the exec.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error("no pipes for a copy");
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    // Opened before the chdir, so a relative folder still resolves from the soak's own directory.
    const int errors = ::open((folder_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(errors, 2);
    // From here a relative program path would be looked up inside the folder, hence the absolute
    // path main passes. Epitaph shows 126 for a failed chdir and 127 for a failed exec.
    if (::chdir(folder_.c_str()) != 0) ::_exit(126);
    // putenv keeps the pointer itself; the strings live until the exec replaces the process.
    for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
    ::execl(program.c_str(), program.c_str(), "-", nullptr);
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  input_ = in[1];
  output_ = out[0];
}

HeadlessCopy::~HeadlessCopy() {
  ::close(input_);
  ::close(output_);
  // A status means Epitaph has already reaped the process, and its number may belong to another by
  // now.
  if (!status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void HeadlessCopy::Send(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  // Kept beside the copy's files: the script a run left behind replays it.
  std::ofstream(folder_ / "script", std::ios::app) << text;
  std::size_t done = 0;
  // A pipe may take only part of the text, so the loop goes on from the bytes already written.
  while (done < text.size()) {
    const ssize_t count = ::write(input_, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;  // the copy has gone: Screen says so
    done += static_cast<std::size_t>(count);
  }
}

std::optional<std::string> HeadlessCopy::ReadLine(std::chrono::steady_clock::time_point limit) {
  for (;;) {
    // Lines already buffered are returned even past the limit. After a chunk "ab\ncd" the call
    // returns "ab" and keeps "cd" for the next one.
    const std::size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        limit - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd watched{output_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, where the time left is worked out afresh.
    if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[8192];
    const ssize_t count = ::read(output_, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    // End of output or a read error; an unfinished last line is not returned.
    if (count <= 0) return std::nullopt;
    buffered_.append(chunk, static_cast<std::size_t>(count));
  }
}

std::optional<std::vector<std::string>> HeadlessCopy::Screen(std::chrono::seconds limit) {
  SendLine("text -");
  // One deadline covers all the rows together, not each row.
  const auto end = std::chrono::steady_clock::now() + limit;
  std::vector<std::string> rows;
  while (static_cast<int>(rows.size()) < kTextRows) {
    std::optional<std::string> row = ReadLine(end);
    if (!row) return std::nullopt;
    rows.push_back(std::move(*row));
  }
  return rows;
}

std::string HeadlessCopy::ReadFile(const std::string& name) const {
  std::ifstream in(folder_ / name, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string HeadlessCopy::Epitaph() {
  if (!status_) {
    int status = 0;
    // WNOHANG keeps a copy that is still running from blocking the soak. A process can be reaped
    // only once, so the result is stored for later calls and the destructor.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // A death by signal becomes 128 plus its number, as shells report it: SIGKILL (9) gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  std::string said = ReadFile("stderr");
  while (!said.empty() && said.back() == '\n') said.pop_back();
  return (status_ ? "status " + std::to_string(*status_) : std::string("still running")) +
         (said.empty() ? "" : ": " + said);
}

}  // namespace soak

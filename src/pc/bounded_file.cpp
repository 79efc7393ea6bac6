/*
 * Reads a whole file into a string under a size limit, and prepares text for messages. The reader
 * opens the path first and then checks the open descriptor, so the file that was checked is the
 * one read. A scope guard closes the descriptor on each way out, exceptions included. The quoting
 * half shares no state with the reader.
 */
#include "pc/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pc {

namespace {

// A file descriptor closed at the end of its scope.
struct Descriptor {
  explicit Descriptor(int opened) : number(opened) {}
  int number;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (number >= 0) ::close(number);
  }
};

std::string Escape(unsigned char byte) {
  switch (byte) {
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    case '\n':
      return "\\n";
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    default:
      break;
  }
  if (byte >= 0x20 && byte != 0x7F) return std::string(1, static_cast<char>(byte));
  // Room for a backslash, "x", two digits and the closing NUL: byte 1Bh becomes \x1B.
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", byte);
  return hex;
}

}  // namespace

std::string ReadBoundedFile(const std::filesystem::path& path, std::uintmax_t largestBytes) {
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  const int descriptor = file.number;
  if (descriptor < 0) throw BoundedFileError(std::strerror(errno));
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    throw BoundedFileError("not a regular file");
  }
  if (static_cast<std::uintmax_t>(status.st_size) > largestBytes) {
    throw BoundedFileError("larger than " + std::to_string(largestBytes) + " bytes");
  }
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t done = 0;
  // A read may deliver only part of what was asked, so the loop goes on from `done`. Bytes
  // appended after the size was taken are not read, which keeps the result within the limit.
  while (done < text.size()) {
    const ssize_t count = ::read(descriptor, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw BoundedFileError(std::strerror(errno));
    if (count == 0) break;  // the file shrank while it was read
    done += static_cast<std::size_t>(count);
  }
  text.resize(done);
  return text;
}

std::string QuotedValue(std::string_view value) {
  std::string quoted = "\"";
  // The limit counts bytes before escaping, so 80 bytes of 01h are shown as 320 characters.
  const std::size_t shown = std::min(value.size(), kLongestQuotedValue);
  for (std::size_t i = 0; i < shown; ++i) quoted += Escape(static_cast<unsigned char>(value[i]));
  quoted += '"';
  if (shown < value.size()) quoted += "...";
  return quoted;
}

}  // namespace pc

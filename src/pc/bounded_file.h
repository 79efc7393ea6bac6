#pragma once
// Reading a small text file the user names (a script, a phonebook): only a
// regular file, opened without waiting (a FIFO without a writer or a device
// is refused at once), up to a size; and quoting a value from such a file in
// a message, so that a damaged or hostile file cannot flood or garble the
// terminal.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pc {

// Why a file could not be read: "not a regular file", "larger than N bytes"
// or the system's reason.
class BoundedFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of the regular file at `path`, at most `largestBytes`. Throws
// BoundedFileError.
std::string ReadBoundedFile(const std::filesystem::path& path, std::uintmax_t largestBytes);

// The longest a value is quoted in a message.
inline constexpr std::size_t kLongestQuotedValue = 80;

// `value` in double quotes, each control byte (below 20h, 7Fh) and a double
// quote or backslash written as an escape (\t, \r, \n, \", \\, \xNN), cut
// after kLongestQuotedValue characters of the value with "..." after the
// closing quote.
std::string QuotedValue(std::string_view value);

}  // namespace pc

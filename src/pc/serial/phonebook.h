#pragma once
// The modem's phonebook and the reading of a dial string. A book is text, one
// entry a line: `NUMBER HOST:PORT`; `#` starts a comment. Numbers match with
// blanks, '-', '(' and ')' ignored, so `555-1212` and `(555) 1212` are the
// same entry. Pure: reads no file and resolves no name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

inline constexpr uint16_t kTelnetPort = 23;
inline constexpr std::size_t kLongestPhonebookLine = 4096;

// Where a call goes: a host name or address (an IPv6 address without its
// brackets) and a TCP port.
struct DialTarget {
  std::string host;
  uint16_t port = kTelnetPort;
  bool operator==(const DialTarget&) const = default;
};

// `host`, `host:port`, `[v6-address]` or `[v6-address]:port`; nullopt when
// the text is none of these (empty host, port not 1-65535, unclosed bracket).
std::optional<DialTarget> ParseHostAndPort(std::string_view text);

// A number with blanks, '-', '(' and ')' removed.
std::string NormalizePhoneNumber(std::string_view number);

class Phonebook {
 public:
  Phonebook() = default;
  // Reads a book's text. A line that is not an entry, is longer than
  // kLongestPhonebookLine or holds a non-printing byte is skipped and named
  // in problems() ("line N: ...", the line quoted with QuotedValue), so one
  // bad line costs only itself.
  static Phonebook Parse(std::string_view text);

  // The entry whose number equals `number` once both are normalised.
  std::optional<DialTarget> Find(std::string_view number) const;
  const std::vector<std::string>& problems() const { return problems_; }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string number;  // normalised
    DialTarget target;
  };
  std::vector<Entry> entries_;
  std::vector<std::string> problems_;
};

// What a dial string (the text after `D`, the T/P modifier already removed;
// blanks ignored) calls: the book's entry for it, else the host it names. A
// string made only of digits and number punctuation that the book does not
// hold calls nothing (nullopt): it is a telephone number with no line behind
// it, where taken as a host it would be an IPv4 address in numeric form.
std::optional<DialTarget> ResolveDialString(std::string_view dial, const Phonebook& book);

}  // namespace pc

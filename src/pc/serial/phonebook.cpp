/*
 * Turns phonebook text into entries and dial strings into a host and port. Parse cuts the text
 * into lines, and each line ends as an entry, a problem message or, when blank or only a comment,
 * nothing. ResolveDialString asks the book first and reads the string as a host only when that
 * fails. Book addresses and dialled hosts go through the same ParseHostAndPort, so both follow the
 * same rules.
 */
#include "pc/serial/phonebook.h"

#include <algorithm>
#include <charconv>

#include "pc/bounded_file.h"

namespace pc {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The result is a view into the caller's text and lives no longer than that.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<uint16_t> ParsePort(std::string_view text) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars takes no sign or leading blank for an unsigned value and stops at the first
  // non-digit, so the test against `end` refuses "23x". A number too big for `value` comes back as
  // an error.
  if (text.empty() || error != std::errc() || stop != end || value < 1 || value > 65535) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

std::optional<DialTarget> MakeTarget(std::string_view host, std::string_view port) {
  if (host.empty() || std::ranges::any_of(host, IsBlank)) return std::nullopt;
  // An empty port means the default here, so callers refuse a colon with nothing after it before
  // they get this far.
  if (port.empty()) return DialTarget{std::string(host), kTelnetPort};
  std::optional<uint16_t> number = ParsePort(port);
  if (!number) return std::nullopt;
  return DialTarget{std::string(host), *number};
}

// Expects text that starts with '['. For "[::1]:80", close is 4, rest is ":80", the host is "::1"
// and the port "80". "[]" gives an empty host, which MakeTarget refuses.
std::optional<DialTarget> ParseBracketed(std::string_view text) {
  size_t close = text.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(close + 1);
  if (!rest.empty() && rest.front() != ':') return std::nullopt;
  if (rest == ":") return std::nullopt;
  return MakeTarget(text.substr(1, close - 1), rest.empty() ? rest : rest.substr(1));
}

// A byte no book line holds: a control character other than the tab (and
// the carriage return of a line end, taken off as a blank).
bool IsNonPrinting(char c) {
  // Unsigned, so that bytes from 80h up, as in UTF-8 text, pass; as a signed char they would be
  // negative and fall below 0x20.
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t' && c != '\r') || byte == 0x7F;
}

// What is wrong with a line before its entry is read, if anything.
std::optional<std::string> LineProblem(std::string_view line) {
  if (line.size() > kLongestPhonebookLine) {
    return "longer than " + std::to_string(kLongestPhonebookLine) + " bytes";
  }
  const auto bad = std::ranges::find_if(line, IsNonPrinting);
  if (bad != line.end()) {
    return "holds a non-printing byte " + QuotedValue(std::string_view(&*bad, 1)) + " at column " +
           std::to_string(bad - line.begin() + 1);
  }
  return std::nullopt;
}

// Characters a telephone number is written with.
bool IsNumberCharacter(char c) {
  return (c >= '0' && c <= '9') || IsBlank(c) || c == '-' || c == '(' || c == ')' || c == ',' ||
         c == '*' || c == '#';
}

}  // namespace

std::optional<DialTarget> ParseHostAndPort(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.front() == '[') return ParseBracketed(text);
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return MakeTarget(text, {});
  // More than one colon and no brackets: a bare IPv6 address.
  if (text.find(':', colon + 1) != std::string_view::npos) return MakeTarget(text, {});
  if (colon + 1 == text.size()) return std::nullopt;
  return MakeTarget(text.substr(0, colon), text.substr(colon + 1));
}

std::string NormalizePhoneNumber(std::string_view number) {
  std::string result;
  for (char c : number) {
    // ',', '*' and '#' stay, so "9,555" and "9555" are different numbers.
    if (!IsBlank(c) && c != '-' && c != '(' && c != ')') result += c;
  }
  return result;
}

Phonebook Phonebook::Parse(std::string_view text) {
  Phonebook book;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // Steps over the newline too; the limit covers a last line that has none.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (const std::optional<std::string> problem = LineProblem(line)) {
      book.problems_.push_back("line " + std::to_string(lineNumber) + ": " + *problem);
      continue;
    }
    // '#' cuts the line wherever it stands, so a number in the book can't contain one.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    // The address is the last word; the number may hold blanks.
    size_t split = line.find_last_of(" \t");
    // "(555) 1212 bbs:2323" splits before "bbs", giving number 5551212, host bbs and port 2323. A
    // line of one word leaves the number empty and is reported below.
    std::string number =
        split == std::string_view::npos ? "" : NormalizePhoneNumber(line.substr(0, split));
    std::optional<DialTarget> target =
        split == std::string_view::npos ? std::nullopt : ParseHostAndPort(line.substr(split + 1));
    if (number.empty() || !target) {
      book.problems_.push_back("line " + std::to_string(lineNumber) +
                               ": not \"NUMBER HOST:PORT\": " + QuotedValue(line));
      continue;
    }
    book.entries_.push_back({std::move(number), std::move(*target)});
  }
  return book;
}

std::optional<DialTarget> Phonebook::Find(std::string_view number) const {
  std::string wanted = NormalizePhoneNumber(number);
  // Parse keeps duplicate numbers, and the first in the book wins. An empty number finds nothing,
  // as Parse stores none.
  for (const Entry& entry : entries_) {
    if (entry.number == wanted) return entry.target;
  }
  return std::nullopt;
}

std::optional<DialTarget> ResolveDialString(std::string_view dial, const Phonebook& book) {
  dial = Trim(dial);
  if (dial.empty()) return std::nullopt;
  if (std::optional<DialTarget> entry = book.Find(dial)) return entry;
  if (std::ranges::all_of(dial, IsNumberCharacter)) return std::nullopt;
  std::string compact(dial);
  // MakeTarget refuses a host with blanks inside, so they are taken out first: "bbs : 23" becomes
  // "bbs:23".
  std::erase_if(compact, IsBlank);
  return ParseHostAndPort(compact);
}

}  // namespace pc

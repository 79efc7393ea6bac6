/*
 * Checks how a host and port are read from text, how a phonebook is parsed into numbers and
 * targets, and how a dialled string becomes a target. The tests build on each other: host-and-port
 * forms alone, then the same forms as the second field of a book line, then dial strings that try
 * the book before they count as a host. Bad input shows as an empty optional or as an entry in the
 * book's problems, and the good lines around it still count.
 */
#include "pc/serial/phonebook.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pc {
namespace {

TEST(Phonebook, ParsesHostAndPortForms) {
  struct Case {
    std::string text;
    std::optional<DialTarget> expected;
  };
  // A missing port means 23, and a given one must be 1 to 65535 with nothing after the digits.
  // Text with several colons and no brackets is an address as a whole, so "::1" is not host ":"
  // with port 1; brackets are what lets such an address carry a port.
  const std::vector<Case> cases = {
      {"bbs.example", DialTarget{"bbs.example", 23}},
      {"bbs.example:2323", DialTarget{"bbs.example", 2323}},
      {"127.0.0.1:1", DialTarget{"127.0.0.1", 1}},
      {"host:65535", DialTarget{"host", 65535}},
      {"[::1]:2323", DialTarget{"::1", 2323}},
      {"[fe80::1]", DialTarget{"fe80::1", 23}},
      {"::1", DialTarget{"::1", 23}},
      {"", std::nullopt},
      {":23", std::nullopt},
      {"host:", std::nullopt},
      {"host:0", std::nullopt},
      {"host:65536", std::nullopt},
      {"host:23x", std::nullopt},
      {"host:-5", std::nullopt},
      {"[::1", std::nullopt},
      {"[]:23", std::nullopt},
      {"[::1]23", std::nullopt},
      {"[::1]:", std::nullopt},
      {"two words:23", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseHostAndPort(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(Phonebook, FindsNumbersWithPunctuationIgnoredAndNamesBadLines) {
  const Phonebook book = Phonebook::Parse(
      "# the club's machines\n"
      "555-1212 bbs.example:2323\n"
      "  (555) 9876   [::1]:4000   # the upstairs machine\r\n"
      "\n"
      "42 localhost\n"
      "nothing-here\n"
      "77 host:99999\n"
      "7 host:7");
  EXPECT_EQ(book.size(), 4u);
  struct Case {
    std::string number;
    std::optional<DialTarget> expected;
  };
  // Lookup compares whole digit strings: "555121" is only the start of a number, and "77" stood on
  // a refused line, so neither finds anything.
  const std::vector<Case> cases = {
      {"5551212", DialTarget{"bbs.example", 2323}},
      {"555 12-12", DialTarget{"bbs.example", 2323}},
      {"(555)1212", DialTarget{"bbs.example", 2323}},
      {"5559876", DialTarget{"::1", 4000}},
      {"4-2", DialTarget{"localhost", 23}},
      {"7", DialTarget{"host", 7}},
      {"555121", std::nullopt},
      {"77", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(book.Find(c.number), c.expected) << c.number;
  const std::vector<std::string> problems = {
      "line 6: not \"NUMBER HOST:PORT\": \"nothing-here\"",
      "line 7: not \"NUMBER HOST:PORT\": \"77 host:99999\"",
  };
  EXPECT_EQ(book.problems(), problems);
}

// A line too long or with a non-printing byte costs only itself, is named by
// its number and is never echoed whole.
TEST(Phonebook, RefusesLongLinesAndNonPrintingBytesByLineNumber) {
  // The four bytes before and two after the run of 'h' put the line six over the limit.
  const std::string longLine = "555 " + std::string(kLongestPhonebookLine, 'h') + ":1";
  const Phonebook book = Phonebook::Parse("1 first:1\r\n" + longLine + "\n2 ho\x01st:2\n" +
                                          "3 \x1b[2J:3\n# a\x7f comment\n4\tlast:4\n");
  const std::vector<std::string> problems = {
      "line 2: longer than 4096 bytes",
      "line 3: holds a non-printing byte \"\\x01\" at column 5",
      "line 4: holds a non-printing byte \"\\x1B\" at column 3",
      "line 5: holds a non-printing byte \"\\x7F\" at column 4",
  };
  EXPECT_EQ(book.problems(), problems);
  EXPECT_EQ(book.size(), 2u);
  EXPECT_EQ(book.Find("1"), (DialTarget{"first", 1}));
  EXPECT_EQ(book.Find("4"), (DialTarget{"last", 4}));
  // The 200 bytes are under the length limit but lack a host, so the message quotes them; staying
  // below 140 proves the quote is cut.
  const Phonebook cut = Phonebook::Parse(std::string(200, 'x') + "\n");
  ASSERT_EQ(cut.problems().size(), 1u);
  EXPECT_LT(cut.problems()[0].size(), 140u) << cut.problems()[0];
}

TEST(Phonebook, ResolvesDialStringsThroughTheBookThenAsHosts) {
  const Phonebook book = Phonebook::Parse("555-1212 bbs.example:2323\n");
  struct Case {
    std::string dial;
    std::optional<DialTarget> expected;
  };
  // Blanks around the number or the colon are accepted here.
  const std::vector<Case> cases = {
      {"555-1212", DialTarget{"bbs.example", 2323}},
      {" 555 1212 ", DialTarget{"bbs.example", 2323}},
      {"other.example", DialTarget{"other.example", 23}},
      {"other.example : 99", DialTarget{"other.example", 99}},
      {"[::1]:2000", DialTarget{"::1", 2000}},
      // A telephone number the book does not hold has no line behind it.
      {"555-0000", std::nullopt},
      {"2323", std::nullopt},
      {"", std::nullopt},
      {"host:0", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveDialString(c.dial, book), c.expected) << '"' << c.dial << '"';
  }
}

}  // namespace
}  // namespace pc

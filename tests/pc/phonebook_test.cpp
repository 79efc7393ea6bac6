// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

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
      "line 6: not \"NUMBER HOST:PORT\": nothing-here",
      "line 7: not \"NUMBER HOST:PORT\": 77 host:99999",
  };
  EXPECT_EQ(book.problems(), problems);
}

TEST(Phonebook, ResolvesDialStringsThroughTheBookThenAsHosts) {
  const Phonebook book = Phonebook::Parse("555-1212 bbs.example:2323\n");
  struct Case {
    std::string dial;
    std::optional<DialTarget> expected;
  };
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

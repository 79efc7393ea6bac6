// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings file: an INI file read with inih, written with a comment for
// every setting.

#include <ini.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

#include "host/launch.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// A settings file is a few hundred bytes; a larger one is a mistake (a
// game or a picture named by --config), as is a line inih would cut.
constexpr std::uintmax_t kLargestFile = 64 * 1024;
constexpr std::size_t kLongestLine = 198;  // inih reads lines of up to 199 bytes with the line end
constexpr std::size_t kQuotedChars = 80;
constexpr std::size_t kCommentWidth = 78;

// `text` as a message may show it: control characters as \xNN, cut at 80.
std::string Quoted(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size() && i < kQuotedChars; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 0xF];
    } else {
      shown += static_cast<char>(c);
    }
  }
  if (text.size() > kQuotedChars) shown += "...";
  return shown;
}

// The file's text, or SettingsError for one that is no small regular file.
// A FIFO or a device is refused before it is opened, so that it cannot hold the start.
std::optional<std::string> ReadWhole(const fs::path& path, bool mustExist) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) {
    if (!mustExist) return std::nullopt;
    throw pc::SettingsError("cannot read the settings file " + path.string() + ": " +
                            (error ? error.message() : "no such file"));
  }
  const std::string prefix = "cannot read the settings file " + path.string() + ": ";
  if (!fs::is_regular_file(status)) throw pc::SettingsError(prefix + "not a regular file");
  if (fs::file_size(path, error) > kLargestFile) {
    throw pc::SettingsError(prefix + "larger than " + std::to_string(kLargestFile) + " bytes");
  }
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) throw pc::SettingsError(prefix + std::strerror(errno));
  return text;
}

// What inih's callbacks share: the text, where the reader is, the line it
// last gave (inih calls the handler for the line it read last) and the
// first error.
struct Parse {
  const fs::path* path;
  std::string_view text;
  std::size_t position = 0;
  int line = 0;
  pc::SettingValues* values;
  std::string error;

  std::string Where() const { return path->string() + ":" + std::to_string(line) + ": "; }
};

// fgets over the text, one line at a time.
char* ReadLine(char* buffer, int size, void* stream) {
  Parse& parse = *static_cast<Parse*>(stream);
  if (parse.position >= parse.text.size()) return nullptr;
  const std::size_t end = parse.text.find('\n', parse.position);
  const std::size_t next = end == std::string_view::npos ? parse.text.size() : end + 1;
  // Lines were checked against kLongestLine; the buffer holds them whole.
  const std::size_t length = std::min(next - parse.position, static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, parse.text.data() + parse.position, length);
  buffer[length] = 0;
  parse.position = next;
  ++parse.line;
  return buffer;
}

int TakeSetting(void* user, const char* section, const char* name, const char* value) {
  Parse& parse = *static_cast<Parse*>(user);
  if (!parse.error.empty()) return 0;
  const int row = pc::FindSetting(name);
  if (row < 0) {
    parse.error = parse.Where() + "\"" + Quoted(name) + "\" is no setting";
    return 0;
  }
  const pc::SettingInfo& info = pc::SettingsTable()[row];
  if (std::strcmp(section, info.section) != 0) {
    parse.error = parse.Where() + info.key + " belongs in [" + info.section + "], not in [" +
                  Quoted(section) + "]";
    return 0;
  }
  try {
    parse.values->Set(static_cast<std::size_t>(row), value);
  } catch (const pc::SettingsError& error) {
    parse.error = parse.Where() + pc::NotValid(info.key, Quoted(value), error);
    return 0;
  }
  return 1;
}

// The lines of the text, refusing by its number the first line too long for
// inih or holding a NUL.
std::vector<std::string_view> CheckedLines(const fs::path& path, std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = lines.emplace_back(text.substr(start, end - start));
    const std::string where = path.string() + ":" + std::to_string(lines.size()) + ": ";
    if (line.size() > kLongestLine) {
      throw pc::SettingsError(where + "the line is longer than " + std::to_string(kLongestLine) +
                              " bytes: \"" + Quoted(line) + "\"");
    }
    if (line.find('\0') != std::string_view::npos) {
      throw pc::SettingsError(where + "the line holds a NUL byte: \"" + Quoted(line) + "\"");
    }
    start = end + 1;
  }
  return lines;
}

// `text` as comment lines of at most kCommentWidth columns.
std::string Comment(std::string_view text) {
  std::string out;
  std::string line = "#";
  std::istringstream words{std::string(text)};
  for (std::string word; words >> word;) {
    if (line.size() > 1 && line.size() + 1 + word.size() > kCommentWidth) {
      out += line + "\n";
      line = "#";
    }
    line += " " + word;
  }
  return out + line + "\n";
}

}  // namespace

void ReadSettingsFile(const fs::path& path, bool mustExist, pc::SettingValues& values) {
  const std::optional<std::string> text = ReadWhole(path, mustExist);
  if (!text) return;
  const std::vector<std::string_view> lines = CheckedLines(path, *text);
  Parse parse{&path, *text, 0, 0, &values, {}};
  const int result = ini_parse_stream(ReadLine, &parse, TakeSetting, &parse);
  if (!parse.error.empty()) throw pc::SettingsError(parse.error);
  if (result != 0) {
    // A line inih could not read: no [section] and no KEY = VALUE. Its
    // number is the one inih gives, the reader having gone on past it.
    parse.line = result;
    const std::string_view line =
        result > 0 && result <= static_cast<int>(lines.size()) ? lines[result - 1] : "";
    throw pc::SettingsError(parse.Where() + "expected [SECTION] or KEY = VALUE, not \"" +
                            Quoted(line) + "\"");
  }
}

void WriteSettingsFile(const fs::path& path, const pc::SettingValues& values, pc::Binary binary) {
  std::ostringstream out;
  out << Comment(
      "The settings of Palace Rivers, read by palace-rivers and palace-rivers-headless "
      "at start. An option (--KEY) wins over the environment (PALACE_KEY), the "
      "environment over this file, this file over the default. A setting at its "
      "default is written as a comment, so that a later default reaches it.");
  const auto table = pc::SettingsTable();
  const char* section = "";
  for (std::size_t row = 0; row < table.size(); ++row) {
    const pc::SettingInfo& info = table[row];
    if (std::strcmp(section, info.section) != 0) {
      section = info.section;
      out << "\n[" << section << "]\n";
    }
    const char* fallback = pc::DefaultValue(info, binary);
    out << Comment(std::string(info.help) + ". Takes " + info.values + "; default " +
                   (*fallback == 0 ? "nothing" : fallback) + ".");
    out << (values.Text(row) == fallback ? "#" : "") << info.key << " = " << values.Text(row)
        << "\n";
  }
  std::error_code error;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
  // Written beside it and renamed, so that a failed write leaves the old file.
  const fs::path temporary = path.string() + ".new";
  std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
  file << out.str();
  file.close();
  if (!file || (fs::rename(temporary, path, error), error)) {
    fs::remove(temporary, error);
    throw LaunchError("cannot write the settings file " + path.string());
  }
}

}  // namespace host

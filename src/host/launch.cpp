// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/launch.h"

#include <getopt.h>

#include <iostream>
#include <string_view>
#include <system_error>
#include <utility>

namespace host {
namespace {

namespace fs = std::filesystem;

// The statuses SettleLaunch returns when the binary is not to run.
constexpr int kAnswered = 0;
constexpr int kMisuse = 2;
// The same folder name is used below the data, config and cache homes.
constexpr char kDataFolderName[] = "palace-rivers";
constexpr char kPicturesFolderName[] = "screenshots";

// getopt_long's codes for the options that are no setting, and the base of
// the settings' codes: a setting row's --KEY is kSettingCode + 2 * row, its
// --no-KEY the next one.
enum OptionCode : int {
  // The letters double as codes, so -h and --help arrive as the same value. The codes without a
  // letter start at 0x100, above any single-byte option letter.
  kHelp = 'h',
  kVersion = 'V',
  kConfig = 0x100,
  kWriteConfig,
  // Row 3, for instance, has 0x206 for --KEY and 0x207 for --no-KEY.
  kSettingCode = 0x200,
};

// What the command line asked, before any setting is read.
struct CommandLine {
  bool help = false;
  bool version = false;
  bool writeConfig = false;
  std::optional<fs::path> config;
  // Applied in this order, so a repeated option is set again by its later value.
  std::vector<std::pair<std::size_t, std::string>> settings;  // row, value, in order
  std::vector<std::string> operands;
};

void PrintUsage(const BinaryInfo& info, std::ostream& out) {
  out << "usage: " << info.name << " [OPTION]...";
  if (*info.operands != 0) out << " " << info.operands;
  out << "\nTry '" << info.name << " --help' for the options and the settings.\n";
}

// The long options, made from the settings table; `names` keeps the
// --no-KEY names alive while getopt reads them.
std::vector<option> LongOptions(std::vector<std::string>& names) {
  const auto table = pc::SettingsTable();
  names.clear();
  names.reserve(table.size());
  // Every name is in place before the first c_str() is taken below. Growing the vector afterwards
  // could move the strings and leave the option table with dangling pointers.
  for (const pc::SettingInfo& info : table) names.push_back(std::string("no-") + info.key);
  std::vector<option> options = {{"help", no_argument, nullptr, kHelp},
                                 {"version", no_argument, nullptr, kVersion},
                                 {"config", required_argument, nullptr, kConfig},
                                 {"write-config", no_argument, nullptr, kWriteConfig}};
  for (std::size_t row = 0; row < table.size(); ++row) {
    const int code = kSettingCode + 2 * static_cast<int>(row);
    // A row without a value name is a switch. Switches take no argument and are the rows that get
    // a --no-KEY form.
    const bool isSwitch = table[row].valueName == nullptr;
    options.push_back({table[row].key, isSwitch ? no_argument : required_argument, nullptr, code});
    if (isSwitch) options.push_back({names[row].c_str(), no_argument, nullptr, code + 1});
  }
  // getopt_long finds the end of the table by this all-zero entry.
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}

std::string ShortOptions() {
  std::string letters = "hV";
  for (const pc::SettingInfo& info : pc::SettingsTable()) {
    // A zero means the setting has no short form.
    if (info.shortOption == 0) continue;
    letters += info.shortOption;
    // The colon tells getopt that the letter takes a value.
    if (info.valueName != nullptr) letters += ':';
  }
  return letters;
}

// The setting row of a short option letter.
std::optional<std::size_t> RowOfLetter(int letter) {
  const auto table = pc::SettingsTable();
  for (std::size_t row = 0; row < table.size(); ++row) {
    if (table[row].shortOption == letter) return row;
  }
  return std::nullopt;
}

// Reads argv with getopt_long; false for an option it does not know or a
// missing value (getopt has said which on standard error).
bool ParseCommandLine(int argc, char** argv, CommandLine& line) {
  // Must outlive the getopt loop, because `options` points into these strings.
  std::vector<std::string> names;
  const std::vector<option> options = LongOptions(names);
  const std::string letters = ShortOptions();
  optind = 0;  // glibc: start afresh, so that a second call (a test) reads its own argv
  for (;;) {
    const int code = getopt_long(argc, argv, letters.c_str(), options.data(), nullptr);
    if (code == -1) break;
    if (code == kHelp) {
      line.help = true;
    } else if (code == kVersion) {
      line.version = true;
    } else if (code == kConfig) {
      line.config = optarg;
    } else if (code == kWriteConfig) {
      line.writeConfig = true;
    } else if (code >= kSettingCode) {
      // Halving drops the parity, which alone tells the two forms apart: 0x207 - 0x200 = 7 gives
      // row 3, and the odd remainder means negated.
      const std::size_t row = static_cast<std::size_t>(code - kSettingCode) / 2;
      const bool negated = (code - kSettingCode) % 2 == 1;
      const bool isSwitch = pc::SettingsTable()[row].valueName == nullptr;
      line.settings.emplace_back(row, isSwitch ? (negated ? "0" : "1") : optarg);
    } else if (const auto row = RowOfLetter(code)) {
      // getopt leaves optarg null for a letter without a value, so a switch is turned on; the
      // negated form exists as a long option.
      line.settings.emplace_back(*row, optarg != nullptr ? optarg : "1");
    } else {
      return false;
    }
  }
  // GNU getopt_long by default moves the operands behind the options, so they are what is left
  // from optind on.
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[i]);
  return true;
}

void ApplyOptions(const CommandLine& line, pc::SettingValues& values) {
  const auto table = pc::SettingsTable();
  for (const auto& [row, value] : line.settings) {
    try {
      values.Set(row, value);
    } catch (const pc::SettingsError& error) {
      // The message names the long option, also when the setting was given by its letter.
      throw pc::SettingsError(pc::NotValid(std::string("--") + table[row].key, value, error));
    }
  }
}

// $VARIABLE when it is an absolute path (the rule for the XDG variables),
// else FALLBACK below $HOME; nothing without either.
std::optional<fs::path> XdgFolder(const Lookup& lookup, const char* variable,
                                  const fs::path& fallback) {
  const char* xdg = lookup(variable);
  // A relative value is passed over: with XDG_CONFIG_HOME=conf and HOME=/home/u the config folder
  // is /home/u/.config.
  if (xdg != nullptr && fs::path(xdg).is_absolute()) return fs::path(xdg);
  const char* home = lookup("HOME");
  if (home == nullptr || *home == 0) return std::nullopt;
  return fs::path(home) / fallback;
}

void MakeFolder(const fs::path& folder, const char* what) {
  std::error_code error;
  fs::create_directories(folder, error);
  // create_directories reports no error for a folder that is already there. The second test
  // catches a path that is no folder although no error was given.
  if (error || !fs::is_directory(folder)) {
    throw LaunchError(std::string("cannot make the folder for the ") + what + " " +
                      folder.string() + ": " + (error ? error.message() : "not a folder"));
  }
}

// The settings the binary starts with, or the status to end with.
std::optional<int> ReadSettings(const BinaryInfo& info, const CommandLine& line,
                                const Lookup& lookup, pc::SettingValues& values) {
  // A file named with --config replaces the usual one; the two are not merged.
  const std::optional<fs::path> file = line.config ? line.config : SettingsFilePath(lookup);
  try {
    // The order is the precedence: file, then environment, then options, each setting over what
    // came before. A file named with --config must exist, unless --write-config is about to create
    // it.
    if (file) ReadSettingsFile(*file, line.config.has_value() && !line.writeConfig, values);
    pc::ApplyEnvironment(values, lookup);
    ApplyOptions(line, values);
  } catch (const pc::SettingsError& error) {
    std::cerr << info.name << ": " << error.what() << "\n";
    return kMisuse;
  }
  // No status means that the launch goes on.
  if (!line.writeConfig) return std::nullopt;
  if (!file) {
    std::cerr << info.name << ": no settings file to write: neither XDG_CONFIG_HOME nor HOME "
              << "is set (name one with --config FILE)\n";
    return kMisuse;
  }
  try {
    // The values written include those from the environment and the options, so adding an option
    // to --write-config stores it in the file.
    WriteSettingsFile(*file, values, info.binary);
  } catch (const LaunchError& error) {
    std::cerr << info.name << ": " << error.what() << "\n";
    return kMisuse;
  }
  std::cout << "wrote the settings to " << file->string() << "\n";
  return kAnswered;
}

}  // namespace

std::optional<int> SettleLaunch(const BinaryInfo& info, int argc, char** argv, const Lookup& lookup,
                                Launch& launch) {
  CommandLine line;
  if (!ParseCommandLine(argc, argv, line)) {
    PrintUsage(info, std::cerr);
    return kMisuse;
  }
  // Answered before any setting is read, so a malformed settings file does not stand in the way of
  // --help or --version.
  if (line.help) {
    std::cout << HelpText(info);
    return kAnswered;
  }
  if (line.version) {
    std::cout << info.name << " " << PALACE_VERSION << "\n";
    return kAnswered;
  }
  pc::SettingValues values(info.binary);
  if (const auto status = ReadSettings(info, line, lookup, values)) return status;
  // Counted after ReadSettings, so --write-config works without the operands a run needs.
  if (static_cast<int>(line.operands.size()) != info.operandCount) {
    PrintUsage(info, std::cerr);
    return kMisuse;
  }
  try {
    launch.settings = values.Machine();
    // The games folder must be settled first, as the pictures folder is derived from it. Both
    // calls may create folders on disk.
    launch.gamesFolder = GamesFolder(launch.settings.games, lookup);
    launch.picturesFolder = PicturesFolder(launch.settings.games, launch.gamesFolder);
  } catch (const pc::SettingsError& error) {
    std::cerr << info.name << ": " << error.what() << "\n";
    return kMisuse;
  } catch (const LaunchError& error) {
    std::cerr << info.name << ": " << error.what() << "\n";
    return kMisuse;
  }
  launch.operands = std::move(line.operands);
  return std::nullopt;
}

fs::path PictureFolder(const char* argv0) {
  std::error_code error;
  // On Linux this link names the running executable however it was started; argv[0] is the
  // fallback when it cannot be read.
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) executable = fs::absolute(argv0, error);
  const fs::path binFolder = executable.parent_path();
  // Any ".." is folded by text alone, without following links.
  const fs::path installed = (binFolder / PALACE_DATA_FROM_BIN).lexically_normal();
  // With the error code passed, a path that cannot be examined counts as absent and the
  // executable's own folder is used.
  if (fs::is_directory(installed, error)) return installed;
  return binFolder;
}

fs::path GamesFolder(const std::string& games, const Lookup& lookup) {
  if (games == "here") return fs::current_path();
  fs::path folder;
  if (games == "data") {
    const auto dataHome = XdgFolder(lookup, "XDG_DATA_HOME", fs::path(".local") / "share");
    if (!dataHome) {
      throw LaunchError(
          "games=data: neither XDG_DATA_HOME nor HOME is set to find the data folder");
    }
    folder = *dataHome / kDataFolderName;
  } else {
    // A relative name is tied to the current directory now: "saves" started in /tmp becomes
    // /tmp/saves. A "~" is not expanded.
    folder = fs::absolute(games);
  }
  MakeFolder(folder, "games");
  return folder;
}

fs::path PicturesFolder(const std::string& games, const fs::path& gamesFolder) {
  // With "here" or a named folder the pictures share the games' folder, which GamesFolder has
  // already settled.
  if (games != "data") return gamesFolder;
  const fs::path folder = gamesFolder / kPicturesFolderName;
  MakeFolder(folder, "pictures");
  return folder;
}

// Composes the path without touching the disk; the file need not exist.
std::optional<fs::path> SettingsFilePath(const Lookup& lookup) {
  const auto configHome = XdgFolder(lookup, "XDG_CONFIG_HOME", ".config");
  if (!configHome) return std::nullopt;
  return *configHome / kDataFolderName / "palace-rivers.conf";
}

std::optional<fs::path> ComposeCacheFolder(const Lookup& lookup) {
  // Being set is enough, even to an empty value.
  if (lookup("XCOMPOSECACHE") != nullptr) return std::nullopt;
  const char* home = lookup("HOME");
  std::error_code error;
  if (home != nullptr && *home != 0 && fs::is_directory(fs::path(home) / ".compose-cache", error)) {
    return std::nullopt;
  }
  const auto cacheHome = XdgFolder(lookup, "XDG_CACHE_HOME", ".cache");
  if (!cacheHome) return std::nullopt;
  return *cacheHome / kDataFolderName / "compose";
}

}  // namespace host

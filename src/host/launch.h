// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What both binaries settle before a machine is built: their command line,
// the settings (option, environment, settings file, default), the folder of
// the piece pictures and the folders the game saves and loads in.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/settings.h"

namespace host {

using Lookup = std::function<const char*(const char*)>;

// The folder for the games could not be chosen or made: the message says why.
class LaunchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BinaryInfo {
  const char* name;       // "palace-rivers"
  pc::Binary binary;      // whose defaults apply
  const char* operands;   // what follows the options in the usage line, "" for nothing
  int operandCount;       // how many operands a run takes
  const char* summary;    // one line: what the binary is
  const char* extraHelp;  // the binary's own part of --help (its keys, its script)
};

// What a run starts with.
struct Launch {
  pc::MachineSettings settings;
  std::filesystem::path gamesFolder;     // DOS's current directory
  std::filesystem::path picturesFolder;  // where Ctrl+F5's pictures go
  std::vector<std::string> operands;
};

// Reads the command line and the settings. Answers --help, --version and
// --write-config on standard output (status 0); a command line the binary
// does not take prints its usage line on standard error, and a malformed
// setting or a folder that cannot be made its message (status 2). Returns
// nothing when the binary is to run, with `launch` filled in.
std::optional<int> SettleLaunch(const BinaryInfo& info, int argc, char** argv, const Lookup& lookup,
                                Launch& launch);

// The folder of the piece pictures: share/palace-rivers beside the
// executable's bin folder when it is there (an installed binary), else the
// executable's own folder (the build tree).
std::filesystem::path PictureFolder(const char* argv0);

// DOS's current folder, where the game saves and loads, for the games
// setting: "data" the data folder ($XDG_DATA_HOME/palace-rivers,
// ~/.local/share/palace-rivers by default), "here" the current directory,
// anything else a folder of that name; made when missing. Throws LaunchError.
std::filesystem::path GamesFolder(const std::string& games, const Lookup& lookup);

// Where Ctrl+F5's pictures go: screenshots/ in the data folder, else beside
// the games. Made when missing; throws LaunchError.
std::filesystem::path PicturesFolder(const std::string& games,
                                     const std::filesystem::path& gamesFolder);

// $XDG_CONFIG_HOME/palace-rivers/palace-rivers.conf (~/.config when unset),
// or nothing when neither variable is set.
std::optional<std::filesystem::path> SettingsFilePath(const Lookup& lookup);

// Where libX11 may keep the window's parsed Compose table (XCOMPOSECACHE):
// $XDG_CACHE_HOME/palace-rivers/compose (~/.cache when unset). Nothing when
// the user keeps one already (XCOMPOSECACHE set, or ~/.compose-cache, which
// libX11 takes by itself) or when neither variable is set.
std::optional<std::filesystem::path> ComposeCacheFolder(const Lookup& lookup);

// Sets what the settings file at `path` says. A file that is not there
// changes nothing unless `mustExist`. Throws pc::SettingsError naming the
// file, the line and the value.
void ReadSettingsFile(const std::filesystem::path& path, bool mustExist, pc::SettingValues& values);

// Writes every setting of `values` to `path`, with a comment for each, the
// folder made when missing. Throws LaunchError.
void WriteSettingsFile(const std::filesystem::path& path, const pc::SettingValues& values,
                       pc::Binary binary);

// The text of --help.
std::string HelpText(const BinaryInfo& info);
// The README's table of the settings, in Markdown.
std::string SettingsMarkdown();
// The manual page's list of the settings, in roff.
std::string SettingsRoff();

}  // namespace host

#pragma once
// What both binaries settle before a machine is built: their command line, the
// folder of the piece pictures and the folder the game saves and loads in.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

// The folder for the games could not be chosen or made: the message says why.
class LaunchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BinaryInfo {
  const char* name;       // "palace-rivers"
  const char* operands;   // what follows the name in the usage line, "" for nothing
  int operandCount;       // how many operands a run takes
  const char* summary;    // one line: what the binary is
  const char* extraHelp;  // the binary's own part of --help (its keys, its script)
};

// Answers --help and --version on standard output (status 0) and anything
// else the binary does not take with its usage line on standard error
// (status 2). Returns nothing when the binary is to run, with `operands` set.
std::optional<int> AnswerCommandLine(const BinaryInfo& info, int argc, char** argv,
                                     std::vector<std::string>& operands);

// The folder of the piece pictures: share/palace-rivers beside the
// executable's bin folder when it is there (an installed binary), else the
// executable's own folder (the build tree).
std::filesystem::path PictureFolder(const char* argv0);

// DOS's current folder, where the game saves and loads: with PALACE_GAMES=data
// the data folder ($XDG_DATA_HOME/palace-rivers, ~/.local/share/palace-rivers
// by default; created when missing), unset or "here" the current directory.
// Throws LaunchError.
std::filesystem::path GamesFolder(const std::function<const char*(const char*)>& lookup);

}  // namespace host

#include "host/launch.h"

#include <iostream>
#include <string_view>
#include <system_error>

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr int kAnswered = 0;
constexpr int kMisuse = 2;
constexpr char kGamesVariable[] = "PALACE_GAMES";
constexpr char kDataFolderName[] = "palace-rivers";

constexpr char kSettingsHelp[] =
    "Settings (environment variables, read once at start):\n"
    "  PALACE_DISPLAYS    vga, hercules, vga,hercules or none   (default vga,hercules)\n"
    "  PALACE_MOUSE       1: a mouse driver is resident; 0: none (default 1)\n"
    "  PALACE_COM1..4     what hangs on each serial port: none  (default none)\n"
    "  PALACE_SCALE       window size as a whole multiple of the screen, 1 or more\n"
    "                     (default: the largest that fits the screen)\n"
    "  PALACE_FULLSCREEN  1: start in full screen; 0: in a window (default 0)\n"
    "  PALACE_GAMES       here: games are saved in the current directory (default);\n"
    "                     data: in $XDG_DATA_HOME/palace-rivers\n"
    "                     (~/.local/share/palace-rivers), created when missing\n"
    "\n"
    "Where games go: started from a terminal, the game saves and loads in the\n"
    "current directory. The desktop entry and `make run` set PALACE_GAMES=data,\n"
    "so games started there are kept in the data folder.\n";

void PrintUsage(const BinaryInfo& info, std::ostream& out) {
  out << "usage: " << info.name;
  if (*info.operands != 0) out << " " << info.operands;
  out << "\n       " << info.name << " --help | --version\n";
}

void PrintHelp(const BinaryInfo& info) {
  PrintUsage(info, std::cout);
  std::cout << "\n" << info.summary << "\n\n" << info.extraHelp << "\n" << kSettingsHelp;
}

bool IsOption(std::string_view argument) {
  return argument.size() > 1 && argument.front() == '-';
}

// $XDG_DATA_HOME when it is an absolute path (the rule for the variable),
// else ~/.local/share.
fs::path DataHome(const std::function<const char*(const char*)>& lookup) {
  const char* xdg = lookup("XDG_DATA_HOME");
  if (xdg != nullptr && fs::path(xdg).is_absolute()) return xdg;
  const char* home = lookup("HOME");
  if (home == nullptr || *home == 0) {
    throw LaunchError(std::string(kGamesVariable) +
                      "=data: neither XDG_DATA_HOME nor HOME is set to find the data folder");
  }
  return fs::path(home) / ".local" / "share";
}

}  // namespace

std::optional<int> AnswerCommandLine(const BinaryInfo& info, int argc, char** argv,
                                     std::vector<std::string>& operands) {
  operands.clear();
  bool misuse = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") {
      PrintHelp(info);
      return kAnswered;
    }
    if (argument == "--version") {
      std::cout << info.name << " " << PALACE_VERSION << "\n";
      return kAnswered;
    }
    if (IsOption(argument)) misuse = true;
    operands.emplace_back(argument);
  }
  if (misuse || static_cast<int>(operands.size()) != info.operandCount) {
    PrintUsage(info, std::cerr);
    return kMisuse;
  }
  return std::nullopt;
}

fs::path PictureFolder(const char* argv0) {
  std::error_code error;
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) executable = fs::absolute(argv0, error);
  const fs::path binFolder = executable.parent_path();
  const fs::path installed = (binFolder / PALACE_DATA_FROM_BIN).lexically_normal();
  if (fs::is_directory(installed, error)) return installed;
  return binFolder;
}

fs::path GamesFolder(const std::function<const char*(const char*)>& lookup) {
  const char* value = lookup(kGamesVariable);
  const std::string_view choice = value == nullptr ? "here" : value;
  if (choice == "here") return fs::current_path();
  if (choice != "data") {
    throw LaunchError(std::string(kGamesVariable) + "=" + std::string(choice) +
                      ": expected here (the current directory) or data (the data folder)");
  }
  const fs::path folder = DataHome(lookup) / kDataFolderName;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder)) {
    throw LaunchError("cannot make the folder for the games " + folder.string() + ": " +
                      error.message());
  }
  return folder;
}

}  // namespace host

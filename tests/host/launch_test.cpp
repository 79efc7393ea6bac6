// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The start of both binaries: the command line, the settings file, the
// environment and the defaults, their order, their messages and the folders.

#include "host/launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace host {
namespace {

namespace fs = std::filesystem;

// Each test gives SettleLaunch an argument list, a map in place of the process environment and,
// where wanted, a real settings file in a folder of its own, then checks what came back. Start is
// the fixture's one way in: it captures both output streams and packs them with the status and the
// filled Launch into an Outcome. Tests write the file and change the map before they call Start,
// and a second Start in the same test meets whatever the first left on disk. The last two tests
// call ComposeCacheFolder and SettingsMarkdown directly.
const BinaryInfo kWindow{"palace-rivers", pc::Binary::kWindow, "", 0, "summary", "extra\n"};
// This binary takes one operand, so tests that expect its launch to go on pass run.script; --help
// and --write-config end with status 0 without one.
const BinaryInfo kHeadless{
    "palace-rivers-headless", pc::Binary::kHeadless, "SCRIPT", 1, "summary", "extra\n"};

struct Outcome {
  // Empty when the launch may go on; otherwise the status to end with: 0 after help, version or a
  // written settings file, 2 after a refusal.
  std::optional<int> status;
  std::string out;
  std::string err;
  Launch launch;
};

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes running at the same time out of each other's folders.
    folder_ = fs::temp_directory_path() / ("launch_test_" + std::to_string(std::random_device{}()));
    // Only the settings folder is made here, since WriteSettings creates a file but no folders.
    // The data and home folders are left out, so a test can see whether the launch makes what it
    // needs.
    fs::create_directories(folder_ / "config" / "palace-rivers");
    environment_ = {{"XDG_CONFIG_HOME", (folder_ / "config").string()},
                    {"XDG_DATA_HOME", (folder_ / "data").string()},
                    {"HOME", (folder_ / "home").string()}};
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path SettingsFile() const {
    return folder_ / "config" / "palace-rivers" / "palace-rivers.conf";
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before Start
  // reads it. Opening truncates, so a loop can write one case over another.
  void WriteSettings(const std::string& text) { std::ofstream(SettingsFile()) << text; }

  Outcome Start(const BinaryInfo& info, std::vector<std::string> arguments) {
    // Option parsing begins at argv[1], so the name has to fill argv[0]. The insert comes before
    // any pointer is taken, because it may move the strings.
    arguments.insert(arguments.begin(), info.name);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // The null ends the array as main's argv does; it is not counted in the size passed below.
    argv.push_back(nullptr);
    Outcome outcome;
    // gtest allows one capture per stream at a time, so both must be ended before Start is called
    // again.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    outcome.status = SettleLaunch(
        info, static_cast<int>(arguments.size()), argv.data(),
        [&](const char* name) -> const char* {
          const auto it = environment_.find(name);
          // As with getenv, an unset variable gives nullptr and one set to nothing gives "". The
          // pointer holds only while the map entry is unchanged.
          return it == environment_.end() ? nullptr : it->second.c_str();
        },
        outcome.launch);
    // The capture works on the file descriptor and would miss text still held in the stream.
    std::cout.flush();
    outcome.out = testing::internal::GetCapturedStdout();
    outcome.err = testing::internal::GetCapturedStderr();
    return outcome;
  }

  fs::path folder_;
  std::map<std::string, std::string> environment_;
};

TEST_F(LaunchTest, AnOptionWinsOverTheVariableTheVariableOverTheFileTheFileOverTheDefault) {
  struct Case {
    const char* file;      // the scale in the settings file, or nullptr
    const char* variable;  // PALACE_SCALE, or nullptr
    const char* option;    // --scale, or nullptr
    int scale;
  };
  // The file says 2, the variable 3 and the option 4, so the scale read back tells which source
  // won. With no source it is 0, a number --scale itself refuses.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, 0}, {"2", nullptr, nullptr, 2},
      {"2", "3", nullptr, 3},         {"2", "3", "4", 4},
      {nullptr, "3", "4", 4},         {"2", nullptr, "4", 4},
      {nullptr, "3", nullptr, 3},
  };
  for (const Case& c : cases) {
    // The cases share one folder and one map, so the last case's file and variable must go first.
    // Removing a file that is not there is no error.
    fs::remove(SettingsFile());
    if (c.file) WriteSettings(std::string("[window]\nscale = ") + c.file + "\n");
    environment_.erase("PALACE_SCALE");
    if (c.variable) environment_["PALACE_SCALE"] = c.variable;
    std::vector<std::string> arguments;
    if (c.option) arguments = {"--scale", c.option};
    const Outcome outcome = Start(kWindow, arguments);
    ASSERT_FALSE(outcome.status) << outcome.err;
    EXPECT_EQ(outcome.launch.settings.scale, c.scale)
        << (c.file ? c.file : "-") << " " << (c.variable ? c.variable : "-") << " "
        << (c.option ? c.option : "-");
  }
}

TEST_F(LaunchTest, TheFileSetsEverySection) {
  WriteSettings(
      "; a comment\n"
      "[machine]\ndisplays = hercules\nmouse = 0\n"
      "[serial]\ncom1 = none\ncom2 = modem:listen=off\nphonebook = book.txt  ; inline comment\n"
      "[window]\nscale = 3\nfullscreen = 1\n"
      "[files]\ngames = here\n");
  const Outcome outcome = Start(kWindow, {});
  ASSERT_FALSE(outcome.status) << outcome.err;
  const pc::MachineSettings& settings = outcome.launch.settings;
  EXPECT_FALSE(settings.hasVga);
  // The value replaces the default list vga,hercules as a whole, so naming hercules alone takes
  // the VGA card away.
  EXPECT_TRUE(settings.hasHercules);
  EXPECT_FALSE(settings.hasMouse);
  // The array counts from 0: com[0] is COM1.
  EXPECT_EQ(settings.com[0].kind, pc::SerialDeviceKind::kNone);
  EXPECT_EQ(settings.com[1].kind, pc::SerialDeviceKind::kModem);
  // The exact comparison also shows that the inline comment and the blanks before it are cut off.
  EXPECT_EQ(settings.com[1].phonebook, "book.txt") << "the file's phonebook fills in the modem's";
  EXPECT_EQ(settings.scale, 3);
  EXPECT_TRUE(settings.fullscreen);
  EXPECT_EQ(outcome.launch.gamesFolder, fs::current_path());
}

TEST_F(LaunchTest, AModemsOwnPhonebookWinsOverTheFilesPhonebook) {
  WriteSettings("[serial]\nphonebook = shared.txt\n");
  // Both modems come from the command line and the shared phonebook from the file, so the filling
  // in has to work across sources: COM1 keeps own.txt and COM2, which names none, gets shared.txt.
  const Outcome outcome = Start(kWindow, {"--com1", "modem:phonebook=own.txt", "--com2", "modem"});
  ASSERT_FALSE(outcome.status) << outcome.err;
  EXPECT_EQ(outcome.launch.settings.com[0].phonebook, "own.txt");
  EXPECT_EQ(outcome.launch.settings.com[1].phonebook, "shared.txt");
}

TEST_F(LaunchTest, AMalformedFileLineNamesTheFileTheLineAndTheValueAndStopsWithStatusTwo) {
  struct Case {
    const char* text;
    const char* message;  // after "FILE:"
  };
  const Case cases[] = {
      {"[window]\nscale = 99\n", "2: scale=\"99\" is not valid: expected fit or a whole number"},
      {"[serial]\n\ncom1 = mdoem\n", "3: com1=\"mdoem\" is not valid: expected none, modem"},
      {"[serial]\ncom5 = none\n", "2: \"com5\" is no setting"},
      {"[window]\ncom1 = none\n", "2: com1 belongs in [serial], not in [window]"},
      {"scale = 2\n", "1: scale belongs in [window], not in []"},
      {"[window]\nscale\n", "2: expected [SECTION] or KEY = VALUE, not \"scale\""},
      {"[window\n", "1: expected [SECTION] or KEY = VALUE, not \"[window\""},
      {"[files]\ngames = a\x01z\n", "2: games=\"a\\x01z\" is not valid"},
      {"[window]\nfullscreen = yes\nscale = 0\n", "2: fullscreen=\"yes\" is not valid"},
  };
  for (const Case& c : cases) {
    WriteSettings(c.text);
    const Outcome outcome = Start(kWindow, {});
    EXPECT_EQ(outcome.status, 2) << c.text;
    EXPECT_NE(outcome.err.find(SettingsFile().string() + ":" + c.message), std::string::npos)
        << c.text << "\n"
        << outcome.err;
  }
}

TEST_F(LaunchTest, ALineTooLongForTheReaderIsRefusedWhole) {
  // The key and its equals sign take 12 bytes, so the line is 312 long, well over the limit of
  // 198.
  WriteSettings("[serial]\nphonebook = " + std::string(300, 'x') + "\n");
  const Outcome outcome = Start(kWindow, {});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find(":2: the line is longer than 198 bytes"), std::string::npos)
      << outcome.err;
}

TEST_F(LaunchTest, NoSettingsFileIsNoErrorButANamedOneMustBeThere) {
  // SetUp made the folder but no file in it, so this is the missing default file, which is passed
  // over in silence.
  const Outcome quiet = Start(kWindow, {});
  EXPECT_FALSE(quiet.status) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  const Outcome named = Start(kWindow, {"--config", (folder_ / "missing.conf").string()});
  EXPECT_EQ(named.status, 2);
  EXPECT_NE(named.err.find("missing.conf"), std::string::npos) << named.err;
}

TEST_F(LaunchTest, ASettingsFileThatIsNoRegularFileIsRefusedWithoutWaitingOnIt) {
  const fs::path fifo = folder_ / "fifo.conf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading blocks until a writer comes, and /dev/zero never ends, so a launch
  // that simply read them would hang this test, not fail it.
  for (const fs::path& path : {fifo, fs::path("/dev/zero"), folder_}) {
    const Outcome outcome = Start(kWindow, {"--config", path.string()});
    EXPECT_EQ(outcome.status, 2) << path;
    EXPECT_NE(outcome.err.find("not a regular file"), std::string::npos) << outcome.err;
  }
}

TEST_F(LaunchTest, WriteConfigWritesTodaysValuesThatReadBackTheSame) {
  // One value comes from the environment and the others from options, to show that the written
  // file gathers both.
  environment_["PALACE_MOUSE"] = "0";
  const Outcome written =
      Start(kWindow, {"--com1", "tcp:127.0.0.1:2400", "-f", "--scale=2", "--write-config"});
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_NE(written.out.find(SettingsFile().string()), std::string::npos) << written.out;
  std::ifstream in(SettingsFile());
  std::stringstream text;
  text << in.rdbuf();
  // The leading line break ties each match to the start of a line, so "#com1 = ..." would not pass
  // for "com1 = ...". Settings left at their defaults are written behind a #.
  for (const char* line : {"\ncom1 = tcp:127.0.0.1:2400\n", "\nfullscreen = 1\n", "\nscale = 2\n",
                           "\nmouse = 0\n", "\n#displays = vga,hercules\n", "\n#games = data\n",
                           "\n[serial]\n", "# the display cards the machine has"}) {
    EXPECT_NE(text.str().find(line), std::string::npos) << line << "\n" << text.str();
  }
  // Without this the variable would still turn the mouse off, and the last check would prove
  // nothing about the file.
  environment_.erase("PALACE_MOUSE");
  const Outcome read = Start(kWindow, {});
  ASSERT_FALSE(read.status) << read.err;
  EXPECT_EQ(read.launch.settings.com[0].kind, pc::SerialDeviceKind::kCableConnect);
  EXPECT_TRUE(read.launch.settings.fullscreen);
  EXPECT_EQ(read.launch.settings.scale, 2);
  EXPECT_FALSE(read.launch.settings.hasMouse);
}

TEST_F(LaunchTest, AHeadlessWriteKeepsTheWindowsDefaultForTheGames) {
  // The headless default for games is the current folder. Written as a live value, it would be
  // read back by the window binary and displace that one's own default, data.
  ASSERT_EQ(Start(kHeadless, {"--write-config"}).status, 0);
  const Outcome window = Start(kWindow, {});
  ASSERT_FALSE(window.status) << window.err;
  EXPECT_EQ(window.launch.settings.games, "data");
}

TEST_F(LaunchTest, OptionsInTheGnuStyle) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<int> status;
    bool fullscreen;
  };
  // Of two opposite switches the later one wins. The refusals are an unknown option, a missing
  // value, an operand the window binary does not take, and a value given to a switch.
  const Case cases[] = {
      {{"-f"}, std::nullopt, true},
      {{"--fullscreen"}, std::nullopt, true},
      {{"-f", "--no-fullscreen"}, std::nullopt, false},
      {{"--no-fullscreen", "--fullscreen"}, std::nullopt, true},
      {{"--fullscr"}, std::nullopt, true},  // a unique abbreviation, as getopt_long takes it
      {{"-h"}, 0, false},
      {{"-V"}, 0, false},
      {{"--bogus"}, 2, false},
      {{"--scale"}, 2, false},
      {{"extra"}, 2, false},
      {{"--fullscreen=1"}, 2, false},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Start(kWindow, c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.arguments[0] << outcome.err;
    if (!c.status) {
      EXPECT_EQ(outcome.launch.settings.fullscreen, c.fullscreen) << c.arguments[0];
    }
    // An empty status compares unequal to 2, so launches that go on skip this.
    if (c.status == 2) {
      EXPECT_NE(outcome.err.find("usage: palace-rivers"), std::string::npos) << c.arguments[0];
    }
  }
  // An option after the operand is still read as an option, so operands holds the script alone.
  const Outcome script = Start(kHeadless, {"--com2", "none", "run.script", "--mouse"});
  ASSERT_FALSE(script.status) << script.err;
  EXPECT_EQ(script.launch.operands, std::vector<std::string>{"run.script"});
}

TEST_F(LaunchTest, AMalformedOptionOrVariableNamesItselfAndTheValue) {
  const Outcome option = Start(kWindow, {"--scale", "0"});
  EXPECT_EQ(option.status, 2);
  EXPECT_NE(option.err.find("--scale=\"0\" is not valid: expected"), std::string::npos)
      << option.err;
  environment_["PALACE_COM3"] = "modem:bogus";
  const Outcome variable = Start(kWindow, {});
  EXPECT_EQ(variable.status, 2);
  EXPECT_NE(variable.err.find("PALACE_COM3=\"modem:bogus\" is not valid"), std::string::npos)
      << variable.err;
}

TEST_F(LaunchTest, TheHelpNamesEverySettingWithItsValuesAndDefault) {
  for (const BinaryInfo* info : {&kWindow, &kHeadless}) {
    const Outcome outcome = Start(*info, {"--help"});
    ASSERT_EQ(outcome.status, 0);
    // Walking the table itself means that a setting added to it is checked here with no change to
    // the test.
    for (const pc::SettingInfo& setting : pc::SettingsTable()) {
      for (const std::string& text :
           {std::string("--") + setting.key, pc::VariableName(setting),
            std::string("[") + setting.section + "] " + setting.key,
            std::string("Default: ") + (*pc::DefaultValue(setting, info->binary) == 0
                                            ? "nothing"
                                            : pc::DefaultValue(setting, info->binary))}) {
        EXPECT_NE(outcome.out.find(text), std::string::npos) << info->name << ": " << text;
      }
    }
  }
}

TEST_F(LaunchTest, TheGamesAndThePicturesGoWhereTheSettingSays) {
  struct Case {
    const BinaryInfo* info;
    std::string games;  // --games, or "" for the default
    fs::path gamesFolder;
    fs::path picturesFolder;
  };
  const fs::path data = folder_ / "data" / "palace-rivers";
  // Pictures get a screenshots folder of their own only under the data folder; elsewhere they lie
  // beside the games. The words here and data select a folder by meaning, while a full path is
  // taken as it stands.
  const Case cases[] = {
      {&kWindow, "", data, data / "screenshots"},
      {&kWindow, "here", fs::current_path(), fs::current_path()},
      {&kWindow, (folder_ / "mine").string(), folder_ / "mine", folder_ / "mine"},
      {&kHeadless, "", fs::current_path(), fs::current_path()},
      {&kHeadless, "data", data, data / "screenshots"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments;
    if (!c.games.empty()) arguments = {"--games", c.games};
    if (c.info == &kHeadless) arguments.push_back("run.script");
    const Outcome outcome = Start(*c.info, arguments);
    ASSERT_FALSE(outcome.status) << outcome.err;
    EXPECT_EQ(outcome.launch.gamesFolder, c.gamesFolder) << c.games;
    EXPECT_EQ(outcome.launch.picturesFolder, c.picturesFolder) << c.games;
    // The launch has to make the folder: SetUp creates neither data nor mine.
    EXPECT_TRUE(fs::is_directory(c.picturesFolder)) << c.picturesFolder;
  }
}

TEST_F(LaunchTest, TheDataFolderNeedsAHomeOrXdgDataHome) {
  environment_.erase("XDG_DATA_HOME");
  environment_.erase("HOME");
  // An empty file sets nothing, so games stays at the window's default, data, which cannot be
  // placed without either variable.
  std::ofstream(folder_ / "empty.conf").close();
  const Outcome outcome = Start(kWindow, {"--config", (folder_ / "empty.conf").string()});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("neither XDG_DATA_HOME nor HOME"), std::string::npos) << outcome.err;
}

// libX11 keeps the Compose table where the user keeps it already, else in
// the program's cache folder.
TEST_F(LaunchTest, TheComposeTableIsKeptInTheCacheFolderUnlessTheUserKeepsItElsewhere) {
  struct Case {
    std::map<std::string, std::string> environment;
    bool homeCacheExists;
    // Empty when no folder is to be set: XCOMPOSECACHE is given, .compose-cache exists in the home
    // folder, or there is no home to build a path from.
    std::optional<fs::path> folder;
  };
  const std::string home = (folder_ / "home").string();
  const Case cases[] = {
      {{{"HOME", home}}, false, folder_ / "home" / ".cache" / "palace-rivers" / "compose"},
      {{{"HOME", home}, {"XDG_CACHE_HOME", (folder_ / "cache").string()}},
       false,
       folder_ / "cache" / "palace-rivers" / "compose"},
      // Not an absolute path: the XDG rule says to take the default.
      {{{"HOME", home}, {"XDG_CACHE_HOME", "cache"}},
       false,
       folder_ / "home" / ".cache" / "palace-rivers" / "compose"},
      {{{"HOME", home}, {"XCOMPOSECACHE", "/elsewhere"}}, false, std::nullopt},
      {{{"HOME", home}}, true, std::nullopt},
      {{}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // Clears away a .compose-cache left by an earlier case, which would change the answer of the
    // next.
    fs::remove_all(folder_ / "home");
    if (c.homeCacheExists) fs::create_directories(folder_ / "home" / ".compose-cache");
    const auto folder = ComposeCacheFolder([&](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(folder, c.folder) << (c.folder ? c.folder->string() : "none");
  }
}

// The README's settings table is the one the binaries' help is made from.
TEST(SettingsDocumentTest, TheReadmeShowsTheSettingsTable) {
  // If the README cannot be opened, the text stays empty and the search below fails, so a wrong
  // path does not pass unnoticed.
  std::ifstream in(std::string(PALACE_TEST_DATA) + "/../README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  const std::string table = SettingsMarkdown();
  EXPECT_NE(readme.str().find(table), std::string::npos)
      << "README.md's table of settings differs from the settings table; it should read "
         "(build/bin/settings_doc markdown):\n"
      << table;
}

}  // namespace
}  // namespace host

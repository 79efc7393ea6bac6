// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// palace-rivers: the program in a desktop window.
//
// Exit status: the program's own (0 after Quit); the program's status after an
// immediate stop, once the last screen has been seen; 0 when the window is
// closed while the program runs (the machine is switched off); 2 for a
// malformed setting, a platform failure the program did not trap, an internal
// error, no window to open, or a command line it does not take.

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "frame/program.h"
#include "host/launch.h"
#include "host/sdl/sdl_host.h"
#include "pc/code_page_437.h"
#include "pc/machine.h"
#include "pc/platform_error.h"
#include "pc/program_stop.h"
#include "pc/settings.h"
#include "pc/text_screen.h"

namespace {

constexpr int kSetupFailed = 2;
constexpr int kUntrappedError = 2;

const host::BinaryInfo kInfo{
    "palace-rivers",
    pc::Binary::kWindow,
    "",
    0,
    "Palace Rivers: xiangqi (Chinese chess) for two people, in a window.",
    "Keys: arrows move the cursor, Enter picks a piece up and puts it down (or click\n"
    "it), T takes a move back, N new game, G give up, S and L save and load a game,\n"
    "H help, F10 or the right button the menu, Q or Esc quit. Alt+Enter toggles\n"
    "full screen, Ctrl+Pause is Ctrl-Break, Ctrl+F5 saves a picture of the screen\n"
    "(palace-rivers-N.png) in the pictures' folder.\n"};

// The window's title is UTF-8 (its em dash): Xlib converts it through the
// character set of the program's locale, which is "C" until it is chosen.
// The user's locale is taken, and C.UTF-8 for the characters where that is
// not UTF-8.
void TakeUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Whether the screen already shows `cp437`: the program printed its message
// itself before it stopped. The rows are read as one text, as a long message
// wraps from row to row.
bool ScreenShows(const pc::TextScreen& text, const std::string& cp437) {
  std::string screen;
  for (int row = 1; row <= text.rows(); ++row) screen += text.RowText(row);
  return screen.find(cp437) != std::string::npos;
}

void ShowStopMessage(pc::TextScreen& text, const std::string& message) {
  const std::string cp437 = pc::Utf8ToCp437(message);
  if (!ScreenShows(text, cp437)) text.Print(cp437, true);
}

// Shows the last screen until a key or the window is closed, once the machine
// (and its serial connections) is gone. The message is on that screen too, as
// DOS writes it where the program left the cursor, unless the program
// printed it itself.
int StopAfterMessage(host::SdlHost& host, std::unique_ptr<pc::Machine>& machine,
                     const std::string& message, int status) {
  std::cerr << "palace-rivers: " << message << "\n";
  if (machine) ShowStopMessage(machine->text(), message);
  host.KeepLastFrame();
  pc::InstallMachine(nullptr);
  host.Attach(nullptr);
  machine.reset();
  host.HoldLastFrame();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  TakeUtf8Locale();
  host::Launch launch;
  if (const auto status = host::SettleLaunch(kInfo, argc, argv, std::getenv, launch)) {
    return *status;
  }
  const pc::MachineSettings& settings = launch.settings;
  const std::filesystem::path& gamesFolder = launch.gamesFolder;
  std::unique_ptr<host::SdlHost> host;
  try {
    host = std::make_unique<host::SdlHost>(settings, launch.picturesFolder);
  } catch (const host::SdlError& error) {
    std::cerr << "palace-rivers: " << error.what() << "\n";
    return kSetupFailed;
  }
  std::unique_ptr<pc::Machine> machine;
  try {
    machine =
        std::make_unique<pc::Machine>(*host, settings, gamesFolder, host::PictureFolder(argv[0]));
    host->Attach(machine.get());
    pc::InstallMachine(machine.get());
    const int status = RunProgram();
    pc::InstallMachine(nullptr);
    return status;
  } catch (const pc::PowerOff&) {
    pc::InstallMachine(nullptr);
    return 0;
  } catch (const pc::ProgramStop& stop) {
    return StopAfterMessage(*host, machine, stop.message, stop.status);
  } catch (const pc::PlatformError& error) {
    return StopAfterMessage(
        *host, machine,
        std::string(error.what()) + " (error " + std::to_string(error.number()) + ")",
        kUntrappedError);
  } catch (const pc::SettingsError& error) {
    // A serial port setting is parsed when the machine wires its devices.
    std::cerr << "palace-rivers: " << error.what() << "\n";
    return kSetupFailed;
  } catch (const std::exception& error) {
    return StopAfterMessage(*host, machine, std::string("internal error: ") + error.what(),
                            kUntrappedError);
  }
}

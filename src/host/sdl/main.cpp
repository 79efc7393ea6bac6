// palace-rivers: the program in a desktop window.
//
// Exit status: the program's own (0 after Quit); the program's status after an
// immediate stop, once the last screen has been seen; 0 when the window is
// closed while the program runs (the machine is switched off); 2 for a
// malformed setting, a platform failure the program did not trap, an internal
// error, or no window to open.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "frame/program.h"
#include "host/sdl/sdl_host.h"
#include "pc/machine.h"
#include "pc/platform_error.h"
#include "pc/program_stop.h"
#include "pc/settings.h"

namespace {

constexpr int kSetupFailed = 2;
constexpr int kUntrappedError = 2;

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path();
  return executable.parent_path();
}

// Shows the last screen until a key or the window is closed, once the machine
// (and its serial connections) is gone.
int StopAfterMessage(host::SdlHost& host, std::unique_ptr<pc::Machine>& machine,
                     const std::string& message, int status) {
  std::cerr << "palace-rivers: " << message << "\n";
  host.KeepLastFrame();
  pc::InstallMachine(nullptr);
  host.Attach(nullptr);
  machine.reset();
  host.HoldLastFrame();
  return status;
}

}  // namespace

int main() {
  pc::MachineSettings settings;
  try {
    settings = pc::ReadMachineSettings([](const char* name) { return std::getenv(name); });
  } catch (const pc::SettingsError& error) {
    std::cerr << "palace-rivers: " << error.what() << "\n";
    return kSetupFailed;
  }
  std::unique_ptr<host::SdlHost> host;
  try {
    host = std::make_unique<host::SdlHost>(settings);
  } catch (const host::SdlError& error) {
    std::cerr << "palace-rivers: " << error.what() << "\n";
    return kSetupFailed;
  }
  std::unique_ptr<pc::Machine> machine;
  try {
    machine = std::make_unique<pc::Machine>(*host, settings, std::filesystem::current_path(),
                                            ProgramFolder());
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

// palace-rivers-headless SCRIPT: the game on the headless host.

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "frame/program.h"
#include "host/headless/headless_run.h"
#include "pc/settings.h"

namespace {

std::filesystem::path ProgramFolder(const char* argv0) {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) exe = std::filesystem::absolute(argv0, error);
  return exe.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: palace-rivers-headless SCRIPT\n";
    return headless::kFailureStatus;
  }
  std::string script;
  try {
    script = headless::ReadScriptFile(argv[1]);
  } catch (const std::runtime_error& error) {
    std::cerr << "palace-rivers-headless: " << error.what() << "\n";
    return headless::kFailureStatus;
  }
  headless::RunOptions options;
  try {
    options.settings = pc::ReadMachineSettings([](const char* name) { return std::getenv(name); });
  } catch (const pc::SettingsError& error) {
    std::cerr << error.what() << "\n";
    return headless::kFailureStatus;
  }
  options.workFolder = std::filesystem::current_path();
  options.programFolder = ProgramFolder(argv[0]);
  options.keepPictures = false;
  headless::RunResult result = headless::RunHeadless(script, options, RunProgram);
  std::cerr << result.errorOutput;
  return result.status;
}

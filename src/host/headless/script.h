// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The headless host's script: one command a line, parsed up front into the
// single steps a person would take (one key press, one button change...).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/serial_script.h"
#include "pc/keyboard.h"

namespace headless {

enum class StepKind {
  Key,         // key: a key press into the type-ahead buffer
  CtrlBreak,   // Ctrl+Pause on the keyboard
  MoveMouse,   // x, y
  Button,      // button, down
  Wait,        // ms of machine time pass
  Idle,        // nothing: the program already runs until it waits for input
  Screenshot,  // file
  Text,        // file ("-" for standard output)
  Sounds,      // file
  Serial,      // a line for the scripted serial device
};

struct Step {
  StepKind kind;
  int lineNumber;
  pc::KeyWord key{};
  int x = 0;
  int y = 0;
  int button = 0;       // 0 left, 1 right, 2 middle
  int alsoButton = -1;  // a second button that changes in the same instant, or -1
  bool down = false;
  int ms = 0;  // of a wait: whole milliseconds
  std::string file;
  SerialCommand serial;
};

// A line the parser refuses; what() names the line number.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int lineNumber, const std::string& problem);
  int lineNumber() const { return lineNumber_; }

 private:
  int lineNumber_;
};

// The key a script names: a name of the key table (Enter, F1, Ctrl+A...) or
// one printable character; nothing for Ctrl+Break or an unknown name.
std::optional<pc::KeyWord> KeyByName(std::string_view name);

// The key a person types for one code page 437 character.
pc::KeyWord KeyForCharacter(uint8_t character);

// Throws ScriptError for the first bad line, a line longer than 4096 bytes
// or a script of more than 100 000 steps.
std::vector<Step> ParseScript(std::string_view text);
// Appends the steps of one line (without its '\n'; a '\r' before it is
// dropped); throws ScriptError for a bad or too long line.
void ParseScriptLine(int lineNumber, std::string_view line, std::vector<Step>& steps);

// The most a script file may hold.
inline constexpr std::uintmax_t kLargestScriptBytes = 1 << 20;

// The text of the script file at `path`, which must be a regular file of at
// most kLargestScriptBytes; it is opened without waiting (a FIFO or a device
// is refused at once). Throws std::runtime_error saying what is wrong.
std::string ReadScriptFile(const std::filesystem::path& path);

// Writes the output of script line `lineNumber` to the file `name` in
// `outputFolder`, or to `out` when the name is "-". Throws PlatformError 75
// ("script line N: cannot write NAME") when the file is not written in full.
void WriteScriptOutput(int lineNumber, const std::string& name, std::string_view bytes,
                       const std::filesystem::path& outputFolder, std::ostream& out);

}  // namespace headless

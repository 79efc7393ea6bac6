#pragma once
// The script lines for the scripted serial device:
//   serial COMn attach            a scripted device on COM n (switched on, no carrier)
//   serial COMn carrier on|off    raises or drops its carrier-detect line
//   serial COMn send TEXT         the rest of the line to the program; \xNN is
//                                 the byte NN (hex), \\ a backslash
//   serial COMn sent FILE         writes what the program sent to it so far
//                                 ("-" for standard output)

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace pc {
class Machine;
}

namespace headless {

enum class SerialAction { Attach, Carrier, Send, Sent };

struct SerialCommand {
  SerialAction action = SerialAction::Attach;
  int com = 1;  // 1 to 4
  bool carrierOn = false;
  std::string bytes;  // Send: the bytes, escapes resolved
  std::string file;   // Sent
};

// Whether a script line is a serial line (its first word is "serial").
bool IsSerialLine(std::string_view line);
// Parses a serial line; throws ScriptError naming `lineNumber`.
SerialCommand ParseSerialLine(int lineNumber, std::string_view line);
// Carries the command out on `machine`. Send and Carrier are input the
// program sees; Attach and Sent are not. Throws ScriptError when COM n has no
// scripted device, PlatformError when the file cannot be written.
void RunSerialCommand(int lineNumber, const SerialCommand& command, pc::Machine& machine,
                      const std::filesystem::path& outputFolder, std::ostream& out);
// Whether the program sees the command as input (it ends an idle wait).
bool IsSerialInput(const SerialCommand& command);

}  // namespace headless

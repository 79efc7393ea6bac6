// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The script lines for the scripted serial device:
//   serial COMn attach            a scripted device on COM n (switched on, no carrier)
//   serial COMn carrier on|off    raises or drops its carrier-detect line
//   serial COMn send TEXT         the rest of the line to the program; \xNN is
//                                 the byte NN (hex), \\ a backslash
//   serial COMn sent FILE         writes what the program sent to COM n so far
//                                 ("-" for standard output), whatever the device
//   serial COMn received FILE     writes what COM n's device delivered to the program so far
//   serial COMn address FILE      writes the address COM n's modem or cable listens on
//   serial COMn await TEXT        runs the program until TEXT (escapes as in send)
//                                 has arrived from COM n after what the last await matched
//   serial COMn await-carrier on|off   the same for the carrier-detect line
// The two awaits are carried out by the host (they run the program).

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace pc {
class Machine;
}

namespace headless {

enum class SerialAction { Attach, Carrier, Send, Sent, Received, Address, Await, AwaitCarrier };

struct SerialCommand {
  SerialAction action = SerialAction::Attach;
  int com = 1;  // 1 to 4
  bool carrierOn = false;
  std::string bytes;  // Send, Await: the bytes, escapes resolved
  std::string file;   // Sent, Received, Address
};

// Whether a script line is a serial line (its first word is "serial").
bool IsSerialLine(std::string_view line);
// Parses a serial line; throws ScriptError naming `lineNumber`.
SerialCommand ParseSerialLine(int lineNumber, std::string_view line);
// Carries the command out on `machine` (not the awaits). Send and Carrier
// are input the program sees; the others are not. Throws ScriptError when
// COM n has no scripted device (Carrier, Send) or does not listen (Address),
// PlatformError when the file cannot be written.
void RunSerialCommand(int lineNumber, const SerialCommand& command, pc::Machine& machine,
                      const std::filesystem::path& outputFolder, std::ostream& out);
// Whether the program sees the command as input (it ends an idle wait).
bool IsSerialInput(const SerialCommand& command);
// Whether the command is an await, which the host carries out.
bool IsSerialAwait(const SerialCommand& command);
// Bytes as a script writes them: printable ASCII as it is, the rest \xNN.
std::string EscapedForScript(std::string_view bytes);

}  // namespace headless

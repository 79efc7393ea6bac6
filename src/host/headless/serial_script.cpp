/*
 * Parses one serial line of a script into a SerialCommand and, as a separate step, carries that
 * command out on the machine. Parsing needs no machine: it checks the form of the line and
 * resolves the escapes. What is plugged into a port is looked up when the command runs, so an
 * attach must have run on a port before a send or carrier for it. The sent and received logs and
 * the listening address leave through WriteScriptOutput. The awaits are parsed here, but running
 * one does nothing.
 */
#include "host/headless/serial_script.h"

#include <memory>
#include <optional>
#include <vector>

#include "host/headless/script.h"
#include "pc/code_page_437.h"
#include "pc/machine.h"
#include "pc/platform_error.h"
#include "pc/serial/scripted_device.h"
#include "pc/serial/serial_ports.h"
#include "pc/text_screen.h"

namespace headless {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Splits off the next blank-separated word of `rest`.
std::string_view NextWord(std::string_view& rest) {
  // At the end of the line the word comes back empty, which callers take as a missing argument.
  std::size_t start = 0;
  while (start < rest.size() && IsBlank(rest[start])) ++start;
  std::size_t end = start;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::string_view word = rest.substr(start, end - start);
  // The blank that ended the word stays in `rest`. Send and await rely on this: they drop exactly
  // one character, so "send  hi" with two blanks yields " hi".
  rest.remove_prefix(end);
  return word;
}

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

class SerialLineParser {
 public:
  explicit SerialLineParser(int lineNumber) : lineNumber_(lineNumber) {}

  SerialCommand Parse(std::string_view line) {
    std::string_view rest = line;
    // The first word is dropped unchecked; IsSerialLine is the test for it.
    NextWord(rest);  // "serial"
    SerialCommand command;
    command.com = ParsePort(NextWord(rest));
    const std::string_view action = NextWord(rest);
    if (action == "attach") {
      command.action = SerialAction::Attach;
      ExpectEnd(rest, "serial COMn attach");
    } else if (action == "carrier") {
      command.action = SerialAction::Carrier;
      const std::string_view state = NextWord(rest);
      if (state != "on" && state != "off") Fail("expected: serial COMn carrier on|off");
      command.carrierOn = state == "on";
      ExpectEnd(rest, "serial COMn carrier on|off");
    } else if (action == "send") {
      command.action = SerialAction::Send;
      // With nothing after the action `rest` is empty, and remove_prefix(1) on an empty view would
      // be undefined.
      if (!rest.empty()) rest.remove_prefix(1);  // the blank after "send"
      // The text runs to the end of the line, without ExpectEnd: trailing blanks and a '#' are
      // part of the bytes.
      command.bytes = Unescape(rest);
      if (command.bytes.empty()) Fail("expected: serial COMn send TEXT");
    } else if (action == "await") {
      command.action = SerialAction::Await;
      if (!rest.empty()) rest.remove_prefix(1);  // the blank after "await"
      command.bytes = Unescape(rest);
      if (command.bytes.empty()) Fail("expected: serial COMn await TEXT");
    } else if (action == "await-carrier") {
      command.action = SerialAction::AwaitCarrier;
      const std::string_view state = NextWord(rest);
      if (state != "on" && state != "off") Fail("expected: serial COMn await-carrier on|off");
      command.carrierOn = state == "on";
      ExpectEnd(rest, "serial COMn await-carrier on|off");
    } else if (action == "sent" || action == "received" || action == "address") {
      command.action = action == "sent"       ? SerialAction::Sent
                       : action == "received" ? SerialAction::Received
                                              : SerialAction::Address;
      const std::string form = "serial COMn " + std::string(action) + " FILE";
      // One word, so a file name cannot contain a blank.
      command.file = std::string(NextWord(rest));
      if (command.file.empty()) Fail("expected: " + form);
      ExpectEnd(rest, form.c_str());
    } else {
      Fail("unknown serial action \"" + std::string(action) +
           "\" (attach, carrier, send, sent, received, address, await or await-carrier)");
    }
    return command;
  }

 private:
  // [[noreturn]] lets ParsePort end in a call to Fail without returning a value.
  [[noreturn]] void Fail(const std::string& problem) { throw ScriptError(lineNumber_, problem); }

  int ParsePort(std::string_view word) {
    // The length test comes first, so word[3] exists and "COM12" is refused. "COM3" and "com3"
    // give 3; mixed case such as "Com3" does not pass.
    if (word.size() == 4 && (word.substr(0, 3) == "COM" || word.substr(0, 3) == "com") &&
        word[3] >= '1' && word[3] <= '4') {
      return word[3] - '0';
    }
    Fail("the port \"" + std::string(word) + "\" is not COM1 to COM4");
  }

  void ExpectEnd(std::string_view rest, const char* form) {
    std::string_view extra = NextWord(rest);
    // A word that begins with '#' starts a comment, so "attach # modem" passes while "attach
    // modem" fails.
    if (!extra.empty() && extra[0] != '#') Fail(std::string("expected: ") + form);
  }

  // Text stands for its code page 437 bytes; \xNN and \\ for themselves.
  std::string Unescape(std::string_view text) {
    // Plain text gathers in `literal` and is converted a run at a time, since one UTF-8 character
    // may span several chars. Escaped bytes go straight to `bytes`: \x82 stays the byte 0x82
    // whatever the code page.
    std::string bytes;
    std::string literal;
    auto flush = [&] {
      bytes += pc::Utf8ToCp437(literal);
      literal.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\\') {
        literal.push_back(text[i]);
        continue;
      }
      // The text before the escape must be converted first, or the escaped byte would land ahead
      // of it.
      flush();
      if (i + 1 < text.size() && text[i + 1] == '\\') {
        bytes.push_back('\\');
        ++i;
        continue;
      }
      std::optional<int> high, low;
      // Both digits must lie within the text. For "\x4" at the end, i + 3 is past it, the digits
      // stay unset and the line is refused.
      if (i + 3 < text.size() && text[i + 1] == 'x') {
        high = HexDigit(text[i + 2]);
        low = HexDigit(text[i + 3]);
      }
      if (!high || !low) Fail("a backslash starts \\xNN (two hex digits) or \\\\");
      // \x1B gives 1 * 16 + 11 = 27.
      bytes.push_back(static_cast<char>(*high * 16 + *low));
      // Together with the loop's own ++i this steps over the four characters of \xNN.
      i += 3;
    }
    flush();
    return bytes;
  }

  int lineNumber_;
};

pc::ScriptedDevice& ScriptedDeviceOn(int lineNumber, int com, pc::Machine& machine) {
  // The cast of a pointer yields null for a device of another kind, which becomes a script error
  // here instead of a std::bad_cast.
  auto* device = dynamic_cast<pc::ScriptedDevice*>(&machine.serial().device(com));
  if (device == nullptr) {
    throw ScriptError(lineNumber, "COM" + std::to_string(com) +
                                      " has no scripted device (attach one first: serial COM" +
                                      std::to_string(com) + " attach)");
  }
  return *device;
}

}  // namespace

bool IsSerialLine(std::string_view line) {
  std::string_view rest = line;
  return NextWord(rest) == "serial";
}

SerialCommand ParseSerialLine(int lineNumber, std::string_view line) {
  return SerialLineParser(lineNumber).Parse(line);
}

// Attach is not input, although it changes the port.
bool IsSerialInput(const SerialCommand& command) {
  return command.action == SerialAction::Send || command.action == SerialAction::Carrier;
}

bool IsSerialAwait(const SerialCommand& command) {
  return command.action == SerialAction::Await || command.action == SerialAction::AwaitCarrier;
}

// The reverse of Unescape for bytes: a backslash doubles, and bytes from 0x7F up are written in
// hex, so reading the text back involves no code page conversion. The bytes 'A', 0x0D become
// A\x0D.
std::string EscapedForScript(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and its shift would index before
    // kHex.
    const auto byte = static_cast<uint8_t>(c);
    if (byte == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      text.push_back(c);
    } else {
      text += "\\x";
      text.push_back(kHex[byte >> 4]);
      text.push_back(kHex[byte & 0x0F]);
    }
  }
  return text;
}

void RunSerialCommand(int lineNumber, const SerialCommand& command, pc::Machine& machine,
                      const std::filesystem::path& outputFolder, std::ostream& out) {
  switch (command.action) {
    case SerialAction::Attach:
      // Each attach builds a new device and hands its ownership to the serial ports.
      machine.serial().Attach(command.com, std::make_unique<pc::ScriptedDevice>());
      return;
    case SerialAction::Carrier:
      ScriptedDeviceOn(lineNumber, command.com, machine).SetCarrier(command.carrierOn);
      return;
    case SerialAction::Send:
      ScriptedDeviceOn(lineNumber, command.com, machine).Send(command.bytes);
      return;
    case SerialAction::Sent:
      // The log belongs to the UART, so no scripted device is needed on the port.
      machine.serial().uart(command.com).ReadSentLog([&](std::string_view sent) {
        WriteScriptOutput(lineNumber, command.file, sent, outputFolder, out);
      });
      return;
    case SerialAction::Received:
      // The pump comes before the read, so the log written is the one that stands after it.
      machine.PumpDevices();
      machine.serial().uart(command.com).ReadReceivedLog([&](std::string_view received) {
        WriteScriptOutput(lineNumber, command.file, received, outputFolder, out);
      });
      return;
    case SerialAction::Address: {
      // Asked of whatever device is on the port; an empty answer means it does not listen.
      const std::optional<std::string> address =
          machine.serial().device(command.com).ListenAddress();
      if (!address) {
        throw ScriptError(lineNumber, "COM" + std::to_string(command.com) + " does not listen");
      }
      WriteScriptOutput(lineNumber, command.file, *address + "\n", outputFolder, out);
      return;
    }
    case SerialAction::Await:
    case SerialAction::AwaitCarrier:
      return;  // the host's
  }
}

}  // namespace headless

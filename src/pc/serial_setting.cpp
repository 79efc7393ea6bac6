/*
 * Turns the text that describes one serial port into a SerialSetting, and addresses back into
 * text. ParseSerialSetting makes a SettingReader for a single value; its Read trims the text,
 * picks a branch by the leading keyword and hands on what follows it. The branch readers cut that
 * remainder at commas, and the modem and cable ones share ReadAddress. A mistake found on the way
 * ends in Fail, whose SettingsError unwinds the whole parse, so a half-filled setting never
 * reaches the caller.
 */
#include "pc/serial_setting.h"

#include <charconv>
#include <optional>
#include <vector>

#include "pc/bounded_file.h"
#include "pc/settings.h"

namespace pc {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr uint16_t kModemPortBase = 2322;

// Shifts only A to Z, whatever the locale: 'M' (77) becomes 'm' (109), and other bytes pass
// through.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Only `text` is lowered, so `prefix` must be written in lower case; a capital in it could never
// match.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view keyword) {
  return text.size() == keyword.size() && StartsWithIgnoringCase(text, keyword);
}

// Gives a view into the same characters, not a copy. A value of blanks alone becomes empty,
// matches no keyword in Read and is refused there.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Returns at least one item, so callers may read items[0] without a size check. Empty items are
// kept: "a,,b" gives three, and the readers refuse the empty one.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> items;
  while (true) {
    const std::size_t comma = text.find(',');
    items.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return items;
    text.remove_prefix(comma + 1);
  }
}

class SettingReader {
 public:
  // ReadModem takes the port number back from the last character of variable_, so `com` must be a
  // single digit.
  SettingReader(int com, std::string_view value)
      : variable_("PALACE_COM" + std::to_string(com)), value_(value) {}

  SerialSetting Read() {
    const std::string_view text = Trimmed(value_);
    SerialSetting setting;
    if (EqualsIgnoringCase(text, "none")) return setting;
    // A bare "modem" is told apart from "modem:", which yields one empty option and is therefore
    // refused.
    if (EqualsIgnoringCase(text, "modem")) return ReadModem({}, false);
    if (StartsWithIgnoringCase(text, "modem:")) return ReadModem(text.substr(6), true);
    if (StartsWithIgnoringCase(text, "tcp:")) return ReadCable(text.substr(4), false);
    if (StartsWithIgnoringCase(text, "listen:")) return ReadCable(text.substr(7), true);
    // The path is matched and kept in its own case, unlike the keywords, since host file names are
    // case-sensitive.
    if (text.starts_with("/dev/")) return ReadHostPort(text);
    Fail(
        "expected none, modem[:OPTIONS], tcp:HOST:PORT[,dosbox], listen:[HOST:]PORT[,dosbox] or "
        "/dev/PATH[,carrier=auto|line|on]");
  }

 private:
  // ApplyCom in settings.cpp searches for the words " is not valid: " to cut off what precedes
  // them, so the two must change together.
  [[noreturn]] void Fail(const std::string& expected) {
    throw SettingsError(variable_ + "=" + QuotedValue(value_) + " is not valid: " + expected);
  }

  SerialSetting ReadModem(std::string_view options, bool hasOptions) {
    SerialSetting setting;
    setting.kind = SerialDeviceKind::kModem;
    // Filled in before the options, so that a value with only phonebook= or answer= still has
    // somewhere to listen. For COM1, '1' - '0' is 1 and the port 2323.
    setting.address = DefaultModemAddress(variable_.back() - '0');
    if (!hasOptions) return setting;
    bool listenSeen = false;
    bool answerSeen = false;
    for (const std::string_view option : SplitAtCommas(options)) {
      // A second listen= fails this test because of the flag, matches no later branch and so ends
      // in Fail; answer= works the same way.
      if (StartsWithIgnoringCase(option, "listen=") && !listenSeen) {
        listenSeen = true;
        ReadModemListen(option.substr(7), setting);
      } else if (StartsWithIgnoringCase(option, "answer=") && !answerSeen) {
        answerSeen = true;
        // Stays 0 when answer= is not given, which leaves answering to ATA.
        setting.answerRings = ReadRings(option.substr(7));
      } else if (StartsWithIgnoringCase(option, "phonebook=") && setting.phonebook.empty() &&
                 option.size() > 10) {
        // The stored name doubles as the "seen" flag. That works because the size test demands at
        // least one character after the ten of "phonebook=", so a name once read is never empty.
        setting.phonebook = std::string(option.substr(10));
      } else {
        Fail("the modem option " + QuotedValue(option) +
             " is unknown, repeated or empty (expected listen=ADDR, listen=off, "
             "phonebook=FILE or answer=N)");
      }
    }
    return setting;
  }

  // answer=N: the rings before the modem answers, 0 (only ATA) to 255, as S0 takes.
  int ReadRings(std::string_view text) {
    unsigned rings = 0;
    // from_chars stops at the first character that is no digit, so "3x" parses as 3 and only the
    // comparison of `end` refuses it. The unsigned type refuses "-1", and the range test refuses
    // 256.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rings);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || rings > 255) {
      Fail("expected answer=N with N the rings before the modem answers, 0 to 255");
    }
    return static_cast<int>(rings);
  }

  // "off" has to be tried first, since ReadAddress would take it for a port without a host and
  // refuse it.
  void ReadModemListen(std::string_view text, SerialSetting& setting) {
    if (EqualsIgnoringCase(text, "off")) {
      setting.listenOff = true;
      return;
    }
    setting.address = ReadAddress(text, true);
    setting.addressNamed = true;
  }

  SerialSetting ReadCable(std::string_view text, bool listen) {
    SerialSetting setting;
    setting.kind = listen ? SerialDeviceKind::kCableListen : SerialDeviceKind::kCableConnect;
    const std::vector<std::string_view> items = SplitAtCommas(text);
    // "tcp:h:23,dosbox" arrives here as the items "h:23" and "dosbox"; any other second item, even
    // an empty one, is refused.
    if (items.size() > 2 || (items.size() == 2 && !EqualsIgnoringCase(items[1], "dosbox"))) {
      Fail(listen ? "expected listen:[HOST:]PORT or listen:[HOST:]PORT,dosbox"
                  : "expected tcp:HOST:PORT or tcp:HOST:PORT,dosbox");
    }
    setting.dosbox = items.size() == 2;
    setting.address = ReadAddress(items[0], listen);
    // ReadAddress accepts port 0, which means any free port to a listener but gives nothing to
    // connect to.
    if (!listen && setting.address.port == 0) Fail("expected a port from 1 to 65535 to connect to");
    return setting;
  }

  SerialSetting ReadHostPort(std::string_view text) {
    SerialSetting setting;
    setting.kind = SerialDeviceKind::kHostPort;
    const std::vector<std::string_view> items = SplitAtCommas(text);
    setting.path = std::string(items[0]);
    constexpr const char* kExpected = "expected /dev/PATH or /dev/PATH,carrier=auto|line|on";
    // "/dev/" is five characters long, so a path of that size names no device.
    if (setting.path.size() <= 5 || items.size() > 2) Fail(kExpected);
    if (items.size() == 2) {
      const std::string_view option = items[1];
      if (!StartsWithIgnoringCase(option, "carrier=")) Fail(kExpected);
      const std::string_view source = option.substr(8);
      if (EqualsIgnoringCase(source, "auto")) {
        setting.carrier = CarrierSource::kAuto;
      } else if (EqualsIgnoringCase(source, "line")) {
        setting.carrier = CarrierSource::kLine;
      } else if (EqualsIgnoringCase(source, "on")) {
        setting.carrier = CarrierSource::kOn;
      } else {
        Fail(kExpected);
      }
    }
    return setting;
  }

  // [HOST:]PORT (the host optional only when `hostOptional`) or [v6]:PORT.
  NetAddress ReadAddress(std::string_view text, bool hostOptional) {
    const char* expected = hostOptional ? "expected an address [HOST:]PORT or [v6-address]:PORT"
                                        : "expected an address HOST:PORT or [v6-address]:PORT";
    NetAddress address;
    std::string_view portText;
    if (text.starts_with('[')) {
      const std::size_t close = text.find(']');
      // When ']' is the last character, substr starts at the very end and gives an empty view
      // rather than throwing, so a missing port is refused here too. `close == 1` means empty
      // brackets.
      if (close == std::string_view::npos || close == 1 || text.substr(close + 1, 1) != ":") {
        Fail(expected);
      }
      address.host = std::string(text.substr(1, close - 1));
      // In "[::1]:23" the bracket closes at 4, so the host is "::1" and the port text starts at 6.
      portText = text.substr(close + 2);
    } else {
      const std::size_t colon = text.rfind(':');
      if (colon == std::string_view::npos) {
        if (!hostOptional) Fail(expected);
        address.host = kLoopback;
        portText = text;
      } else {
        address.host = std::string(text.substr(0, colon));
        portText = text.substr(colon + 1);
        // A colon left in the host means an IPv6 address without brackets, as in "::1:23", where
        // host and port cannot be told apart. ":23" is refused even when the host is optional: to
        // leave it out, the colon goes as well.
        if (address.host.empty() || address.host.find(':') != std::string::npos) Fail(expected);
      }
    }
    if (address.host.find_first_of(" \t") != std::string::npos) Fail(expected);
    const std::optional<uint16_t> port = ReadPort(portText);
    if (!port) Fail(std::string(expected) + ", PORT from 0 to 65535");
    address.port = *port;
    return address;
  }

  // Zero is let through, and ReadCable refuses it for a connection. The range is checked before
  // the cast, which would turn 65536 into 0.
  static std::optional<uint16_t> ReadPort(std::string_view text) {
    unsigned number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        number > 65535) {
      return std::nullopt;
    }
    return static_cast<uint16_t>(number);
  }

  std::string variable_;
  // A view of the caller's text, which must outlive the reader; ParseSerialSetting uses the reader
  // up within one expression.
  std::string_view value_;
};

}  // namespace

std::string AddressText(const NetAddress& address) {
  const std::string port = std::to_string(address.port);
  // The brackets keep the host's own colons apart from the one before the port, so ReadAddress can
  // read the result back.
  if (address.host.find(':') != std::string::npos) return "[" + address.host + "]:" + port;
  return address.host + ":" + port;
}

NetAddress DefaultModemAddress(int com) {
  return NetAddress{kLoopback, static_cast<uint16_t>(kModemPortBase + com)};
}

SerialSetting DefaultSerialSetting(int com) {
  SerialSetting setting;
  if (com == 1) {
    setting.kind = SerialDeviceKind::kModem;
    setting.address = DefaultModemAddress(com);
  }
  return setting;
}

SerialSetting ParseSerialSetting(int com, std::string_view value) {
  return SettingReader(com, value).Read();
}

}  // namespace pc

#pragma once
// What hangs on one serial port, as its PALACE_COMn variable names it:
//   none                            nothing attached
//   modem[:OPTIONS]                 a Hayes modem whose telephone line is TCP;
//                                   options listen=ADDR | listen=off, phonebook=FILE,
//                                   answer=N (S0 at power-on and after ATZ)
//   tcp:HOST:PORT[,dosbox]          a null-modem cable this end plugs into HOST:PORT
//   listen:[HOST:]PORT[,dosbox]     a null-modem cable whose far end plugs in here
//   /dev/PATH[,carrier=auto|line|on] a serial port of the host (or a pty)
// Keywords ignore case; ADDR is [HOST:]PORT or [v6-address]:PORT, a missing
// HOST being 127.0.0.1. Parsed once, by a pure function.

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// A TCP address: a host name or address (an IPv6 address without brackets)
// and a port (0: any free port, for listening).
struct NetAddress {
  std::string host;
  uint16_t port = 0;
  bool operator==(const NetAddress&) const = default;
};

// "host:port", or "[v6]:port" for a host with a colon.
std::string AddressText(const NetAddress& address);

enum class SerialDeviceKind { kNone, kModem, kCableConnect, kCableListen, kHostPort };

// Where a host port's carrier-detect line comes from: the port's DCD (always
// on for a pty), the port's DCD even on a pty, or always on.
enum class CarrierSource { kAuto, kLine, kOn };

struct SerialSetting {
  SerialDeviceKind kind = SerialDeviceKind::kNone;
  // Modem: where calls come in. Cable: the far end (connect) or here (listen).
  NetAddress address;
  bool listenOff = false;     // modem: listen=off
  bool addressNamed = false;  // modem: listen= given, so a failure to bind stops the start
  std::string phonebook;      // modem: the phonebook file; empty for none
  int answerRings = 0;        // modem: answer=N, the rings before it answers (0: ATA only)
  bool dosbox = false;        // cable: DOSBox's null-modem framing
  std::string path;           // host port: the device file
  CarrierSource carrier = CarrierSource::kAuto;
  bool operator==(const SerialSetting&) const = default;
};

// 127.0.0.1:2322+com: COM1's modem listens on 2323.
NetAddress DefaultModemAddress(int com);
// What COM `com` (1-4) has when its variable is unset: COM1 a modem, the rest nothing.
SerialSetting DefaultSerialSetting(int com);
// Reads the value of PALACE_COM<com>. Throws SettingsError naming the
// variable and the value.
SerialSetting ParseSerialSetting(int com, std::string_view value);

}  // namespace pc

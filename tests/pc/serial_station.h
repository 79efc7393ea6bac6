// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One end of a serial link for device tests: a port (COM1) with the device
// a setting names, on a host that keeps real time and is woken by the
// devices, and the program's side of its UART worked directly. Stations are
// pumped from the test's thread, which plays each machine's thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>

#include "pc/host.h"
#include "pc/serial/serial_ports.h"
#include "pc/serial/uart.h"
#include "pc/settings.h"

namespace testing_support {

class RealTimeHost : public pc::Host {
 public:
  double NowMs() override {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
        .count();
  }
  void Wait(std::optional<double> deadlineMs) override {
    std::unique_lock lock(mutex_);
    const auto until = start_ + std::chrono::microseconds(
                                    static_cast<long long>(deadlineMs.value_or(1e12) * 1000));
    woken_.wait_until(lock, until, [this] { return wake_; });
    wake_ = false;
  }
  void Note(double, int, double) override {}
  void Wake() override {
    {
      std::lock_guard lock(mutex_);
      wake_ = true;
    }
    woken_.notify_all();
  }

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wake_ = false;
};

struct Station {
  static pc::MachineSettings WithCom1(const std::string& value) {
    pc::MachineSettings settings;
    settings.com[0] = pc::ParseSerialSetting(1, value);
    return settings;
  }

  explicit Station(const std::string& com1) : Station(WithCom1(com1)) {}
  explicit Station(const pc::MachineSettings& settings)
      : ports(host, settings), uart(ports.uart(1)) {}

  // As the serial kit opens a port: 9600 8N1, DTR, RTS, OUT2, the receive interrupt.
  void Open() {
    Out(pc::kUartLineControl, pc::kLcrDivisorLatch);
    Out(pc::kUartData, 12);
    Out(pc::kUartInterruptEnable, 0);
    Out(pc::kUartLineControl, 0x03);
    SetControlLines(true, true);
    Out(pc::kUartInterruptEnable, pc::kIerReceivedData);
  }
  void SetControlLines(bool dtr, bool rts) {
    Out(pc::kUartModemControl,
        static_cast<uint8_t>(pc::kMcrOut2 | (dtr ? pc::kMcrDtr : 0) | (rts ? pc::kMcrRts : 0)));
  }
  void Out(uint16_t offset, uint8_t value) {
    Pump();
    uart.Write(offset, value);
  }
  void Send(std::string_view bytes) {
    for (const char byte : bytes) Out(pc::kUartData, static_cast<uint8_t>(byte));
  }
  // What the program has not yet taken from the receive buffer, taken now.
  std::string Take() {
    Pump();
    std::string taken;
    while (auto byte = uart.TakeBuffered()) taken.push_back(static_cast<char>(*byte));
    received += taken;
    return taken;
  }
  bool Carrier() { return (uart.lines().dcd); }
  void Pump() { ports.Pump(host.NowMs()); }
  std::string Address() { return ports.device(1).ListenAddress().value_or(""); }

  RealTimeHost host;
  pc::SerialPorts ports;
  pc::Uart& uart;
  std::string received;  // everything Take has taken
};

// Pumps every station (waiting for a wake-up, at most 20 ms at a time) until
// `done` holds or `limitMs` of real time have passed; whether it holds.
inline bool PumpUntil(std::initializer_list<Station*> stations, const std::function<bool()>& done,
                      double limitMs = 10000) {
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::microseconds(static_cast<long long>(limitMs * 1000));
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    for (Station* station : stations) station->Pump();
    Station* first = *stations.begin();
    first->host.Wait(first->host.NowMs() + 20);
  }
  return true;
}

inline int PortOf(const std::string& address) {
  return std::stoi(address.substr(address.rfind(':') + 1));
}

// Two modems in a call: `calling` dials `answering`, which answers with ATA
// after the first RING or by itself with S0=1. `connected` once both show
// CONNECT and the carrier.
struct ModemPair {
  explicit ModemPair(bool answerWithAta)
      : answering("modem:listen=127.0.0.1:0"), calling("modem:listen=off") {
    answering.Open();
    calling.Open();
    if (!answerWithAta) answering.Send("ATS0=1\r");
    calling.Send("ATD127.0.0.1:" + std::to_string(PortOf(answering.Address())) + "\r");
    const auto both = {&answering, &calling};
    if (answerWithAta) {
      rang = PumpUntil(both, [&] {
        answering.Take();
        return answering.received.find("RING") != std::string::npos;
      });
      answering.Send("ATA\r");
    }
    connected = PumpUntil(both, [&] {
      answering.Take();
      calling.Take();
      return answering.Carrier() && calling.Carrier() &&
             calling.received.find("CONNECT") != std::string::npos &&
             answering.received.find("CONNECT") != std::string::npos;
    });
  }
  Station answering;
  Station calling;
  bool rang = false;
  bool connected = false;
};

}  // namespace testing_support

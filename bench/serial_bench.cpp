// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The link between two machines through two modems over loopback TCP: one
// byte from the program's write to the far program's receive buffer, and 4 KB
// (a whole game) across. Each side is pumped as its machine would be: the far
// side waits on its host until a device wakes it.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "pc/serial/uart.h"
#include "pc/serial_station.h"

namespace {

using testing_support::ModemPair;
using testing_support::Station;

// Sends `bytes` from `from` and waits, as the far machine does, until they
// have all reached `to`'s receive buffer, where its program takes them.
void Across(Station& from, Station& to, const std::string& bytes) {
  from.Send(bytes);
  std::size_t arrived = 0;
  for (;;) {
    to.Pump();
    while (to.uart.TakeBuffered()) ++arrived;
    if (arrived >= bytes.size()) return;
    to.host.Wait(to.host.NowMs() + 100);
  }
}

void RunAcross(benchmark::State& state, std::size_t size) {
  ModemPair modems(false);
  if (!modems.connected) {
    state.SkipWithError("the modems did not connect");
    return;
  }
  const std::string bytes(size, 'm');
  std::vector<double> timesMs;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Across(modems.calling, modems.answering, bytes);
    timesMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(timesMs.begin(), timesMs.end());
  state.counters["median_ms"] = timesMs[timesMs.size() / 2];
  state.counters["p99_ms"] = timesMs[timesMs.size() * 99 / 100];
}

void BM_ModemOneByteAcross(benchmark::State& state) {
  RunAcross(state, 1);
}
BENCHMARK(BM_ModemOneByteAcross)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_ModemFourKilobytesAcross(benchmark::State& state) {
  RunAcross(state, 4096);
}
BENCHMARK(BM_ModemFourKilobytesAcross)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Two modems in a call, idle: each machine waits on its host until its
// devices' deadline or a wake-up, as an idle program's poll loop does. The
// process's processor use over the seconds given (both machines and the I/O
// threads together).
void BM_ModemsConnectedIdle(benchmark::State& state) {
  ModemPair modems(false);
  if (!modems.connected) {
    state.SkipWithError("the modems did not connect");
    return;
  }
  const double seconds = static_cast<double>(state.range(0));
  for (auto _ : state) {
    const double cpuStartMs = ProcessCpuMs();
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
      for (Station* station : {&modems.answering, &modems.calling}) {
        station->Pump();
        const double untilMs =
            station->ports.NextDeadlineMs().value_or(station->host.NowMs() + 1000);
        station->host.Wait(std::min(untilMs, station->host.NowMs() + 1000));
      }
    }
    state.counters["cpu_percent_of_a_core"] = (ProcessCpuMs() - cpuStartMs) / (seconds * 10);
  }
}
BENCHMARK(BM_ModemsConnectedIdle)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

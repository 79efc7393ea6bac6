// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What one wake-up costs the thread that sleeps, whatever it does once awake:
// the thread's own processor time over a run of timed sleeps that do nothing
// else, per sleep, for sleeps of several lengths (a held key's two waits are
// 27 ms, the beep, and about 13 ms, the rest of the repeat).
//   cc -O2 -o wake_cost bench/wake_cost.c && taskset -c 5 ./wake_cost

#include <poll.h>
#include <stdio.h>
#include <time.h>

static double ThreadMicroseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

int main(void) {
  const int lengthsMs[] = {1, 5, 13, 27, 40};
  const int sleeps = 200;
  for (size_t i = 0; i < sizeof lengthsMs / sizeof lengthsMs[0]; ++i) {
    const double start = ThreadMicroseconds();
    for (int n = 0; n < sleeps; ++n) poll(NULL, 0, lengthsMs[i]);
    printf("sleeps of %2d ms: %5.1f us of the thread's time each\n", lengthsMs[i],
           (ThreadMicroseconds() - start) / sleeps);
  }
  return 0;
}

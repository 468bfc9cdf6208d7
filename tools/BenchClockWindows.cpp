// Windows counts a thread's CPU time in whole scheduler ticks (about 15.6 ms;
// 10 ms under Wine), longer than one chunk's work, so the per-chunk figures
// would read 0 or one tick. They are wall time instead, taken on one thread
// with nothing else of the process running; the pool runs for seconds, long
// enough for the process's CPU time.
#include <windows.h>

#include <chrono>

#include "tools/BenchClock.h"

TBenchClock BenchClock() {
  return TBenchClock::WallProcessCpu;
}

double BenchThreadMilliseconds() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double BenchProcessMilliseconds() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0.0;
  const auto ticks = [](const FILETIME& time) {
    return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                               time.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) / 1e4;  // 100 ns ticks
}

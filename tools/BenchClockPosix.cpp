/*
 * Picks one clock for the whole run, the thread's CPU clock if clock_gettime accepts both CPU
 * clocks and wall time otherwise, and every reading below goes through that choice.
 */
#include <time.h>

#include <chrono>

#include "tools/BenchClock.h"

namespace {

double CpuMilliseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

TBenchClock ChooseClock() {
  timespec now{};
  // Both must work, because the pool's figure reads the process clock while the one-thread figures
  // read the thread clock.
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0 &&
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) == 0)
    return TBenchClock::ThreadCpu;
  return TBenchClock::Wall;
}

}  // namespace

TBenchClock BenchClock() {
  // Chosen at the first call, which may come from another file's static
  // initialisation.
  static const TBenchClock clock = ChooseClock();
  return clock;
}

double BenchThreadMilliseconds() {
  // On the wall clock the value has an arbitrary origin, so only differences between two readings
  // mean anything.
  if (BenchClock() == TBenchClock::ThreadCpu) return CpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double BenchProcessMilliseconds() {
  // Zero on the wall clock, which PrintReport reads as no CPU figure for the pool.
  return BenchClock() == TBenchClock::ThreadCpu ? CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) : 0.0;
}

// Emscripten's clock_gettime knows the wall clocks alone and fails on the
// CPU-time ones (it would leave 0 behind), but under Node the process's CPU
// time can be had from Node itself.
#include <emscripten/emscripten.h>
#include <time.h>

#include <chrono>

#include "tools/BenchClock.h"

namespace {

// CPU ms of the Node process (user + system), or -1 outside Node.
// JavaScript, which clang-format would break (=== into == =).
// clang-format off
EM_JS(double, NodeProcessCpuMs, (), {
  if (typeof process === 'undefined' || typeof process.cpuUsage !== 'function') return -1;
  const usage = process.cpuUsage();
  return (usage.user + usage.system) / 1000;
});
// clang-format on

double CpuMilliseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

TBenchClock ChooseClock() {
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0 &&
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) == 0)
    return TBenchClock::ThreadCpu;
  return NodeProcessCpuMs() >= 0.0 ? TBenchClock::NodeProcessCpu : TBenchClock::Wall;
}

}  // namespace

TBenchClock BenchClock() {
  // Chosen at the first call, which may come from another file's static
  // initialisation.
  static const TBenchClock clock = ChooseClock();
  return clock;
}

double BenchThreadMilliseconds() {
  switch (BenchClock()) {
    case TBenchClock::ThreadCpu:
      return CpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    case TBenchClock::NodeProcessCpu:
      return NodeProcessCpuMs();
    default:
      break;
  }
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double BenchProcessMilliseconds() {
  switch (BenchClock()) {
    case TBenchClock::ThreadCpu:
      return CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
    case TBenchClock::NodeProcessCpu:
      return NodeProcessCpuMs();
    default:
      break;
  }
  return 0.0;
}

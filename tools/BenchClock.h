#pragma once

// The clocks that `voxeltool bench` times on. On a machine shared with other
// work, wall time would also count the time others hold the cores, so CPU time
// is taken wherever the system has a fine enough clock of it; on an idle
// machine the two agree for one busy thread. Each system has a source of its
// own (BenchClockPosix.cpp, BenchClockWindows.cpp, BenchClockNode.cpp).
enum class TBenchClock {
  ThreadCpu,       // the calling thread's CPU time (and the process's for the pool)
  NodeProcessCpu,  // Node's process.cpuUsage(): the whole process, Node's own threads too
  WallProcessCpu,  // the one-thread figures wall time, the pool's CPU the process's
  Wall,            // no CPU clock: the one-thread figures wall time, the pool's CPU unknown
};

// The clock of this system, the same for the whole run.
TBenchClock BenchClock();
// ms for the one-thread figures, on BenchClock(). While they are taken, the
// bench's process runs no other thread of its own.
double BenchThreadMilliseconds();
// CPU ms of the whole process, or 0 where the system has no CPU clock.
double BenchProcessMilliseconds();

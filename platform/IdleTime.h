#pragma once

#include <chrono>
#include <functional>

// What TIdleTime keeps, in one piece so a test starts afresh with
// `TIdleTime::State = {}`.
struct TIdleTimeState {
  using TClock = std::chrono::steady_clock;
  // Does one piece of the work and returns true, or returns false at once when
  // there is nothing to do.
  std::function<bool()> Work;
  // How long a piece takes, as a running mean; zero until one has run.
  TClock::duration Estimate{};
  std::function<TClock::time_point()> Now = TClock::now;
};

// Background work of a build without threads: what worker threads would do
// runs on the program's own thread, a piece at a time, while the frame loop
// waits for its next timer tick. The work sets itself up at start-up; the
// platform's timer wait hands it the time it has. With no work set (every
// build with threads), nothing runs.
//
// Frames keep their 60 Hz pace while the pieces fit in the wait; a wait that
// has no room left still runs one piece when asked to, so the work moves on,
// a piece a frame, on a machine that cannot draw at 60 Hz.
class TIdleTime {
 public:
  using TClock = TIdleTimeState::TClock;

  // What the wait runs; replaces any work set before.
  static void SetWork(std::function<bool()> work);
  // Runs pieces while the next one is expected to end by `deadline`, judged by
  // how long the pieces so far took; with `atLeastOne`, the first piece runs
  // whatever the time. Returns the number of pieces run.
  static int RunUntil(TClock::time_point deadline, bool atLeastOne);

  static inline TIdleTimeState State;
};

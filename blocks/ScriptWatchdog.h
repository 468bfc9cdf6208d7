#pragma once

#include <chrono>
#include <functional>
#include <string>

// Watches a running script from a thread of its own, where the build has
// threads (ScriptWatchdogThread.cpp). A build without them
// (ScriptWatchdogNoThread.cpp) has no watchdog: Start and Stop do nothing; but
// in a browser page (ScriptWatchdogPage.cpp) the page watches: it runs such a
// build in a worker of its own, which it ends past the grace, showing the
// message that giveUp would write.
class TScriptWatchdog {
 public:
  using TClock = std::chrono::steady_clock;
  // How often `interrupt` is repeated, for a script that undoes it.
  static constexpr std::chrono::milliseconds INTERRUPT_PERIOD{10};

  // From `deadline` on, calls `interrupt` on the watchdog's thread, at once and
  // then every INTERRUPT_PERIOD; if Stop has not come by `deadline` + `grace`,
  // calls `giveUp`, which ends the process with the fatal `message`. One
  // watch at a time.
  static void Start(TClock::time_point deadline, TClock::duration grace,
                    std::function<void()> interrupt, std::function<void()> giveUp,
                    const std::string& message);
  // Ends the watch: once it returns, neither function is running or called.
  static void Stop();
};

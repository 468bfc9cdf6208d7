#include "blocks/ScriptWatchdog.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

using TClock = TScriptWatchdog::TClock;

// What the watchdog's thread and Stop share. The thread is detached and holds
// a reference of its own: a script may end the process with os.exit, whose
// static destructors must find no joinable thread and no condition variable
// that a thread still waits on.
struct TWatch {
  std::mutex Mutex;
  std::condition_variable Stopped;
  bool Done = false;  // guarded by Mutex
};

std::shared_ptr<TWatch>& Current() {
  static std::shared_ptr<TWatch> current;
  return current;
}

// Both functions run under the lock, so Stop cannot return while either runs.
void Watch(const std::shared_ptr<TWatch>& watch, TClock::time_point deadline,
           TClock::duration grace, const std::function<void()>& interrupt,
           const std::function<void()>& giveUp) {
  std::unique_lock lock(watch->Mutex);
  const auto isDone = [&watch] { return watch->Done; };
  if (watch->Stopped.wait_until(lock, deadline, isDone)) return;
  const TClock::time_point end = deadline + grace;
  while (!watch->Done) {
    if (TClock::now() >= end) {
      giveUp();
      return;
    }
    interrupt();
    watch->Stopped.wait_until(
        lock, std::min(end, TClock::now() + TScriptWatchdog::INTERRUPT_PERIOD), isDone);
  }
}

}  // namespace

void TScriptWatchdog::Start(TClock::time_point deadline, TClock::duration grace,
                            std::function<void()> interrupt, std::function<void()> giveUp,
                            const std::string&) {
  Stop();
  auto watch = std::make_shared<TWatch>();
  Current() = watch;
  std::thread([watch, deadline, grace, interrupt = std::move(interrupt),
               giveUp = std::move(giveUp)] {
    Watch(watch, deadline, grace, interrupt, giveUp);
  }).detach();
}

void TScriptWatchdog::Stop() {
  const std::shared_ptr<TWatch> watch = std::exchange(Current(), nullptr);
  if (!watch) return;
  {
    const std::lock_guard lock(watch->Mutex);
    watch->Done = true;
  }
  watch->Stopped.notify_all();
}

#include "blocks/ScriptTimeLimit.h"

extern "C" {
#include <lua.h>
}

#include <atomic>
#include <chrono>
#include <thread>

#include "blocks/ScriptWatchdog.h"
#include "platform/FatalError.h"

namespace {

using TClock = TScriptWatchdog::TClock;

// The running script's limit. The hooks are plain functions and find it here;
// only the script's own thread reads it.
struct TLimit {
  TClock::time_point Deadline;
  std::string Message;
};
TLimit Limit;

// Set by whichever thread ends the program first, the script's own thread in a
// hook or the watchdog after the grace, so the message is written once.
std::atomic_flag Ending;

[[noreturn]] void EndFromHook() {
  // The watchdog is writing the message and ending the process.
  if (Ending.test_and_set())
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  FatalError(Limit.Message);
}

// Runs every HOOK_INSTRUCTIONS instructions while the script keeps the hook.
void ClockHook(lua_State*, lua_Debug*) {
  if (TClock::now() >= Limit.Deadline) EndFromHook();
}

// Installed by the watchdog once the bound has passed.
void StopHook(lua_State*, lua_Debug*) {
  EndFromHook();
}

}  // namespace

std::string TScriptTimeLimit::Message(const std::string& scriptPath) {
  return "Lua Error: Error while executing lua script:\n\"" + scriptPath +
         ": did not finish within the time limit of " + std::to_string(SECONDS) + " seconds\"";
}

void TScriptTimeLimit::Start(lua_State* L, const std::string& scriptPath) {
  Limit.Message = Message(scriptPath);
  Limit.Deadline = TClock::now() + std::chrono::seconds(SECONDS);
  lua_sethook(L, ClockHook, LUA_MASKCOUNT, HOOK_INSTRUCTIONS);
  TScriptWatchdog::Start(
      Limit.Deadline, std::chrono::milliseconds(GRACE_MILLISECONDS),
      // Lua allows lua_sethook from another thread or a signal handler for just
      // this; the hook runs at the script's next instruction, call or return.
      [L] { lua_sethook(L, StopHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1); },
      // The message is copied here: past the grace nothing may allocate, since
      // the script's thread may be stopped holding the allocator's lock.
      [message = Limit.Message] {
        if (!Ending.test_and_set()) FatalErrorFromAnyThread(message);
      });
}

void TScriptTimeLimit::Stop(lua_State* L) {
  TScriptWatchdog::Stop();
  // A hook that the script set for itself is left as the script left it.
  const lua_Hook hook = lua_gethook(L);
  if (hook == ClockHook || hook == StopHook) lua_sethook(L, nullptr, 0, 0);
}

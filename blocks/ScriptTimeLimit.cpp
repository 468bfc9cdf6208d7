#include "blocks/ScriptTimeLimit.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "blocks/ScriptWatchdog.h"
#include "platform/FatalError.h"

namespace {

using TClock = TScriptWatchdog::TClock;

// Functions of the standard libraries, as {library, name} ({nullptr, name} for
// the base library), whose work is small on anything a script can build
// within its first HOOK_INSTRUCTIONS instructions, and which leave the hooks
// alone. The string functions are not among them: one call can build or scan a
// string of any size.
constexpr std::pair<const char*, const char*> kQuickFunctions[] = {
    {"table", "insert"}, {nullptr, "setmetatable"}, {nullptr, "getmetatable"}, {nullptr, "rawget"},
    {nullptr, "rawset"}, {nullptr, "type"},         {nullptr, "pairs"},        {nullptr, "next"},
};

// The running script's limit. The hooks are plain functions and find it here;
// only the script's own thread uses it.
struct TLimit {
  lua_State* Main = nullptr;
  TClock::time_point Deadline;
  std::string Message;
  std::vector<lua_CFunction> Quick;
  bool Watched = false;  // the watchdog has been started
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

// Runs every HOOK_INSTRUCTIONS instructions once the watchdog is started.
void ClockHook(lua_State*, lua_Debug*) {
  if (TClock::now() >= Limit.Deadline) EndFromHook();
}

// Installed by the watchdog once the bound has passed.
void StopHook(lua_State*, lua_Debug*) {
  EndFromHook();
}

void StartWatchdog() {
  Limit.Watched = true;
  lua_State* const L = Limit.Main;
  TScriptWatchdog::Start(
      Limit.Deadline, std::chrono::milliseconds(TScriptTimeLimit::GRACE_MILLISECONDS),
      // Lua allows lua_sethook from another thread or a signal handler for just
      // this; the hook runs at the script's next instruction, call or return.
      [L] { lua_sethook(L, StopHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1); },
      // The message is copied here: past the grace nothing may allocate, since
      // the script's thread may be stopped holding the allocator's lock.
      [message = Limit.Message] {
        if (!Ending.test_and_set()) FatalErrorFromAnyThread(message);
      },
      Limit.Message);
}

// The first hook of a script: as ClockHook, and it also sees every call. Until
// the script calls a C function that is not quick, or has run
// HOOK_INSTRUCTIONS instructions, the count hook alone bounds it, since
// nothing else can then undo the hook or keep the script out of Lua for long;
// from that moment on the watchdog watches too. A short script of Lua code and
// quick calls, as a block script usually is, so never pays for its thread.
void ProbeHook(lua_State* L, lua_Debug* ar) {
  if (ar->event == LUA_HOOKCOUNT) {
    ClockHook(L, ar);
  } else if (!Limit.Watched) {
    lua_getinfo(L, "f", ar);
    const lua_CFunction called = lua_tocfunction(L, -1);
    lua_settop(L, -2);
    if (!called) return;
    if (std::find(Limit.Quick.begin(), Limit.Quick.end(), called) != Limit.Quick.end()) return;
  }
  if (!Limit.Watched) StartWatchdog();
  // Coroutines made before this keep their copy of the probe until their next event.
  lua_sethook(L, ClockHook, LUA_MASKCOUNT, TScriptTimeLimit::HOOK_INSTRUCTIONS);
}

lua_CFunction LibraryFunction(lua_State* L, const char* library, const char* name) {
  lua_getfield(L, LUA_GLOBALSINDEX, library ? library : "_G");
  lua_getfield(L, -1, name);
  const lua_CFunction function = lua_tocfunction(L, -1);
  lua_settop(L, -3);
  return function;
}

}  // namespace

std::string TScriptTimeLimit::Message(const std::string& scriptPath) {
  return "Lua Error: Error while executing lua script:\n\"" + scriptPath +
         ": did not finish within the time limit of " + std::to_string(SECONDS) + " seconds\"";
}

void TScriptTimeLimit::Start(lua_State* L, const std::string& scriptPath,
                             std::initializer_list<TCFunction> quick) {
  Limit = {};
  Limit.Main = L;
  Limit.Message = Message(scriptPath);
  for (const auto& [library, name] : kQuickFunctions) {
    if (const lua_CFunction function = LibraryFunction(L, library, name))
      Limit.Quick.push_back(function);
  }
  Limit.Quick.insert(Limit.Quick.end(), quick.begin(), quick.end());
  Limit.Deadline = TClock::now() + std::chrono::seconds(SECONDS);
  lua_sethook(L, ProbeHook, LUA_MASKCALL | LUA_MASKCOUNT, HOOK_INSTRUCTIONS);
}

void TScriptTimeLimit::Stop(lua_State* L) {
  TScriptWatchdog::Stop();
  // A hook that the script set for itself is left as the script left it.
  const lua_Hook hook = lua_gethook(L);
  if (hook == ProbeHook || hook == ClockHook || hook == StopHook) lua_sethook(L, nullptr, 0, 0);
}

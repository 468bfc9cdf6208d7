#pragma once

#include <initializer_list>
#include <string>

struct lua_State;

// The time bound of the block script: from the moment it starts until its
// records are read, every piece of Lua that loading runs (the script, and the
// metamethods met while its records are read) must be done within SECONDS.
// Past that the program ends as a failing script ends it, with Message() and
// status 255, whatever the script does: catch errors, change the debug hooks,
// or spin inside a C function.
//
// Two parts do it. A count hook on the script's state reads the monotonic clock
// every HOOK_INSTRUCTIONS instructions and ends the program once the bound has
// passed; it needs no thread, and alone it is the limit of a build without
// threads. Where there are threads, a watchdog (TScriptWatchdog) installs the
// stopping hook again from its own thread at the bound, as lua.c does from its
// signal handler, so a script that removed or replaced the hook stops at the
// next instruction; and if no Lua instruction runs for GRACE_MILLISECONDS more
// (a script stuck in C code, in a hook of its own or in a finalizer, where Lua
// runs no hooks), the watchdog ends the program itself with the same message.
// The watchdog's thread is started only once the script could need it, so a
// short plain script loads as fast as it did without a limit.
class TScriptTimeLimit {
 public:
  // Long enough for any script that does what a block script is for on a
  // slow machine (the shipped one runs in well under a millisecond, 10 MB of
  // statements in half a second, WebAssembly and small devices a few times
  // slower); short enough that a window or a command that seems hung ends
  // before a person gives up on it, and that each test of an endless script
  // costs only seconds.
  static constexpr int SECONDS = 5;
  static constexpr int GRACE_MILLISECONDS = 500;
  // One clock read per this many instructions: a small share of the run time
  // even where reading the clock is a call out of WebAssembly, and a fraction
  // of a millisecond of Lua past the bound.
  static constexpr int HOOK_INSTRUCTIONS = 10000;

  // The fatal message for the script at `scriptPath`, as the viewer and
  // voxeltool write it: the error of a failing script, naming the limit.
  static std::string Message(const std::string& scriptPath);

  using TCFunction = int (*)(lua_State*);
  // Starts the clock for the script at `scriptPath` about to run in `L`, a
  // fresh state with the standard libraries. `quick` are the caller's own C
  // functions that the script's run calls and that return at once, apart from
  // the Lua they call (see ProbeHook in the source).
  static void Start(lua_State* L, const std::string& scriptPath,
                    std::initializer_list<TCFunction> quick = {});
  // The script and its records are done in time: nothing of the limit stays
  // behind (no hook of its own on `L`, no thread).
  static void Stop(lua_State* L);
};

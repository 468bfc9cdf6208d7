#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

// Block scripts that never finish, one of each way a script can keep running:
// in Lua, catching errors, in coroutines, changing the debug hooks, where Lua
// runs no hooks, in C code, and in the metamethods of its records.
struct TEndlessScript {
  const char* Name;
  const char* Script;
  const char* Stdout = "";  // what the script printed before it got stuck
};
const std::vector<TEndlessScript>& EndlessScripts();

// What a program that loads the block script does with each endless script:
// runs `argv` once per script, all at once, each in a folder of its own that
// `prepare` fills before the script is written there as Blocks.lua. Each run
// must end with the time limit's message, status 255 and the script's own
// output, after the bound and before the bound plus a margin for starting
// that many programs at once; `check` then looks at the folder. Prints how
// long each took.
void ExpectEveryEndlessScriptStopped(const std::vector<std::string>& argv,
                                     const std::function<void(const TTempDir&)>& prepare,
                                     const std::function<void(const TTempDir&)>& check = {});

#include <emscripten/emscripten.h>

#include <chrono>

#include "blocks/ScriptWatchdog.h"

namespace {

// The page's side (browser/program.js): it runs the program in a worker of
// its own and, unless the watch ends first, ends that worker `ms` from now and
// shows `message` as the program's standard error would, with status 255.
// voxeltool under Node has no page: there the count hook is the whole limit.
// (This build has no threads, so the page's side runs on the program's.)
EM_JS(int, WatchScript, (double ms, const char* message), {
  if (!Module.link) return 0;
  Module.link.watchScript(ms, UTF8ToString(message));
  return 1;
});
EM_JS(void, EndScriptWatch, (), { Module.link.endScriptWatch(); });

bool Watching = false;

}  // namespace

// Without threads nothing beside the script can interrupt it, so a script
// that removed the count hook, or is stuck where Lua runs none, is ended by the
// page with its worker once the grace is over.
void TScriptWatchdog::Start(TClock::time_point deadline, TClock::duration grace,
                            std::function<void()>, std::function<void()>,
                            const std::string& message) {
  const auto left = std::chrono::duration<double, std::milli>(deadline + grace - TClock::now());
  Watching = WatchScript(left.count(), message.c_str()) != 0;
}

void TScriptWatchdog::Stop() {
  if (!Watching) return;
  Watching = false;
  EndScriptWatch();
}

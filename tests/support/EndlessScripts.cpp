/*
 * Starts one child per endless block script, all at once, each under nice 19 in a folder of its
 * own. It polls them until all have ended or a deadline passes, then checks each result against
 * the time limit's message, status and timing. The script table is built on the first call and
 * returned by reference afterwards, so runs[i] and scripts[i] stay paired by index. Each run is
 * held by unique_ptr, so its folder and child keep one address as the vector grows.
 */
#include "tests/support/EndlessScripts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "blocks/ScriptTimeLimit.h"
#include "tests/support/Process.h"

const std::vector<TEndlessScript>& EndlessScripts() {
  // A function-local static: built once, on first use, and the same vector for every caller.
  static const std::vector<TEndlessScript> scripts = {
      {"a loop", "while true do end"},
      {"a loop after output", "print('started') io.write('still here') while true do end",
       "started\nstill here"},
      {"a loop of calls that return at once",
       "local t = {} while true do rawset(t, 1, type(t)) end"},
      {"a loop that catches the errors raised in it",
       "while true do pcall(function() while true do end end) end"},
      {"a loop that catches errors with a handler",
       "while true do xpcall(function() while true do end end, function(e) return e end) end"},
      {"an error handler that never returns", "xpcall(error, function() while true do end end)"},
      {"a coroutine that never yields", "coroutine.wrap(function() while true do end end)()"},
      {"coroutines that pass control back and forth",
       "local co = coroutine.wrap(function() while true do coroutine.yield() end end)\n"
       "while true do co() end"},
      {"the hook removed, then a loop", "debug.sethook() while true do end"},
      {"the hook replaced by an empty one",
       "debug.sethook(function() end, '', 0) while true do end"},
      {"the hook replaced by a rare one of its own",
       "debug.sethook(function() end, '', 1e8) while true do end"},
      {"the hook removed again and again", "while true do debug.sethook() end"},
      {"the hook removed again and again in protected calls",
       "while true do pcall(debug.sethook) end"},
      {"the hook removed inside a coroutine",
       "coroutine.wrap(function() debug.sethook() while true do end end)()"},
      // Lua runs no hook inside a hook or a finalizer.
      {"a hook of its own that never returns",
       "debug.sethook(function() while true do end end, '', 1) local a = 1"},
      {"a finalizer that never returns",
       "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end\n"
       "p = nil collectgarbage()"},
      {"a pattern that backtracks in C for ages",
       "string.find(string.rep('a', 40), string.rep('a-', 20) .. 'b')"},
      {"output, then C code for ages",
       "print('started') string.find(string.rep('a', 40), string.rep('a-', 20) .. 'b')",
       "started\n"},
      {"string.rep working in C for ages", "while true do string.rep('', 2^31 - 1) end"},
      {"a record whose fields never come",
       "Blocks = { setmetatable({}, { __index = function() while true do end end }) }"},
      {"faces that never come, read without the hook",
       "Blocks = { { ID = 1, Faces = setmetatable({}, {\n"
       "  __index = function() debug.sethook() while true do end end }) } }"},
  };
  return scripts;
}

void ExpectEveryEndlessScriptStopped(const std::vector<std::string>& argv,
                                     const std::function<void(const TTempDir&)>& prepare,
                                     const std::function<void(const TTempDir&)>& check) {
  const std::vector<TEndlessScript>& scripts = EndlessScripts();
  struct TRun {
    TTempDir Folder;
    TChildProcess Child;
    std::optional<TProcessResult> Result;
  };
  // Each of them spins a core until it is stopped: at the lowest priority, so
  // that tests running beside them keep the cores they count on.
  std::vector<std::string> niced = {"/usr/bin/nice", "-n", "19"};
  // The program's own argv follows nice's options, e.g. {prog, blocks} becomes /usr/bin/nice -n 19
  // prog blocks.
  niced.insert(niced.end(), argv.begin(), argv.end());
  std::vector<std::unique_ptr<TRun>> runs;
  for (const TEndlessScript& script : scripts) {
    auto run = std::make_unique<TRun>();
    // prepare runs first, so a Blocks.lua it copies in is replaced by the endless script written
    // next.
    prepare(run->Folder);
    run->Folder.Write("Blocks.lua", script.Script);
    TProcessOptions options;
    options.WorkingDirectory = run->Folder.Path().string();
    // On a failed start ASSERT_TRUE returns from this function, and the scripts after it are never
    // started.
    ASSERT_TRUE(run->Child.Start(niced, options)) << argv[0];
    runs.push_back(std::move(run));
  }

  // They share the cores, and a program's own start may take a while: the
  // margin is for that.
  constexpr double kBound = TScriptTimeLimit::SECONDS;
  // The grace is in milliseconds, hence the division: 500 ms would add 0.5 s to the bound before
  // the 30 s start margin.
  constexpr double kLatest = kBound + TScriptTimeLimit::GRACE_MILLISECONDS / 1000.0 + 30.0;
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + std::chrono::duration<double>(kLatest);
  // ended is recounted on every pass; the loop ends when all runs have a result or, checked after
  // the count, once the deadline has passed.
  for (std::size_t ended = 0; ended < runs.size();) {
    ended = 0;
    for (const auto& run : runs) {
      // A result once taken is kept, so an ended child is not polled again.
      if (!run->Result) run->Result = run->Child.Poll();
      if (run->Result) ++ended;
    }
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  const std::string message = TScriptTimeLimit::Message("Blocks.lua");
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(scripts[i].Name);
    TRun& run = *runs[i];
    // A child still without a result is waited on with no time to spare; when that reports
    // TimedOut, the line printed says still running and the first check fails.
    if (!run.Result) run.Result = run.Child.Wait(0.0);
    const TProcessResult& result = *run.Result;
    // The temporary string behind c_str lasts until printf returns, since the full expression ends
    // there.
    std::printf(
        "%-55s %s after %.2f s\n", scripts[i].Name,
        result.TimedOut ? "still running" : ("status " + std::to_string(result.ExitCode)).c_str(),
        result.Seconds);
    EXPECT_FALSE(result.TimedOut) << "still running after " << kLatest << " s";
    EXPECT_EQ(result.Signal, 0);
    // 255 is the -1 that FatalError passes to _Exit, seen as an exit status.
    EXPECT_EQ(result.ExitCode, 255);
    EXPECT_EQ(result.Stderr, message);
    EXPECT_EQ(result.Stdout, scripts[i].Stdout);
    // A run that ended before the bound was stopped too early, whatever its output.
    EXPECT_GE(result.Seconds, kBound) << "stopped before its time was up";
    // check defaults to empty, and an empty std::function is skipped.
    if (check) check(run.Folder);
  }
}

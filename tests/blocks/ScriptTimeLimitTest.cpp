// voxeltool's commands that load Blocks.lua stop a script that runs too long
// as the viewer does, and leave a script that finishes in time as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "blocks/ScriptTimeLimit.h"
#include "tests/support/EndlessScripts.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

TEST(ScriptTimeLimitTest, BlocksStopsEveryEndlessScript) {
  ExpectEveryEndlessScriptStopped({VX_VOXELTOOL, "blocks"}, [](const TTempDir&) {});
}

TEST(ScriptTimeLimitTest, MapStopsEveryEndlessScriptAndWritesNoMap) {
  ExpectEveryEndlessScriptStopped(
      {VX_VOXELTOOL, "map", "--from", "0", "0", "--to", "0", "0", "--out", "map.png"},
      [](const TTempDir& dir) { dir.CopyAllData(); },
      [](const TTempDir& dir) { EXPECT_FALSE(std::filesystem::exists(dir / "map.png")); });
}

TProcessResult Blocks(const std::string& script) {
  TTempDir dir;
  dir.Write("Blocks.lua", script);
  TProcessOptions options;
  options.WorkingDirectory = dir.Path().string();
  options.TimeoutSeconds = 60;
  return RunProcess({VX_VOXELTOOL, "blocks"}, options);
}

// Wall time passes in whole seconds for os.time, so this takes more than
// SECONDS - 3 seconds and at most SECONDS - 2.
const std::string kMostOfTheBound =
    "local start = os.time()\n"
    "repeat until os.time() - start >= " +
    std::to_string(TScriptTimeLimit::SECONDS - 2) + "\n";

struct TInTimeCase {
  const char* Name;
  std::string Before;  // runs before the shipped script
};

TEST(ScriptTimeLimitTest, ScriptsThatFinishInTimeLoadAsBefore) {
  const std::string shipped = ReadFileBytes(DataDir() / "Blocks.lua");
  const TProcessResult plain = Blocks(shipped);
  ASSERT_EQ(plain.ExitCode, 0) << plain.Describe();
  ASSERT_NE(plain.Stdout, "");
  const TInTimeCase cases[] = {
      {"most of the bound spent in a loop", kMostOfTheBound},
      {"a count hook of its own",
       "Counted = 0 debug.sethook(function() Counted = Counted + 1 end, '', 1)\n"},
      {"a line hook of its own, kept while the records are read",
       "debug.sethook(function() end, 'l')\n"},
      {"the hook removed", "debug.sethook()\n"},
      {"errors caught", "for i = 1, 1000 do pcall(error, i) end\n"},
  };
  for (const TInTimeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TProcessResult result = Blocks(c.Before + shipped);
    EXPECT_EQ(result.ExitCode, 0) << result.Describe();
    EXPECT_EQ(result.Stderr, "");
    EXPECT_EQ(result.Stdout, plain.Stdout);
  }
}

}  // namespace

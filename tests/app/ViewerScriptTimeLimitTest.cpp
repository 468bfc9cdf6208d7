// The viewer stops a block script that runs too long as it ends on any script
// error, and a script that finishes in time starts it as before.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "blocks/ScriptTimeLimit.h"
#include "tests/support/EndlessScripts.h"
#include "tests/support/TempDir.h"
#include "tests/support/ViewerProcess.h"
#include "tests/support/XInput.h"

namespace {

class ViewerScriptTimeLimitTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(TXInput::HeldKeys(), "") << "keys left down"; }
};

TEST_F(ViewerScriptTimeLimitTest, StopsEveryEndlessScript) {
  ExpectEveryEndlessScriptStopped({VX_VOXELVIEW}, [](const TTempDir& dir) { dir.CopyAllData(); });
}

// A script that takes most of the bound: the viewer must still run when the
// watchdog, had it been left armed, would have ended it.
TEST_F(ViewerScriptTimeLimitTest, AScriptThatFinishesInTimeLeavesItRunning) {
  TTempDir data;
  data.CopyAllData();
  data.Write("Blocks.lua", "local start = os.time()\nrepeat until os.time() - start >= " +
                               std::to_string(TScriptTimeLimit::SECONDS - 2) + "\n" +
                               ReadFileBytes(DataDir() / "Blocks.lua"));
  TViewerProcess viewer;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(viewer.Start(data.Path().string()));
  const std::string window = viewer.WaitForWindow();
  ASSERT_FALSE(window.empty());
  const auto past = started + std::chrono::seconds(TScriptTimeLimit::SECONDS) +
                    std::chrono::milliseconds(TScriptTimeLimit::GRACE_MILLISECONDS + 1000);
  while (std::chrono::steady_clock::now() < past) {
    if (viewer.EndedEarly()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(TViewerProcess::PressEscape(window));
  const TProcessResult result = viewer.Wait(10.0);
  EXPECT_FALSE(result.TimedOut);
  EXPECT_EQ(result.Signal, 0);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Stderr, "");
}

}  // namespace

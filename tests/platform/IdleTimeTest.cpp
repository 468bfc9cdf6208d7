#include "platform/IdleTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

namespace {

using std::chrono::milliseconds;
using TClock = TIdleTime::TClock;

// A clock that moves only when a piece of work says it took time.
struct TFakeWork {
  TClock::time_point Now{};
  milliseconds PieceTakes{0};
  int Available = 0;  // pieces left to do
  int Done = 0;

  void Install() {
    TIdleTime::State = {};
    TIdleTime::State.Now = [this] { return Now; };
    TIdleTime::SetWork([this] {
      if (Available == 0) return false;
      --Available;
      ++Done;
      Now += PieceTakes;
      return true;
    });
  }
};

struct TCase {
  const char* Name;
  int PieceMs;
  int DeadlineMs;  // from now
  bool AtLeastOne;
  int Available;
  int ExpectedPieces;
  friend void PrintTo(const TCase& c, std::ostream* out) { *out << c.Name; }
};

class IdleTimeTest : public ::testing::TestWithParam<TCase> {};

TEST_P(IdleTimeTest, RunsThePiecesThatFitBeforeTheDeadline) {
  const TCase& c = GetParam();
  TFakeWork work;
  work.PieceTakes = milliseconds(c.PieceMs);
  work.Available = c.Available;
  work.Install();
  const int pieces = TIdleTime::RunUntil(work.Now + milliseconds(c.DeadlineMs), c.AtLeastOne);
  EXPECT_EQ(pieces, c.ExpectedPieces);
  EXPECT_EQ(work.Done, c.ExpectedPieces);
}

// The first piece's length is unknown, so it runs whenever the deadline has
// not passed; after it, a piece runs only if one more of the same length ends
// by the deadline.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdleTimeTest,
    ::testing::Values(TCase{"TwoOfFourFitInTen", 4, 10, true, 10, 2},
                      TCase{"ExactFitRuns", 5, 10, false, 10, 2},
                      TCase{"StopsWhenTheWorkRunsOut", 1, 100, true, 3, 3},
                      TCase{"NothingQueuedRunsNothing", 1, 100, true, 0, 0},
                      TCase{"PassedDeadlineStillRunsOneWhenAsked", 4, -5, true, 10, 1},
                      TCase{"PassedDeadlineRunsNoneOtherwise", 4, -5, false, 10, 0},
                      TCase{"PieceLongerThanTheWaitRunsOnce", 30, 16, true, 10, 1}),
    [](const ::testing::TestParamInfo<TCase>& info) { return info.param.Name; });

TEST(IdleTimeWaitTest, WithoutWorkNothingRuns) {
  TIdleTime::State = {};
  EXPECT_EQ(TIdleTime::RunUntil(TClock::now() + milliseconds(100), true), 0);
}

TEST(IdleTimeWaitTest, TheEstimateCarriesOverToTheNextWait) {
  TFakeWork work;
  work.PieceTakes = milliseconds(8);
  work.Available = 10;
  work.Install();
  EXPECT_EQ(TIdleTime::RunUntil(work.Now + milliseconds(20), false), 2);
  // Next frame, 6 ms left: a piece of 8 would overrun, so none starts, and
  // with a piece a wait asked for, just the one.
  EXPECT_EQ(TIdleTime::RunUntil(work.Now + milliseconds(6), false), 0);
  EXPECT_EQ(TIdleTime::RunUntil(work.Now + milliseconds(6), true), 1);
  // Shorter pieces bring the estimate down over a few waits, until two fit.
  work.PieceTakes = milliseconds(1);
  work.Available = 100;
  int waits = 1;
  while (TIdleTime::RunUntil(work.Now + milliseconds(3), true) == 1 && waits < 20) ++waits;
  EXPECT_GT(waits, 1);
  EXPECT_LT(waits, 20);
}

}  // namespace

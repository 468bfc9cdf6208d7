#include "platform/IdleTime.h"

#include <utility>

void TIdleTime::SetWork(std::function<bool()> work) {
  State.Work = std::move(work);
}

int TIdleTime::RunUntil(TClock::time_point deadline, bool atLeastOne) {
  if (!State.Work) return 0;
  int pieces = 0;
  for (;;) {
    const TClock::time_point start = State.Now();
    const bool mustRun = atLeastOne && pieces == 0;
    if (!mustRun && start + State.Estimate > deadline) break;
    if (!State.Work()) break;
    ++pieces;
    // A mean over the last few pieces: chunks of rough terrain take longer
    // than flat ones, and the estimate follows the ground the camera is over.
    const TClock::duration took = State.Now() - start;
    State.Estimate = State.Estimate == TClock::duration::zero()
                         ? took
                         : State.Estimate + (took - State.Estimate) / 4;
  }
  return pieces;
}

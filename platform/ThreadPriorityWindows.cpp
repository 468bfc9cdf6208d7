#include <windows.h>

#include "platform/ThreadPriority.h"

void LowerThreadPriority(int niceness) {
  // Windows has a few priority steps per process class instead of nice
  // values: a little lower, or the lowest for the nicest work.
  SetThreadPriority(GetCurrentThread(),
                    niceness >= 15 ? THREAD_PRIORITY_LOWEST : THREAD_PRIORITY_BELOW_NORMAL);
}

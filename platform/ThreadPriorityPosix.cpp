#include <sys/resource.h>
#include <unistd.h>

#include "platform/ThreadPriority.h"

void LowerThreadPriority(int niceness) {
  // On Linux the nice value belongs to the thread.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness);
}

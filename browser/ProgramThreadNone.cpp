#include "browser/ProgramThread.h"

// Without threads the page runs the program in a worker of its own instead.
bool StartProgramThread(void (*)()) {
  return false;
}

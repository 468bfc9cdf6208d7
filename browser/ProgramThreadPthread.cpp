#include <emscripten/threading.h>
#include <pthread.h>

#include "browser/ProgramThread.h"

// The thread's whole body; its frame loop's waits unwind to this thread's own
// event loop, where the browser presents the canvas it owns.
static void* ProgramThreadMain(void* program) {
  reinterpret_cast<void (*)()>(program)();
  return nullptr;
}

bool StartProgramThread(void (*program)()) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  // The main thread's stack, as the program would have there.
  pthread_attr_setstacksize(&attributes, 5 * 1024 * 1024);
  emscripten_pthread_attr_settransferredcanvases(&attributes, "#canvas");
  pthread_t thread;
  const int result =
      pthread_create(&thread, &attributes, ProgramThreadMain, reinterpret_cast<void*>(program));
  pthread_attr_destroy(&attributes);
  return result == 0;
}

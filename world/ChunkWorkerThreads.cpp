#include <thread>

#include "platform/ThreadPriority.h"
#include "world/Chunk.h"

void TChunk::InitThreads() {
  for (int slot = 0; slot < MAX_WORKER_THREADS; ++slot) {
    std::thread worker(WaitForWork);
    WorkerThreads[slot] = worker.native_handle();
    // Nothing ever joins a worker: the process ends with _Exit while they may
    // still be building, and a joinable std::thread would abort on destruction.
    worker.detach();
  }
}

void TChunk::WaitForWork() {
  // Building chunks is background work: the main thread, which draws and reads
  // the keyboard, goes first when both want a core. (On Linux the nice value
  // belongs to the thread.)
  LowerThreadPriority(WORKER_NICENESS);
  for (;;) {
    WorkSemaphore.acquire();
    BuildClaimedChunk();
  }
}

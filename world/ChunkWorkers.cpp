#include <mutex>
#include <utility>

#include "world/Chunk.h"

void TChunk::CreateChunk(int x, int z, std::function<int(TChunk&)> callback) {
  std::shared_ptr<TChunk> chunk = New();
  chunk->ChunkX = x;
  chunk->ChunkZ = z;
  chunk->GenerationCallback = std::move(callback);
  {
    std::lock_guard lock(WorkMutex);
    WorkQueue.push_front(std::move(chunk));
  }
  // After the unlock, so a woken worker always finds its chunk.
  WorkSemaphore.release();
}

void TChunk::UpdateChunks() {
  std::lock_guard lock(FinishedMutex);
  if (FinishedQueue.empty()) return;
  TChunk& chunk = *FinishedQueue.front();
  chunk.BuildMesh();
  chunk.Hidden = 0;
  if (chunk.GenerationCallback) chunk.GenerationCallback(chunk);
  // Often the last reference (streaming may have dropped the chunk already), so
  // the chunk and its buffer go here, on the main thread.
  FinishedQueue.pop_front();
}

namespace {

// Generates and meshes a claimed chunk and hands it over to the finished queue.
void BuildAndFinish(std::shared_ptr<TChunk> chunk) {
  chunk->GenerateData();
  chunk->BuildVertexData();
  // Hand the reference over rather than copy it: if a worker kept one, it
  // could be the last and the chunk's destructor (which deletes an OpenGL
  // buffer) would run there, off the main thread.
  std::lock_guard lock(TChunk::FinishedMutex);
  TChunk::FinishedQueue.push_back(std::move(chunk));
}

// The oldest queued chunk, taken off the work queue; null if it is empty.
std::shared_ptr<TChunk> ClaimOldest() {
  std::lock_guard lock(TChunk::WorkMutex);
  if (TChunk::WorkQueue.empty()) return nullptr;
  std::shared_ptr<TChunk> chunk = std::move(TChunk::WorkQueue.back());
  TChunk::WorkQueue.pop_back();
  return chunk;
}

}  // namespace

void TChunk::BuildClaimedChunk() {
  // The semaphore count taken guarantees a chunk.
  BuildAndFinish(ClaimOldest());
}

bool TChunk::BuildQueuedChunk() {
  std::shared_ptr<TChunk> chunk = ClaimOldest();
  if (!chunk) return false;
  BuildAndFinish(std::move(chunk));
  return true;
}

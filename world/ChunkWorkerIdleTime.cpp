#include "platform/IdleTime.h"
#include "world/Chunk.h"

// Without threads the queues stay as they are, and what the workers would do
// happens between frames: the frame loop's wait builds the oldest queued chunk,
// and the next while time remains before the tick, into the finished queue,
// from which the frame uploads one as ever. The chunks reach the program in the
// order a single worker would finish them.
void TChunk::InitThreads() {
  TIdleTime::SetWork(BuildQueuedChunk);
}

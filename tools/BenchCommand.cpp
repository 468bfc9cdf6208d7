/*
 * Runs `voxeltool bench`: each chunk of the viewer's initial square is built twice on one thread,
 * once with the reference build and once with TChunk's own, each step timed on the bench clock and
 * the two results compared byte for byte. The noise work of the same square is then counted
 * untimed, and the worker pool builds the square again, timed in wall and process CPU time. The
 * one-thread timing must run before InitThreads starts the workers, because
 * BenchThreadMilliseconds expects no other thread of the process while it measures. The report
 * prints both sets side by side, and the status says whether every chunk matched.
 */
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/CameraControl.h"
#include "app/Renderer.h"
#include "bench/reference/ReferenceChunk.h"
#include "platform/IdleTime.h"
#include "tools/BenchClock.h"
#include "tools/Commands.h"
#include "tools/ProgressBar.h"
#include "world/Chunk.h"
#include "world/Noise.h"
#include "world/TerrainGenerator.h"

namespace {

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// Fixed for the run, so the headings PrintReport chooses match how the samples were taken.
const TBenchClock kClock = BenchClock();

struct TSummary {
  double Median, Min, P90, Max;
};

// Takes the samples by value and sorts that copy; it needs at least one sample, since front, back
// and the median index are read unchecked.
TSummary Summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  // For n = 5 the median is samples[2]; for n = 4 it is the mean of samples[1] and samples[2].
  const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2.0;
  // Nearest rank: the smallest sample with at least 90 % of them at or below it.
  const std::size_t p90 = (9 * n + 9) / 10 - 1;
  // For n = 100, p90 = 909 / 10 - 1 = 89, the 90th smallest; for n = 10 it is index 8; for n = 1
  // it is index 0.
  return {median, samples.front(), samples[p90], samples.back()};
}

void PrintRow(const char* name, const std::vector<double>& reference,
              const std::vector<double>& fast) {
  const TSummary r = Summarise(reference);
  const TSummary f = Summarise(fast);
  // The ratio is the reference median over the fast median, so 3.0x means the fast build takes a
  // third of the time.
  std::printf("%-16s %8.2f %7.2f %7.2f %7.2f   %7.2f %7.2f %7.2f %7.2f %8.1fx\n", name, r.Median,
              r.Min, r.P90, r.Max, f.Median, f.Min, f.P90, f.Max, r.Median / f.Median);
}

// Pairs samples by index; TimeOneThread pushes one sample per chunk into each vector, so the
// lengths agree.
std::vector<double> Sum(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> sum(a.size());
  for (std::size_t n = 0; n < a.size(); ++n) sum[n] = a[n] + b[n];
  return sum;
}

double Total(const std::vector<double>& samples) {
  double total = 0.0;
  for (double sample : samples) total += sample;
  return total;
}

// Chunks count as identical only if voxels, heights, light and vertex data all agree.
bool SameChunk(const TChunk& a, const TChunk& b) {
  return std::memcmp(a.VoxelData, b.VoxelData, sizeof a.VoxelData) == 0 &&
         std::memcmp(a.Height, b.Height, sizeof a.Height) == 0 &&
         std::memcmp(a.Light, b.Light, sizeof a.Light) == 0 && a.VertexData == b.VertexData;
}

// ms per chunk of each step on kClock, built one chunk at a time on one thread.
struct TOneThreadTimes {
  // One sample per chunk, in the order of the square.
  std::vector<double> ReferenceGenerate, ReferenceMesh, Generate, Mesh;
  // Faces counted from the fast build alone, four vertices per face.
  std::size_t Faces = 0;
  std::size_t Identical = 0;  // chunks whose two builds agree byte for byte
};

// The straightforward build and TChunk's own take turns chunk by chunk, so
// that a busy machine slows both alike.
TOneThreadTimes TimeOneThread(const std::vector<TChunkPosition>& square, TProgressBar& progress) {
  TOneThreadTimes times;
  for (const auto& [x, z] : square) {
    // The count of chunks done is the length of Generate before this chunk is pushed.
    progress.Show("one thread:", times.Generate.size(), square.size());
    std::shared_ptr<TChunk> reference = TChunk::NewUnregistered(x, z);
    // Each step is the difference of two readings taken right around it, so the progress bar and
    // chunk allocation stay outside the timed spans.
    double start = BenchThreadMilliseconds();
    ReferenceGenerateData(*reference);
    times.ReferenceGenerate.push_back(BenchThreadMilliseconds() - start);
    start = BenchThreadMilliseconds();
    ReferenceBuildVertexData(*reference);
    times.ReferenceMesh.push_back(BenchThreadMilliseconds() - start);

    std::shared_ptr<TChunk> chunk = TChunk::NewUnregistered(x, z);
    start = BenchThreadMilliseconds();
    chunk->GenerateData();
    times.Generate.push_back(BenchThreadMilliseconds() - start);
    start = BenchThreadMilliseconds();
    chunk->BuildVertexData();
    times.Mesh.push_back(BenchThreadMilliseconds() - start);

    times.Faces += static_cast<std::size_t>(chunk->VertexCount / 4);
    // A chunk is counted as identical only when the fast build matches the reference byte for
    // byte.
    times.Identical += SameChunk(*chunk, *reference) ? 1 : 0;
  }
  return times;
}

// The noise work of the square: the octave-samples of Noise3D that
// GetTerrainBlock spends on its cells (untimed).
TTerrainGenerator::TTally CountNoiseWork(const std::vector<TChunkPosition>& square) {
  // One generator and one voxel grid serve every chunk; the tally accumulates over the whole
  // square.
  TTerrainGenerator generator;
  TTerrainGenerator::TTally tally;
  TVoxelGrid voxels;
  for (const auto& [x, z] : square) generator.Generate(x, z, voxels, &tally);
  return tally;
}

struct TPoolTimes {
  double WallMs = 0.0;
  double CpuMs = 0.0;  // of the whole process; 0 on the wall clock
};

// The real pool on the whole square, from the first request until the last
// chunk reached the finished queue. Finished chunks are taken off the queue
// here without uploading (there is no window); they have no buffer yet.
TPoolTimes TimeWorkerPool(const std::vector<TChunkPosition>& square, TProgressBar& progress) {
  // The workers start only here, after the one-thread samples are taken.
  TChunk::InitThreads();
  const TClock::time_point start = TClock::now();
  // Both clocks start before the first request, so queueing is inside the measured span.
  const double cpuStart = BenchProcessMilliseconds();
  for (const auto& [x, z] : square) TChunk::CreateChunk(x, z, nullptr);
  std::size_t finished = 0;
  // Each pass empties the finished queue under its lock and adds what it found, so a chunk is
  // counted once.
  while (finished < square.size()) {
    {
      std::lock_guard lock(TChunk::FinishedMutex);
      finished += TChunk::FinishedQueue.size();
      TChunk::FinishedQueue.clear();
    }
    progress.Show("worker pool:", finished, square.size());
    // A pool without threads works in this pause, as in the viewer's wait.
    const auto pause = std::chrono::milliseconds(1);
    // When no idle work ran, it sleeps the pause instead of spinning on the lock.
    if (TIdleTime::RunUntil(TClock::now() + pause, true) == 0) std::this_thread::sleep_for(pause);
  }
  // Wall time is measured on steady_clock whatever kClock is; the CPU figure is 0 - 0 on the wall
  // clock.
  const TPoolTimes times{MillisecondsSince(start), BenchProcessMilliseconds() - cpuStart};
  // The pool's chunks were registered by CreateChunk, as the viewer's are.
  TRenderRegistry::MeshList.clear();
  return times;
}

void PrintReport(std::size_t chunks, const TOneThreadTimes& one,
                 const TTerrainGenerator::TTally& tally, const TPoolTimes& pool) {
  std::printf(
      "%zu chunks of the initial square, %zu faces; fast and reference identical: %zu/%zu\n\n",
      chunks, one.Faces, one.Identical, chunks);
  // Per-chunk figures are wall time on both wall-based clocks, even where the pool has a CPU
  // figure.
  const bool wallPerChunk = kClock == TBenchClock::Wall || kClock == TBenchClock::WallProcessCpu;
  std::printf("%-16s %-31s   %-31s %9s\n", wallPerChunk ? "wall ms / chunk" : "CPU ms per chunk",
              "reference (step by step)", "fast (TChunk)", "ratio");
  std::printf("%-16s %8s %7s %7s %7s   %7s %7s %7s %7s %9s\n", "one thread", "median", "min", "p90",
              "max", "median", "min", "p90", "max", "(median)");
  PrintRow("GenerateData", one.ReferenceGenerate, one.Generate);
  PrintRow("BuildVertexData", one.ReferenceMesh, one.Mesh);
  PrintRow("both", Sum(one.ReferenceGenerate, one.ReferenceMesh), Sum(one.Generate, one.Mesh));

  const double samples = static_cast<double>(tally.OctaveSamples());
  std::printf(
      "\nNoise3D work of the square: %.3g octave-samples (%.1f per cell), as GetTerrainBlock "
      "spends them\n",
      samples, samples / static_cast<double>(tally.Cells()));
  // Samples divided by total ms, then by 1e3, gives millions per second: 2e9 samples in 1000 ms
  // prints 2000.0 million.
  std::printf("  per second on one core: reference %.1f million, fast %.1f million\n",
              samples / Total(one.ReferenceGenerate) / 1e3, samples / Total(one.Generate) / 1e3);
  // Only the plain wall clock leaves the pool with no CPU figure, so its line omits it and returns
  // early.
  if (kClock == TBenchClock::Wall) {
    std::printf("\n%d-worker pool (fast): %.0f ms wall for %zu chunks (%u cores)\n",
                TChunk::MAX_WORKER_THREADS, pool.WallMs, chunks,
                std::thread::hardware_concurrency());
    std::printf(
        "\nThis system has no CPU-time clock: the one-thread times are wall time, on one thread\n"
        "with nothing else of this process running; a busy machine makes them longer.\n");
    return;
  }
  std::printf("\n%d-worker pool (fast): %.0f ms wall for %zu chunks, %.0f ms CPU (%u cores)\n",
              TChunk::MAX_WORKER_THREADS, pool.WallMs, chunks, pool.CpuMs,
              std::thread::hardware_concurrency());
  if (kClock == TBenchClock::NodeProcessCpu) {
    std::printf(
        "\nNode gives threads no CPU-time clock: the CPU times are the whole process's\n"
        "(Node's process.cpuUsage), Node's own threads, such as its compiler, included.\n");
  }
  if (kClock == TBenchClock::WallProcessCpu) {
    std::printf(
        "\nThis system counts a thread's CPU time in scheduler ticks, longer than a chunk takes:\n"
        "the one-thread times are wall time, on one thread with nothing else of this process\n"
        "running; a busy machine makes them longer. The pool's CPU time is the process's.\n");
  }
}

int RunBench() {
  CreateNoiseTables();
  // The chunks the viewer queues first, in its order.
  const std::vector<TChunkPosition> square = InitialChunks(ViewRadius);
  TProgressBar progress;
  const TOneThreadTimes one = TimeOneThread(square, progress);
  const TTerrainGenerator::TTally tally = CountNoiseWork(square);
  const TPoolTimes pool = TimeWorkerPool(square, progress);
  progress.Clear();
  PrintReport(square.size(), one, tally, pool);
  // Status 1 if any chunk differed between the two builds.
  return one.Identical == square.size() ? 0 : 1;
}

}  // namespace

void AddBenchCommand(CLI::App& tool, int& status) {
  CLI::App* command = tool.add_subcommand("bench", "time chunk generation and meshing");
  command->footer(
      "Builds the viewer's first 10 x 10 chunks one at a time, with the fast build and with\n"
      "the straightforward reference build, and prints their CPU times side by side (under\n"
      "Node the whole process's, wall times where there is no fine CPU-time clock); then\n"
      "times the worker pool on the same chunks. Status 1 if the two builds differ.");
  // The callback writes status by reference, so status must outlive the command-line parse that
  // runs it.
  command->callback([&status] { status = RunBench(); });
}

// FrameToRingBitmap per frame against the yardstick of a plain copy of the frame's bytes, measured in
// the same run. Target: at most 0.5 ms per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/di_bitmap.h"
#include "imaging/frame_to_ring_bitmap.h"
#include "support/recording_reporter.h"

namespace {

// Fills a frame of kFrameBufferBytes from a linear congruential sequence seeded with 1, keeping
// the top byte of each state, so both benchmarks and every run work on the same bytes.
std::vector<std::uint8_t> TestFrame() {
  std::vector<std::uint8_t> frame(kFrameBufferBytes);
  unsigned seed = 1;
  for (auto& byte : frame) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  return frame;
}

// This is the yardstick. DoNotOptimize and ClobberMemory make the copy's result count as used, so
// the memcpy is not dropped from the loop.
void BM_PlainFrameCopy(benchmark::State& state) {
  const std::vector<std::uint8_t> frame = TestFrame();
  std::vector<std::uint8_t> copy(frame.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), frame.data(), frame.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  // Both benchmarks count the frame's bytes as processed, so their throughputs compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_PlainFrameCopy)->Unit(benchmark::kMicrosecond);

// Skips with an error, without timing anything, when the kRingWidth by kRingHeight ring bitmap
// cannot be created.
void BM_FrameToRingBitmap(benchmark::State& state) {
  const std::vector<std::uint8_t> frame = TestFrame();
  RDIBitmap ring;
  if (!ring.Create(kRingWidth, kRingHeight)) {
    state.SkipWithError("no ring bitmap");
    return;
  }
  for (auto _ : state) {
    FrameToRingBitmap(frame, ring);
    benchmark::DoNotOptimize(ring.Bits());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_FrameToRingBitmap)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The recording reporter keeps each result so it can be looked up by name after the runs.
  CRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const CRecordingReporter::Times* copy = reporter.Find("BM_PlainFrameCopy");
  const CRecordingReporter::Times* convert = reporter.Find("BM_FrameToRingBitmap");
  // When either benchmark is missing, for example filtered out on the command line, the comparison
  // line is not printed.
  if (copy == nullptr || convert == nullptr) return 0;
  // CPU time is the work per frame; wall time also counts other processes on a busy machine.
  const double ms = convert->cpuNs / 1e6;
  // The ratio is convert's CPU time over copy's. For example, 0.40 ms against 0.10 ms prints 4.00
  // x.
  std::printf("\nFrameToRingBitmap: %.3f ms CPU per frame (target <= 0.5 ms: %s; wall %.3f ms), "
              "%.2f x a plain copy of the frame (%.3f ms CPU)\n",
              ms, ms <= 0.5 ? "met" : "MISSED", convert->realNs / 1e6, convert->cpuNs / copy->cpuNs,
              copy->cpuNs / 1e6);
  return 0;
}

// FrameToRingBitmap per frame against the yardstick of a plain copy of the frame's bytes, measured in
// the same run. Target: at most 0.5 ms per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "imaging/di_bitmap.h"
#include "imaging/frame_to_ring_bitmap.h"

namespace {

std::vector<std::uint8_t> TestFrame() {
  std::vector<std::uint8_t> frame(kFrameBufferBytes);
  unsigned seed = 1;
  for (auto& byte : frame) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  return frame;
}

void BM_PlainFrameCopy(benchmark::State& state) {
  const std::vector<std::uint8_t> frame = TestFrame();
  std::vector<std::uint8_t> copy(frame.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), frame.data(), frame.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_PlainFrameCopy)->Unit(benchmark::kMicrosecond);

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

// Prints as usual and keeps the times per iteration of each benchmark for the summary.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double cpuNs = 0;
    double realNs = 0;
  };
  std::map<std::string, Times> perIteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        const double n = static_cast<double>(run.iterations);
        perIteration[run.benchmark_name()] = {run.cpu_accumulated_time * 1e9 / n, run.real_accumulated_time * 1e9 / n};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto copy = reporter.perIteration.find("BM_PlainFrameCopy");
  const auto convert = reporter.perIteration.find("BM_FrameToRingBitmap");
  if (copy == reporter.perIteration.end() || convert == reporter.perIteration.end()) return 0;
  // CPU time is the work per frame; wall time also counts other processes on a busy machine.
  const double ms = convert->second.cpuNs / 1e6;
  std::printf("\nFrameToRingBitmap: %.3f ms CPU per frame (target <= 0.5 ms: %s; wall %.3f ms), "
              "%.2f x a plain copy of the frame (%.3f ms CPU)\n",
              ms, ms <= 0.5 ? "met" : "MISSED", convert->second.realNs / 1e6, convert->second.cpuNs / copy->second.cpuNs,
              copy->second.cpuNs / 1e6);
  return 0;
}

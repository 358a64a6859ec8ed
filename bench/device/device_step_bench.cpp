// CPU time of one scheduler step against the simulated unit, in Polling mode (status
// read and rotation, live capture on) and Run mode (status read with the line
// ring, queued commands, measurement routine, budget-sized capture), printed
// as a share of the 16 ms tick it must fit in. Target: below 5 %.
#include <benchmark/benchmark.h>

#include <ctime>

#include "device/motion_commands.h"
#include "device/status_record.h"
#include "sim/link_rig.h"

namespace {

constexpr double kTickSeconds = 0.016;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The shared rig with the simulated unit, brought into service.
struct BenchLink : CSimLinkRig {
  std::uint32_t linesSeen = 0;

  BenchLink() : CSimLinkRig(0) {
    link.poster.recording = false;  // a frame's post each few steps would pile up
    link.ctx.SetTraceSink([](void*, const char*) {}, nullptr);
    link.msr.SetRunRoutine(&BenchLink::RunRoutine, this);
    link.BringIntoService(200);
  }
  // What a run's line handler does at the least: look at the ring header.
  static void RunRoutine(void* self) {
    auto* bench = static_cast<BenchLink*>(self);
    const std::uint8_t* buffer = bench->link.ctx.link.StatusBuffer();
    if (status_record::Type(buffer) == status_record::kTypeWithRing) {
      const auto header = status_record::ReadRingHeader(buffer + status_record::kExtensionOffset);
      if (status_record::IsRingUsable(header)) bench->linesSeen = static_cast<std::uint32_t>(header.lineTotal);
    }
  }
};

void Report(benchmark::State& state, double cpuSeconds) {
  const double perStep = cpuSeconds / static_cast<double>(state.iterations());
  state.counters["tick_share_pct"] = 100.0 * perStep / kTickSeconds;
}

void BM_StepMode2LiveCapture(benchmark::State& state) {
  BenchLink bench;
  CLinkRig& link = bench.link;
  link.cap.StartLiveCapture();
  double cpu = 0, captureCpu = 0;
  std::int64_t captureSteps = 0;
  for (auto _ : state) {
    const bool captureStep = link.scheduler.RoundRobinIndex() == 2;
    const double t0 = ThreadCpuSeconds();
    link.Tick();
    const double used = ThreadCpuSeconds() - t0;
    cpu += used;
    if (captureStep) {
      captureCpu += used;
      ++captureSteps;
    }
  }
  if (link.scheduler.Mode() != ELinkMode::Polling) state.SkipWithError("unit not in service");
  Report(state, cpu);
  // The heavier of the two alternating steps: the one with a 276,480-byte piece.
  if (captureSteps > 0)
    state.counters["capture_step_share_pct"] = 100.0 * captureCpu / captureSteps / kTickSeconds;
}
BENCHMARK(BM_StepMode2LiveCapture)->Unit(benchmark::kMicrosecond);

void BM_StepMode3Run(benchmark::State& state) {
  BenchLink bench;
  CLinkRig& link = bench.link;
  const SMotionCommand lower = motion_commands::RunWinch(SMotionCommand::kDirLower, 550);
  if (!link.prm.SendMotionCommand(lower)) state.SkipWithError("the lowering was not sent");
  link.ctx.link.runLayout = true;
  SMsrCtlBlock block;
  block.runWord = 1;
  link.msr.SetUpRun(block);
  link.scheduler.RequestMode(ELinkMode::Run);
  double cpu = 0;
  for (auto _ : state) {
    const double t0 = ThreadCpuSeconds();
    link.Tick();
    cpu += ThreadCpuSeconds() - t0;
  }
  if (link.msr.State() != CUnitUsbMsr::kRunning) state.SkipWithError("measurement did not start");
  Report(state, cpu);
  state.counters["lines"] = bench.linesSeen;
}
BENCHMARK(BM_StepMode3Run)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

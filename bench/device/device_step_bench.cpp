// CPU time of one scheduler step against the simulated unit, in mode 2 (status
// read and rotation, live capture on) and mode 3 (status read with the line
// ring, queued commands, measurement routine, budget-sized capture), printed
// as a share of the 16 ms tick it must fit in. Target: below 5 %.
#include <benchmark/benchmark.h>

#include <ctime>

#include "device/link_context.h"
#include "device/status_record.h"
#include "device/sys_usb.h"
#include "device/unit_usb_cap.h"
#include "device/unit_usb_msr.h"
#include "device/unit_usb_prm.h"
#include "device/usb_polling_proc.h"
#include "device/waiter.h"
#include "platform/clock.h"
#include "platform/command_poster.h"
#include "sim/sim_unit.h"
#include "sim/sim_usb_port.h"

namespace {

constexpr double kTickSeconds = 0.016;

class CNullPoster final : public ICommandPoster {
 public:
  void Post(PostTarget, std::uint32_t) override {}
};

class CClockWaiter final : public IWaiter {
 public:
  explicit CClockWaiter(CFakeClock& clock) : m_clock(clock) {}
  void WaitMs(std::uint32_t ms) override { m_clock.Advance(ms); }

 private:
  CFakeClock& m_clock;
};

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Link {
  CFakeClock clock{0};
  CSimUnit unit{clock};
  CSimUsbPort port{unit};
  CNullPoster poster;
  CClockWaiter waiter{clock};
  CLinkContext ctx{port, clock, poster, waiter};
  CUsbPollingProc scheduler{ctx};
  CUnitUsbPrm prm{ctx};
  CUnitUsbMsr msr{ctx};
  CUnitUsbCap cap{ctx};
  CSysUSB holder{ctx};
  int view = 0;
  std::uint32_t linesSeen = 0;

  Link() {
    ctx.SetTraceSink([](void*, const char*) {}, nullptr);
    scheduler.BindUnits(prm, msr, cap);
    cap.SetNotifyWindow(&view);
    msr.SetRunRoutine(&Link::RunRoutine, this);
    holder.DeviceUpdate();
    for (int i = 0; i < 200 && scheduler.Mode() != 2; ++i) Tick();
  }
  void Tick() {
    clock.Advance(16);
    scheduler.Step();
  }
  // What a run's line handler does at the least: look at the ring header.
  static void RunRoutine(void* self) {
    auto* link = static_cast<Link*>(self);
    const std::uint8_t* buffer = link->ctx.link.StatusBuffer();
    if (status_record::Type(buffer) == status_record::kTypeWithRing) {
      const auto header = status_record::ReadRingHeader(buffer + status_record::kExtensionOffset);
      if (status_record::IsRingUsable(header)) link->linesSeen = static_cast<std::uint32_t>(header.lineTotal);
    }
  }
};

void Report(benchmark::State& state, double cpuSeconds) {
  const double perStep = cpuSeconds / static_cast<double>(state.iterations());
  state.counters["tick_share_pct"] = 100.0 * perStep / kTickSeconds;
}

void BM_StepMode2LiveCapture(benchmark::State& state) {
  Link link;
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
  if (link.scheduler.Mode() != 2) state.SkipWithError("unit not in service");
  Report(state, cpu);
  // The heavier of the two alternating steps: the one with a 276,480-byte piece.
  if (captureSteps > 0)
    state.counters["capture_step_share_pct"] = 100.0 * captureCpu / captureSteps / kTickSeconds;
}
BENCHMARK(BM_StepMode2LiveCapture)->Unit(benchmark::kMicrosecond);

void BM_StepMode3Run(benchmark::State& state) {
  Link link;
  SMotionCommand lower;
  lower.subCommand = SMotionCommand::kRunWinch;
  lower.direction = SMotionCommand::kDirLower;
  lower.speed = 550;
  link.prm.SendMotionCommand(lower);
  link.ctx.link.runLayout = true;
  SMsrCtlBlock block;
  block.runWord = 1;
  link.msr.SetUpRun(block);
  link.scheduler.RequestMode(3);
  double cpu = 0;
  for (auto _ : state) {
    const double t0 = ThreadCpuSeconds();
    link.Tick();
    cpu += ThreadCpuSeconds() - t0;
  }
  if (link.msr.State() != CUnitUsbMsr::kRunning) state.SkipWithError("measurement did not start");
  Report(state, cpu);
  state.counters["lines"] = link.linesSeen;
}
BENCHMARK(BM_StepMode3Run)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// A recording run on the simulated unit and the export at its stop.
//
// RecordingRunTick: one 16 ms tick of a recording run (status read with the
// line ring, queued commands, the line handler writing records and feeding the
// developed-image ring, time-budgeted capture), processor time as a share of
// one core (core_share_pct, target <= 15), and as a ratio to the same tick
// without the run's work (the device link alone, the yardstick).
//
// TickGapDuringExport: the export of a 65,484-line run on the worker thread
// while the UI thread keeps its real 16 ms tick; the longest gap between two
// ticks (max_gap_ms, target <= 50) against the longest gap with no export
// running (idle_max_gap_ms, the yardstick of this machine's timer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "device/motion_commands.h"
#include "imaging/axis_text_renderer.h"
#include "imaging/dev_img_export.h"
#include "imaging/dib_thr_drift_image.h"
#include "run/msr_export_worker.h"
#include "run/msr_run.h"
#include "record/vorl_writer.h"
#include "sim/link_rig.h"

namespace {

namespace fs = std::filesystem;

class CNoText final : public IAxisTextRenderer {
 public:
  void DrawText(uint8_t*, std::ptrdiff_t, int, int, int, const SPixRect&, const SPixRect&, const char*,
                int) override {}
};

// The screen side a run feeds: the developed-image ring gets every line.
class CDriftScreen final : public IMsrRunScreen {
 public:
  CDriftScreen() { made = drift.Create(720, 400, 0); }
  void ShowRunLook(const SMsrRunLook&) override {}
  void SetSpeedRange(int, int) override {}
  void SelectBackground() override {}
  void LayoutDevelopedImage(int width, int) override { made = drift.Create(width, 400, 0); }
  int StartDevelopedImage(const SMsrRunStrip&) override { return 400; }
  void AppendDevelopedLine(const std::uint8_t* pixels, int) override { drift.AddLine(pixels); }
  void FollowDepth(int) override {}
  void RepaintDevelopedImage() override {}
  void PaintRingImageIfNew() override {}
  void RefreshStatusDuringRun() override {}
  void BeginRunSnapshots(int) override {}
  void TakeSnapshot() override {}
  void EndRunSnapshots() override {}
  void ShowMessage(const std::string&) override {}
  void Redraw() override {}
  CDIBThrDriftImage drift;
  bool made = false;  // the strip picture exists
};

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

fs::path TempFolder(const char* name) {
  fs::path folder = fs::temp_directory_path() / (std::string("karvo-run-bench-") + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

struct SRig {
  explicit SRig(bool withRun) {
    if (withRun) link.msr.SetRunRoutine(&CMsrRun::LineHandlerRoutine, &run);
    link.BringIntoService();
    for (int i = 0; i < 4; ++i) Tick();
    folder = TempFolder(withRun ? "run" : "link");
    run.SetSaveFolder(folder.string() + "/");
    run.ConfirmSetup(CVorlHeader());
  }
  ~SRig() { fs::remove_all(folder); }
  void Tick() { link.Tick(); }
  // Both rigs lower the probe at the measuring speed in Run mode; only one runs the run.
  void Start(bool withRun) {
    if (withRun) {
      run.Arm(true);
      run.RodPressed(false);
      run.OnRunMeasure();
      return;
    }
    link.EnterRun(1);
    const SMotionCommand drive = motion_commands::RunWinch(SMotionCommand::kDirLower, 170);
    (void)link.prm.SendMotionCommand(drive);  // queued in the run; the figures do not depend on it
  }

  CSimLinkRig sim{0};
  CLinkRig& link = sim.link;
  CDriftScreen screen;
  SMsrParamBlock params;
  CMsrRun run{{link.scheduler, link.prm, link.msr, link.cap, link.ctx.link, sim.clock}, params, &screen, nullptr};
  fs::path folder;
};

double TickCpuSeconds(bool withRun, int ticks) {
  SRig rig(withRun);
  rig.Start(withRun);
  for (int i = 0; i < 20; ++i) rig.Tick();
  const double start = ThreadCpuSeconds();
  for (int i = 0; i < ticks; ++i) rig.Tick();
  return (ThreadCpuSeconds() - start) / ticks;
}

void RecordingRunTick(benchmark::State& state) {
  constexpr int kTicks = 4000;  // 64 s of run, about 0.33 m
  double run = 0, link = 0;
  for (auto _ : state) {
    run = TickCpuSeconds(true, kTicks);
    link = TickCpuSeconds(false, kTicks);
  }
  state.counters["core_share_pct"] = run / 0.016 * 100.0;
  state.counters["link_only_share_pct"] = link / 0.016 * 100.0;
  state.counters["run_over_link"] = link > 0 ? run / link : 0.0;
}

// Real-time 16 ms ticks of the device link on this thread until `done`; the longest gap.
double LongestGapMs(SRig& rig, const std::function<bool()>& done) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  double longest = 0;
  auto next = last;
  while (!done()) {
    next += std::chrono::milliseconds(16);
    std::this_thread::sleep_until(next);
    const auto now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    rig.Tick();
  }
  return longest;
}

void TickGapDuringExport(benchmark::State& state) {
  const fs::path folder = TempFolder("export");
  const std::string record = (folder / "000.vorlx").string();
  {
    CVorlHeader header;
    header.m_pixelsPerLine = 720;
    header.m_countsPerLine = 1;
    header.m_countLengthMm = 0.25;
    CVorlWriter writer;
    writer.Create(record, header);
    std::vector<std::uint8_t> pixels(2160);
    for (int i = 0; i < 65484; ++i) {
      std::fill(pixels.begin(), pixels.end(), static_cast<std::uint8_t>(i));
      writer.AppendRecord(i * 25, pixels);
    }
    writer.Close();
  }
  SRig rig(false);
  rig.Start(false);
  double exportGap = 0, idleGap = 0, exportSeconds = 0;
  for (auto _ : state) {
    CMsrExportWorker worker([](const std::string& path, const auto&) -> CMsrExportWorker::Task {
      return [path](const CMsrExportWorker::Progress& progress) {
        CNoText text;
        SDevImgExportSetup setup;
        setup.leftMargin = 60;
        CDevImgExport exporter(setup, &text);
        exporter.SetProgress(progress);
        return exporter.ExportJpeg(path) == EDevImgExport::kOk ? std::string() : exporter.ErrorText();
      };
    });
    const auto begin = std::chrono::steady_clock::now();
    worker.Start(record, std::nullopt);
    exportGap = LongestGapMs(rig, [&] { return !worker.Busy(); });
    exportSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    worker.Wait();
    const auto idleEnd = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    idleGap = LongestGapMs(rig, [&] { return std::chrono::steady_clock::now() >= idleEnd; });
  }
  state.counters["max_gap_ms"] = exportGap;
  state.counters["idle_max_gap_ms"] = idleGap;
  state.counters["export_s"] = exportSeconds;
  fs::remove_all(folder);
}

}  // namespace

BENCHMARK(RecordingRunTick)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TickGapDuringExport)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

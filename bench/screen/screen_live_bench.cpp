// The whole program on the simulated unit in live view for 30 s on an X server:
// processor time as a share of one core (target at most 15 %) and the longest gap
// between two 16 ms ticks of the main frame (target at most 50 ms), with the tick
// itself as the yardstick of the gaps. With --run the same for a recording run
// (setup confirmed, F8, lower) and then the longest gap while its JPEG is made.
//   screen_live_bench [--run] [SECONDS]   (restarts itself under xvfb-run without a display)
#include <QApplication>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "app/karvo_app.h"
#include "app/main_frame.h"
#include "app/usb_choice.h"
#include "run/msr_run_control.h"
#include "screen/karvo_view.h"
#include "support/karvo_in_process.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

using Clock = std::chrono::steady_clock;

// Notes when each 16 ms tick timer fires.
class CTickWatch final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Timer && measuring) {
      auto* timer = qobject_cast<QTimer*>(watched);
      if (timer != nullptr && timer->interval() == CMainFrame::kTickMs) {
        const auto now = Clock::now();
        const double gap = ticks > 0 ? std::chrono::duration<double, std::milli>(now - last).count() : 0.0;
        if (gap > maxGap) {
          maxGap = gap;
          maxGapAt = now;
        }
        last = now;
        ++ticks;
      }
    }
    return false;
  }
  bool measuring = false;
  long ticks = 0;
  double maxGap = 0;
  Clock::time_point maxGapAt;
  Clock::time_point last;
};

double g_startCallMs = 0;

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("KARVO_BENCH_UNDER_XVFB") == nullptr) {
    setenv("KARVO_BENCH_UNDER_XVFB", "1", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1920x1080x24 -nolisten tcp")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("screen_live_bench: xvfb-run");
    return 2;
  }
  bool withRun = false;
  int seconds = 30;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--run")
      withRun = true;
    else
      seconds = std::max(1, std::atoi(argv[i]));
  }
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string base = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string(".");
  base = base.substr(0, base.find_last_of('/'));
  bench_karvo::UseScratchHome(base + "/screen_bench_home");
  setenv("QT_QPA_PLATFORM", "xcb", 1);

  QApplication qtApp(argc, argv);
  CMainFrame::SPlatform platform;
  platform.usb.simulated = true;
  CTickWatch watch;
  qtApp.installEventFilter(&watch);

  CKarvoApp app(platform);
  if (!app.InitInstance({})) {
    std::fprintf(stderr, "screen_live_bench: the program did not start\n");
    return 2;
  }
  // Start-up and the unit's initialisation are not part of live view.
  double cpuStart = 0, cpuEnd = 0;
  Clock::time_point wallStart, wallEnd;
  bool runStarted = false;
  int runLines = 0;
  double exportGap = 0, exportSeconds = 0, runGap = 0, runGapAfter = 0;
  long measuredTicks = 0;
  double stopCallMs = 0;
  QTimer::singleShot(3000, [&] {
    if (withRun) runStarted = bench_karvo::StartRecordingRun(app, &g_startCallMs);
    watch.measuring = true;
    cpuStart = CpuSeconds();
    wallStart = Clock::now();
  });
  QTimer::singleShot(3000 + seconds * 1000, [&] {
    cpuEnd = CpuSeconds();
    wallEnd = Clock::now();
    runGap = watch.maxGap;
    runGapAfter = std::chrono::duration<double>(watch.maxGapAt - wallStart).count();
    measuredTicks = watch.ticks;
    CMsrRunControl* control = bench_karvo::RunControl(app);
    if (!withRun || control == nullptr) return QApplication::quit();
    runLines = control->Run().LinesTaken();
    // F8 stops; the finish and the JPEG follow while the ticks go on.
    const Clock::time_point stopCall = Clock::now();
    bench_karvo::StopRecordingRun(app);
    stopCallMs = std::chrono::duration<double, std::milli>(Clock::now() - stopCall).count();
    watch.maxGap = 0;
    const Clock::time_point stopAt = Clock::now();
    auto* poll = new QTimer(&qtApp);
    QObject::connect(poll, &QTimer::timeout, [&, control, stopAt, poll] {
      if (control->IsBusy() || control->Run().ExportBusy()) return;
      exportSeconds = std::chrono::duration<double>(Clock::now() - stopAt).count();
      exportGap = watch.maxGap;
      poll->stop();
      // A few ticks more, so the live image the finish restarts is running when it is checked.
      QTimer::singleShot(300, [] { QApplication::quit(); });
    });
    poll->start(5);
  });
  QApplication::exec();
  const double wall = std::chrono::duration<double>(wallEnd - wallStart).count();
  const double cpuShare = 100.0 * (cpuEnd - cpuStart) / wall;
  const bool live = app.MainFrame() != nullptr && app.MainFrame()->CaptureUnit().IsLive();
  if (withRun) {
    std::printf("recording_run_started %s, lines %d (the start command itself %.1f ms)\n", runStarted ? "yes" : "no",
                runLines, g_startCallMs);
    std::printf("run_seconds %.1f\n", wall);
  } else {
    std::printf("live_view_seconds %.1f\n", wall);
  }
  std::printf("live_capture_running %s\n", live ? "yes" : "no");
  std::printf("ticks %ld (%.1f per second; 62.5 at 16 ms)\n", measuredTicks, measuredTicks / wall);
  std::printf("cpu_share_of_one_core_pct %.1f (target <= 15)\n", cpuShare);
  if (withRun) {
    std::printf("max_tick_gap_during_run_ms %.1f = %.2f ticks, %.1f s after the start (target <= 50 ms)\n", runGap,
                runGap / CMainFrame::kTickMs, runGapAfter);
    std::printf("stop_to_jpeg_seconds %.2f (the stop command itself %.1f ms)\n", exportSeconds, stopCallMs);
    std::printf("max_tick_gap_stop_to_jpeg_ms %.1f (target <= 50 ms)\n", exportGap);
  } else {
    std::printf("max_tick_gap_ms %.1f = %.2f ticks (target <= 50 ms)\n", watch.maxGap, watch.maxGap / CMainFrame::kTickMs);
  }
  app.ExitInstance();
  return 0;
}

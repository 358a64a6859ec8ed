// The record viewer on a long run (200,000 lines of 720 pixels, 50 m at 250 um):
//  - open: from OpenFiles to the first screen drawn, against a yardstick measured in the same
//    run: reading the first screen's records with plain reads and drawing them once;
//  - scroll: the longest time one scroll step holds the UI thread (the step and its repaint),
//    paging through the whole run at 1:1 and compressed, jumping with the scroll bar at fit
//    width and turning the wheel at 2:1;
//  - memory: the peak resident size above the idle viewer, for this run and one a tenth as long.
// Plain program on the offscreen platform; prints its figures against the targets.
//
//   viewer_bench [--lines N] [--keep DIR]
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "record/vorl_header.h"
#include "record/vorl_writer.h"
#include "viewer/record_page.h"
#include "viewer/record_view.h"
#include "viewer/record_viewer_window.h"

namespace fs = std::filesystem;

namespace {

constexpr double kOpenTargetS = 0.3;
constexpr double kStepTargetMs = 50.0;
constexpr double kMemoryTargetMiB = 64.0;
constexpr int kPixels = 720;
constexpr int kRecordSize = kVorlDepthTagBytes + kPixels * 3;

// Sloping stripes, different in every line, written in blocks of records.
bool WriteRun(const std::string& path, int lines) {
  CVorlHeader header;
  header.m_pixelsPerLine = kPixels;
  header.m_countsPerLine = 1;
  header.m_countLengthMm = 0.25;
  header.m_startDepthM = 1.0;
  header.Build();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.RawBlock().data()), header.RawBlock().size());
  constexpr int kBlock = 1024;
  std::vector<uint8_t> block(static_cast<size_t>(kRecordSize) * kBlock);
  for (int first = 0; first < lines; first += kBlock) {
    const int n = std::min(kBlock, lines - first);
    for (int k = 0; k < n; ++k) {
      const int i = first + k;
      uint8_t* record = &block[static_cast<size_t>(k) * kRecordSize];
      CVorlWriter::PutDepthTag(&record[0], i * 25);
      for (int x = 0; x < kPixels; ++x) {
        uint8_t* p = record + kVorlDepthTagBytes + x * 3;
        p[0] = static_cast<uint8_t>((x + i) & 0xFF), p[1] = static_cast<uint8_t>((x - i / 4) & 0xFF);
        p[2] = static_cast<uint8_t>((i / 400) % 2 ? 170 : 80);
      }
    }
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(kRecordSize) * n);
  }
  return static_cast<bool>(out);
}

long StatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t len = std::strlen(key);
  while (std::getline(status, line))
    if (line.compare(0, len, key) == 0) return std::atol(line.c_str() + len + 1);
  return -1;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The least a first screen can cost: its records read with plain reads, made pixels, drawn once.
double YardstickMs(const std::string& path, QSize viewport, int rows) {
  QElapsedTimer timer;
  timer.start();
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<uint8_t> records(static_cast<size_t>(kRecordSize) * rows);
  if (fd < 0 || ::pread(fd, records.data(), records.size(), 512) != static_cast<ssize_t>(records.size())) return -1;
  ::close(fd);
  QImage lines(kPixels, rows, QImage::Format_RGB32);
  for (int r = 0; r < rows; ++r) {
    auto* dst = reinterpret_cast<uint32_t*>(lines.scanLine(r));
    const uint8_t* src = &records[static_cast<size_t>(r) * kRecordSize + 4];
    for (int x = 0; x < kPixels; ++x, src += 3) dst[x] = 0xff000000u | (src[2] << 16) | (src[1] << 8) | src[0];
  }
  QImage screen(viewport, QImage::Format_RGB32);
  QPainter painter(&screen);
  painter.drawImage(QRect(QPoint(0, 0), QSize(viewport.width() / 2, rows)), lines);
  painter.end();
  return timer.nsecsElapsed() / 1e6;
}

struct SSteps {
  int count = 0, worst = 0;
  double maxMs = 0, sumMs = 0;
  void Add(double ms) {
    if (ms > maxMs) maxMs = ms, worst = count;
    ++count, sumMs += ms;
  }
};

// Each step and its repaint is one hold of the UI thread; so is every later turn of the event
// loop that takes the tiles the maker's thread finished and paints them, until the screen is
// whole. `complete` gets the longest time from a step to its whole screen.
template <typename Step>
SSteps Time(CRecordView* view, int steps, Step step, double* complete = nullptr) {
  SSteps s;
  QElapsedTimer timer, whole;
  for (int i = 0; i < steps; ++i) {
    whole.start();
    timer.start();
    step(i);
    view->viewport()->repaint();
    s.Add(timer.nsecsElapsed() / 1e6);
    while (view->MissingTiles() > 0 && whole.elapsed() < 5000) {
      QThread::usleep(200);
      timer.start();
      QCoreApplication::processEvents();
      const double ms = timer.nsecsElapsed() / 1e6;
      if (ms > s.maxMs) s.maxMs = ms, s.worst = i;
    }
    if (complete) *complete = std::max(*complete, whole.nsecsElapsed() / 1e6);
  }
  return s;
}

void Print(const char* what, const SSteps& s) {
  std::printf("  %-40s %5d steps  longest %6.2f ms (step %d)  mean %5.2f ms  %s\n", what, s.count, s.maxMs,
              s.worst, s.count ? s.sumMs / s.count : 0.0, s.maxMs <= kStepTargetMs ? "ok" : "OVER");
}

struct SResult {
  double openMs = 0;
  double yardstickMs = 0;
  double worstStepMs = 0;
  double jumpCompleteMs = 0;  // from a scroll-bar jump to the whole screen
  double memoryMiB = 0;
};

SResult Measure(const std::string& path, long idleKiB, bool print) {
  SResult r;
  CRecordViewerWindow window;
  window.resize(1600, 900);
  window.show();
  QCoreApplication::processEvents();
  ResetPeak();
  const long before = StatusKiB("VmRSS:");
  (void)before;

  QElapsedTimer timer;
  timer.start();
  window.OpenFiles({QString::fromStdString(path)});
  CRecordView* view = window.CurrentPage()->View();
  view->viewport()->repaint();
  if (!view->SettleTiles()) std::printf("  the first screen was not whole after 5 s\n");
  r.openMs = timer.nsecsElapsed() / 1e6;
  const int rows = std::min(window.CurrentPage()->Lines().Rows(), view->viewport()->height());
  r.yardstickMs = YardstickMs(path, view->viewport()->size(), rows);

  QScrollBar* bar = view->verticalScrollBar();
  view->SetZoom(EViewZoom::kOneToOne);
  const int pages11 = bar->maximum() / bar->pageStep() + 1;
  const SSteps paging = Time(view, pages11, [&](int) { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); });
  view->SetZoom(EViewZoom::kDepthCompressed);
  bar->setValue(0);
  const int pagesC = bar->maximum() / bar->pageStep() + 1;
  const SSteps compressed = Time(view, pagesC, [&](int) { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); });
  view->SetZoom(EViewZoom::kFitWidth);
  std::mt19937 random(7);
  const SSteps jumps = Time(view, 100, [&](int) {
    bar->setValue(std::uniform_int_distribution<int>(0, bar->maximum())(random));
  }, &r.jumpCompleteMs);
  view->SetZoom(EViewZoom::kTwoToOne);
  bar->setValue(bar->maximum() / 2);
  const QPoint at = view->viewport()->rect().center();
  const SSteps wheel = Time(view, 300, [&](int) {
    QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &event);
  });
  r.worstStepMs = std::max({paging.maxMs, compressed.maxMs, jumps.maxMs, wheel.maxMs});
  r.memoryMiB = (StatusKiB("VmHWM:") - idleKiB) / 1024.0;
  if (print) {
    Print("page down through the run at 1:1", paging);
    Print("page down, depth compressed", compressed);
    Print("scroll-bar jumps at fit width", jumps);
    Print("wheel at 2:1", wheel);
    std::printf("  longest from a jump to the whole screen: %.1f ms\n", r.jumpCompleteMs);
    std::printf("  tile cache at the end: %d tiles, %.1f of %.1f MiB\n", view->Tiles().Count(),
                view->Tiles().Bytes() / 1048576.0, view->Tiles().Budget() / 1048576.0);
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int lines = 200000;
  std::string keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lines")) lines = std::max(4000, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--keep")) keep = argv[i + 1];
  }
  const fs::path dir = keep.empty() ? fs::temp_directory_path() / ("karvo_viewer_bench_" + std::to_string(getpid()))
                                    : fs::path(keep);
  fs::create_directories(dir);
  const std::string longRun = (dir / "long.vorlx").string(), shortRun = (dir / "short.vorlx").string();
  std::printf("writing %d- and %d-line record files in %s ...\n", lines, lines / 10, dir.c_str());
  // A kept folder keeps its files for the next run (the page cache then holds them, as after a
  // run just recorded).
  const auto have = [&](const std::string& path, int n) {
    std::error_code ec;
    return !keep.empty() && fs::file_size(path, ec) == 512 + std::uintmax_t(n) * kRecordSize;
  };
  if ((!have(longRun, lines) && !WriteRun(longRun, lines)) || (!have(shortRun, lines / 10) && !WriteRun(shortRun, lines / 10))) {
    std::fprintf(stderr, "cannot write the record files\n");
    return 1;
  }

  // The idle viewer: a window drawn once, its code and fonts paged in by a small file.
  long idleKiB = 0;
  {
    CRecordViewerWindow warm;
    warm.resize(1600, 900);
    warm.show();
    warm.OpenFiles({QString::fromStdString(shortRun)});
    warm.CurrentPage()->View()->viewport()->repaint();
  }
  QCoreApplication::processEvents();
  idleKiB = StatusKiB("VmRSS:");

  std::printf("%d lines (%.1f m, %.0f MiB):\n", lines, lines * 0.25 / 1000, fs::file_size(longRun) / 1048576.0);
  const SResult big = Measure(longRun, idleKiB, true);
  std::printf("%d lines:\n", lines / 10);
  const SResult small = Measure(shortRun, idleKiB, false);

  std::printf("\nfirst screen: %.1f ms (target <= %.0f ms), yardstick %.2f ms, ratio %.1f  %s\n", big.openMs,
              kOpenTargetS * 1000, big.yardstickMs, big.yardstickMs > 0 ? big.openMs / big.yardstickMs : 0.0,
              big.openMs <= kOpenTargetS * 1000 ? "ok" : "OVER");
  std::printf("longest scroll step: %.1f ms (target <= %.0f ms)  %s\n", big.worstStepMs, kStepTargetMs,
              big.worstStepMs <= kStepTargetMs ? "ok" : "OVER");
  std::printf("memory above the idle viewer: %.1f MiB for %d lines, %.1f MiB for %d (target <= %.0f MiB)  %s\n",
              big.memoryMiB, lines, small.memoryMiB, lines / 10, kMemoryTargetMiB,
              big.memoryMiB <= kMemoryTargetMiB ? "ok" : "OVER");
  if (keep.empty()) fs::remove_all(dir);
  return 0;
}

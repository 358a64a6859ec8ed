// A recording run on the simulated unit while the user-interface thread or the display stalls:
// the lines the run filled with copies (want 0) and the longest gap between two status reads
// (want <= 50 ms), with the same run without a stall as the yardstick, with no load added and
// beside two busy loops. Each run is the whole program (frame, view, run, simulated unit with
// its transfer trace) in a child process of its own on the bench's own Xvfb, never on the
// user's display, since one situation stops the X server:
//   quiet       no stall
//   ui-blocked  the UI thread sleeps 3 s, 3 s into the run (a timer on that thread)
//   x-stalled   the X server is stopped (SIGSTOP) for 4 s, 3 s into the run
// Filled lines come from the run's depth file ("filled_ranges") and, independently, from
// `vorlx info --json` (suspected_fill_lines: records whose pixels repeat); the gaps from the
// trace (control request 0x1A, then bulk-in on endpoint 0x86), between the run's start and stop.
//   link_stall_bench [SECONDS]   (each run lasts SECONDS, default 10, at least 9)
// Exit status 1 when a run failed or hung; missed targets are figures, not failures.
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/karvo_app.h"
#include "app/main_frame.h"
#include "record/filled_ranges.h"
#include "run/msr_run_control.h"
#include "support/karvo_in_process.h"

#ifndef VORLX_PROGRAM
#define VORLX_PROGRAM "vorlx"
#endif

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kStartAfterMs = 3000;   // the unit's initialisation comes first
constexpr int kStallAtMs = 3000;      // into the run
constexpr int kUiBlockMs = 3000;
constexpr int kXStallMs = 4000;
constexpr int kChildLimitS = 120;     // a run that takes longer hung
constexpr std::int64_t kWantGapMs = 50;

enum class EStall { None, UiBlocked, XStalled };

struct SSituation {
  const char* name;
  EStall stall;
  bool busy;
};

const SSituation kSituations[] = {
    {"quiet", EStall::None, false},     {"ui-blocked", EStall::UiBlocked, false},
    {"x-stalled", EStall::XStalled, false}, {"quiet", EStall::None, true},
    {"ui-blocked", EStall::UiBlocked, true}, {"x-stalled", EStall::XStalled, true},
};

// ------------------------------------------------------------------ the child: one run

int RunChild(const std::string& home, EStall stall, pid_t xServer, int seconds, int argc, char** argv) {
  bench_karvo::UseScratchHome(home);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication qtApp(argc, argv);
  CMainFrame::SPlatform platform;
  platform.usb.simulated = true;
  platform.usb.traceFile = home + "/trace.jsonl";
  CKarvoApp app(platform);
  if (!app.InitInstance({})) {
    std::fprintf(stderr, "link_stall_bench: the program did not start\n");
    return 2;
  }
  int result = 0;
  std::thread staller;
  QTimer::singleShot(kStartAfterMs, [&] {
    if (!bench_karvo::StartRecordingRun(app)) {
      std::fprintf(stderr, "link_stall_bench: the recording run did not start\n");
      result = 3;
      QApplication::quit();
      return;
    }
    if (stall == EStall::UiBlocked)
      QTimer::singleShot(kStallAtMs, [] { std::this_thread::sleep_for(std::chrono::milliseconds(kUiBlockMs)); });
    if (stall == EStall::XStalled)
      staller = std::thread([xServer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStallAtMs));
        kill(xServer, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(kXStallMs));
        kill(xServer, SIGCONT);
      });
    QTimer::singleShot(seconds * 1000, [&] {
      CMsrRunControl* control = bench_karvo::RunControl(app);
      bench_karvo::StopRecordingRun(app);
      // The finish writes the depth file with the JPEG: the run ends when both are done.
      auto* poll = new QTimer(&qtApp);
      QObject::connect(poll, &QTimer::timeout, [control, poll] {
        if (control == nullptr || control->IsBusy() || control->Run().ExportBusy()) return;
        poll->stop();
        QApplication::quit();
      });
      poll->start(20);
    });
  });
  QApplication::exec();
  if (staller.joinable()) staller.join();
  app.ExitInstance();
  return result;
}

// ------------------------------------------------------------------ the parent: reading a run

struct SStatusGaps {
  bool runSeen = false;
  int reads = 0;
  std::int64_t medianMs = 0;  // the link's own cadence
  std::int64_t longestMs = 0;
  std::int64_t longestAtMs = 0;  // after the run's start
};

// The first run of a trace: from the measurement-on block (request 0x88, run word set) to the
// measurement-off, the gaps between the status records read (request 0x1A, then bulk-in 0x86).
SStatusGaps ReadStatusGaps(const std::string& tracePath) {
  SStatusGaps gaps;
  QFile file(QString::fromStdString(tracePath));
  if (!file.open(QIODevice::ReadOnly)) return gaps;
  int lastRequest = -1;
  std::optional<std::int64_t> runOn, lastRead;
  std::vector<std::int64_t> all;
  while (!file.atEnd()) {
    const QJsonObject e = QJsonDocument::fromJson(file.readLine()).object();
    const QString op = e.value("op").toString();
    const bool ok = e.value("ok").toBool();
    const std::int64_t t = e.value("t").toInteger();
    if (op == "ctrl") {
      lastRequest = ok ? e.value("req").toInt() : -1;
    } else if (op == "out" && ok && e.value("ep").toInt() == 1 && lastRequest == 0x88) {
      const QByteArray block = QByteArray::fromHex(e.value("data").toString().toLatin1());
      if (block.size() != 14) continue;
      const bool run = block[10] != 0 || block[11] != 0;
      if (run && !runOn) runOn = t;
      if (!run && runOn) break;
    } else if (op == "in" && ok && e.value("ep").toInt() == 0x86 && lastRequest == 0x1A && runOn) {
      if (lastRead) all.push_back(t - *lastRead);
      if (lastRead && t - *lastRead > gaps.longestMs) {
        gaps.longestMs = t - *lastRead;
        gaps.longestAtMs = *lastRead - *runOn;
      }
      lastRead = t;
      ++gaps.reads;
    }
  }
  gaps.runSeen = runOn.has_value();
  if (!all.empty()) {
    std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
    gaps.medianMs = all[all.size() / 2];
  }
  return gaps;
}

struct SRunFiles {
  std::string record;
  std::string depth;
};

SRunFiles FindRunFiles(const std::string& folder) {
  SRunFiles files;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, ec)) {
    if (!entry.is_regular_file() || entry.path().filename().string().front() == '.') continue;
    if (entry.path().extension() == ".vorlx") files.record = entry.path().string();
    if (entry.path().extension() == ".json") files.depth = entry.path().string();
  }
  return files;
}

std::optional<std::int64_t> DepthFileFills(const std::string& depthPath) {
  if (depthPath.empty()) return std::nullopt;
  const std::optional<std::vector<SFilledDepths>> ranges = ReadFilledRanges(depthPath);
  if (!ranges) return std::nullopt;
  std::int64_t lines = 0;
  for (const SFilledDepths& range : *ranges) lines += range.count;
  return lines;
}

// `vorlx info --json`: records and suspected fill lines of the record file.
QJsonObject VorlxInfo(const std::string& recordPath) {
  if (recordPath.empty()) return {};
  const std::string command = std::string("'") + VORLX_PROGRAM + "' info --json '" + recordPath + "' 2>/dev/null";
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr && text.find('\n') == std::string::npos) text += buffer;
    pclose(pipe);
  }
  return QJsonDocument::fromJson(QByteArray::fromStdString(text.substr(0, text.find('\n')))).object();
}

// ------------------------------------------------------------------ the parent: processes

pid_t StartXServer(std::string& display) {
  for (int n = 140 + getpid() % 200;; ++n) {
    if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") || fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
      continue;
    display = ":" + std::to_string(n);
    const pid_t pid = fork();
    if (pid == 0) {
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    for (int i = 0; i < 100 && pid > 0; ++i) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return pid;
      if (waitpid(pid, nullptr, WNOHANG) == pid) return -1;
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }
}

// What an interrupted bench must not leave behind: a stopped X server, busy loops.
volatile sig_atomic_t g_xServer = 0;
volatile sig_atomic_t g_loops[2] = {0, 0};

void LeaveNothingBehind(int) {
  for (const pid_t loop : {static_cast<pid_t>(g_loops[0]), static_cast<pid_t>(g_loops[1])})
    if (loop > 0) kill(loop, SIGKILL);
  if (g_xServer > 0) {
    kill(static_cast<pid_t>(g_xServer), SIGCONT);
    kill(static_cast<pid_t>(g_xServer), SIGTERM);
  }
  _exit(130);
}

void EndProcess(pid_t pid, int signal) {
  if (pid <= 0) return;
  kill(pid, signal);
  waitpid(pid, nullptr, 0);
}

std::vector<pid_t> StartBusyLoops(int count) {
  count = std::min(count, 2);  // g_loops holds two
  std::vector<pid_t> loops;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      volatile unsigned long spin = 0;
      for (;;) spin = spin + 1;
    }
    if (pid > 0) {
      g_loops[loops.size()] = pid;
      loops.push_back(pid);
    }
  }
  return loops;
}

// Runs one situation in a child; its exit status, or -1 when it had to be killed.
int RunSituation(const std::string& self, const std::string& home, const SSituation& s, const std::string& display,
                 pid_t xServer, int seconds) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    const std::string stall = std::to_string(static_cast<int>(s.stall));
    const std::string server = std::to_string(xServer);
    const std::string length = std::to_string(seconds);
    execl(self.c_str(), self.c_str(), "--child", home.c_str(), stall.c_str(), server.c_str(), length.c_str(), nullptr);
    _exit(127);
  }
  if (pid < 0) return -1;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(kChildLimitS);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      EndProcess(pid, SIGKILL);
      status = -1;
      break;
    }
    std::this_thread::sleep_for(100ms);
  }
  kill(xServer, SIGCONT);  // whatever became of the child, the X server runs on
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

struct SRow {
  const SSituation* situation = nullptr;
  int exitStatus = 0;
  SStatusGaps gaps;
  std::optional<std::int64_t> filled;
  std::optional<std::int64_t> records;
  std::optional<std::int64_t> suspected;
};

std::string Count(const std::optional<std::int64_t>& value) {
  return value ? std::to_string(*value) : std::string("?");
}

void PrintTable(const std::vector<SRow>& rows) {
  std::printf("| situation | added load | records | filled lines (depth file) | suspected fill lines (vorlx) | "
              "status reads | median status gap | longest status gap | longest / quiet | verdict |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  for (const SRow& row : rows) {
    const SSituation& s = *row.situation;
    // The yardstick: the quiet run under the same load.
    double quietGap = 0;
    for (const SRow& other : rows)
      if (other.situation->stall == EStall::None && other.situation->busy == s.busy) quietGap = other.gaps.longestMs;
    char gap[64] = "?";
    char ratio[32] = "?";
    if (row.gaps.runSeen) {
      std::snprintf(gap, sizeof gap, "%lld ms (%.1f s in)", static_cast<long long>(row.gaps.longestMs),
                    row.gaps.longestAtMs / 1000.0);
      if (quietGap > 0) std::snprintf(ratio, sizeof ratio, "%.1f", row.gaps.longestMs / quietGap);
    }
    const bool good = row.exitStatus == 0 && row.gaps.runSeen && row.filled && *row.filled == 0 &&
                      row.gaps.longestMs <= kWantGapMs;
    std::string verdict = good ? "ok" : "missed";
    if (row.exitStatus != 0) verdict = row.exitStatus < 0 ? "hung" : "failed (" + std::to_string(row.exitStatus) + ")";
    std::printf("| %s | %s | %s | %s | %s | %d | %lld ms | %s | %s | %s |\n", s.name,
                s.busy ? "2 busy loops" : "none", Count(row.records).c_str(), Count(row.filled).c_str(),
                Count(row.suspected).c_str(), row.gaps.reads, static_cast<long long>(row.gaps.medianMs), gap, ratio,
                verdict.c_str());
  }
  std::printf("want: 0 filled lines, longest status gap <= %lld ms\n", static_cast<long long>(kWantGapMs));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--child")
    return RunChild(argv[2], static_cast<EStall>(std::atoi(argv[3])), static_cast<pid_t>(std::atol(argv[4])),
                    std::atoi(argv[5]), argc, argv);
  const int seconds = argc > 1 ? std::max(9, std::atoi(argv[1])) : 10;

  char selfPath[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", selfPath, sizeof selfPath - 1);
  if (n <= 0) {
    std::perror("link_stall_bench: /proc/self/exe");
    return 2;
  }
  const std::string self(selfPath, static_cast<std::size_t>(n));
  const std::string work = self.substr(0, self.find_last_of('/')) + "/link_stall_bench_work";
  std::string display;
  const pid_t xServer = StartXServer(display);
  if (xServer <= 0) {
    std::fprintf(stderr, "link_stall_bench: Xvfb did not start (scripts/install-deps)\n");
    return 2;
  }
  g_xServer = xServer;
  std::signal(SIGINT, LeaveNothingBehind);
  std::signal(SIGTERM, LeaveNothingBehind);
  std::printf("link_stall_bench: runs of %d s on the simulated unit, X server %s, work folder %s\n", seconds,
              display.c_str(), work.c_str());
  std::fflush(stdout);

  std::vector<SRow> rows;
  int index = 0;
  for (const SSituation& s : kSituations) {
    const std::string home = work + "/" + std::to_string(index++) + "-" + s.name + (s.busy ? "-busy" : "");
    std::error_code ec;
    fs::remove_all(home, ec);
    if (ec || !fs::create_directories(home, ec)) {
      // An earlier run's files left in place would pass for this run's figures.
      std::fprintf(stderr, "link_stall_bench: cannot make a fresh work folder %s: %s\n", home.c_str(),
                   ec ? ec.message().c_str() : "it is still there");
      EndProcess(xServer, SIGTERM);
      return 1;
    }
    const std::vector<pid_t> loops = s.busy ? StartBusyLoops(2) : std::vector<pid_t>{};
    SRow row;
    row.situation = &s;
    row.exitStatus = RunSituation(self, home, s, display, xServer, seconds);
    for (pid_t loop : loops) EndProcess(loop, SIGKILL);
    g_loops[0] = 0;
    g_loops[1] = 0;
    row.gaps = ReadStatusGaps(home + "/trace.jsonl");
    const SRunFiles files = FindRunFiles(bench_karvo::RecordFolder(home));
    row.filled = DepthFileFills(files.depth);
    const QJsonObject info = VorlxInfo(files.record);
    if (info.contains("records")) row.records = info.value("records").toInteger();
    if (info.contains("suspected_fill_lines")) row.suspected = info.value("suspected_fill_lines").toInteger();
    rows.push_back(row);
  }
  EndProcess(xServer, SIGTERM);
  PrintTable(rows);
  const bool allRan = std::all_of(rows.begin(), rows.end(), [](const SRow& row) { return row.exitStatus == 0; });
  return allRan ? 0 : 1;
}

// Export of a long run (65,484 lines of 720 pixels) against `cjpeg -quality 100 -baseline`
// encoding the same canvas from a PPM file, and the export's peak memory at three lengths, the
// last a 200,000-line run that goes out as sections. Then the whole `vorlx export` process
// against the whole cjpeg process, in turn (pairs), as the operator waits for them: the median
// of the pairs' time ratios, and vorlx's peak memory against a 40-line export.
// Plain program: prints its figures and ratios measured in this run.
//
//   export_bench [--runs N] [--pairs N] [--lines N] [--keep DIR] [--vorlx PATH]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/dev_img_jpeg_export.h"
#include "imaging/dev_img_row_sink.h"
#include "imaging/vw_proj_img.h"
#include "record/vorl_header.h"
#include "record/vorl_writer.h"

#ifndef VORLX_PROGRAM
#define VORLX_PROGRAM "vorlx"
#endif

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr int kLongRunLines = 200000;

// A record file of `lines` lines of 720 pixels, 250 um apart, with a picture that is not
// trivially compressible (sloping stripes and a little noise), written record by record.
bool WriteRun(const std::string& path, int lines) {
  CVorlHeader header;
  header.m_pixelsPerLine = 720;
  header.m_countsPerLine = 1;
  header.m_countLengthMm = 0.25;
  header.m_startDepthM = 1.0;
  header.Build();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.RawBlock().data()), header.RawBlock().size());
  std::vector<uint8_t> record(kVorlDepthTagBytes + 720 * 3);
  uint32_t noise = 12345;
  for (int i = 0; i < lines; ++i) {
    CVorlWriter::PutDepthTag(&record[0], i * 25);
    for (int x = 0; x < 720; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int n = (noise >> 28) & 7;
      uint8_t* p = &record[4 + x * 3];
      p[0] = static_cast<uint8_t>(((x + i / 3) & 0xFF) / 2 + 40 + n);
      p[1] = static_cast<uint8_t>(((x * 2 + i) & 0x7F) + 60 + n);
      p[2] = static_cast<uint8_t>((i / 40) % 2 ? 150 + n : 90 + n);
    }
    out.write(reinterpret_cast<const char*>(record.data()), record.size());
  }
  return static_cast<bool>(out);
}

// The composed canvas as a binary PPM (red-green-blue), written band by band.
class CPpmSink : public IDevImgRowSink {
 public:
  explicit CPpmSink(const std::string& path) : m_out(path, std::ios::binary | std::ios::trunc) {}
  bool Begin(int width, int height) override {
    m_width = width;
    m_row.resize(static_cast<size_t>(width) * 3);
    m_out << "P6\n" << width << ' ' << height << "\n255\n";
    return static_cast<bool>(m_out);
  }
  bool WriteRows(const uint8_t* rows, std::ptrdiff_t stride, int count) override {
    for (int r = 0; r < count; ++r) {
      const uint8_t* src = rows + r * stride;
      for (int x = 0; x < m_width; ++x) {
        m_row[x * 3] = src[x * 3 + 2];
        m_row[x * 3 + 1] = src[x * 3 + 1];
        m_row[x * 3 + 2] = src[x * 3];
      }
      m_out.write(reinterpret_cast<const char*>(m_row.data()), m_row.size());
    }
    return static_cast<bool>(m_out);
  }
  bool Finish() override {
    m_out.flush();
    return static_cast<bool>(m_out);
  }
  void Abort() override {}

 private:
  std::ofstream m_out;
  int m_width = 0;
  std::vector<uint8_t> m_row;
};

// Takes the rows and drops them: the cost of reading and composing alone.
class CNullSink : public IDevImgRowSink {
 public:
  bool Begin(int, int) override { return true; }
  bool WriteRows(const uint8_t*, std::ptrdiff_t, int) override { return true; }
  bool Finish() override { return true; }
  void Abort() override {}
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds(const struct rusage& usage) {
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs a program; *cpu gets the processor time (user + system) it used.
int Spawn(std::vector<std::string> args, double* cpu) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  *cpu = CpuSeconds(usage);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct SProcessRun {
  double wall = 0;
  int exit = -1;
};

// Runs a program to its end with its output thrown away: wall time from start to exit.
SProcessRun TimeProcess(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  SProcessRun run;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.wall = Seconds(std::chrono::steady_clock::now() - t0);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&files);
  return run;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The whole process: the export composes on this thread and encodes on another.
double ProcessCpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return CpuSeconds(usage);
}

// Child mode: runs a program and prints its peak resident size in KiB. A process's peak counts
// the size of the one it was started from, so the measured program is started from this small
// one, not from the benchmark with its canvases and Qt.
int PeakOf(char** argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[0], argv);
    _exit(127);
  }
  if (pid < 0) return 1;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  std::printf("%ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

std::string Capture(std::vector<std::string> args) {
  std::string command;
  for (const auto& a : args) command += "'" + a + "' ";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

long StatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t len = std::strlen(key);
  while (std::getline(status, line))
    if (line.compare(0, len, key) == 0) return std::atol(line.c_str() + len + 1);
  return -1;
}

// Child mode: export `record` after a warm-up, print the growth of the peak resident size.
int MeasureMemory(const std::string& record, const std::string& warmup) {
  CVwProjImg view;
  view.Init(nullptr);
  CDevImgJpegExport exporter(view.ExportSetup(), view.LabelFont());
  if (exporter.Run(warmup) != EDevImgExport::kOk) return 1;  // fonts, encoder code paged in
  const long before = StatusKiB("VmRSS:");
  { std::ofstream("/proc/self/clear_refs") << "5"; }  // resets the peak to the current size
  if (exporter.Run(record) != EDevImgExport::kOk) return 1;
  const long peak = StatusKiB("VmHWM:");
  std::printf("%ld %ld %zu\n", peak - before, peak, exporter.Export().Pictures().size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--peak-of") == 0) return PeakOf(argv + 2);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc == 4 && std::strcmp(argv[1], "--measure-memory") == 0) return MeasureMemory(argv[2], argv[3]);

  int runs = 5, pairs = 9, lines = 65484;
  std::string keep, vorlx = VORLX_PROGRAM;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--pairs")) pairs = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--vorlx")) vorlx = argv[i + 1];
    if (!std::strcmp(argv[i], "--lines")) lines = std::max(4, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--keep")) keep = argv[i + 1];
  }
  const fs::path dir = keep.empty() ? fs::temp_directory_path() / ("karvo_export_bench_" + std::to_string(getpid()))
                                    : fs::path(keep);
  fs::create_directories(dir);
  const std::string record = (dir / "run.vorlx").string();
  const std::string half = (dir / "quarter.vorlx").string();
  const std::string tiny = (dir / "tiny.vorlx").string();
  const std::string longRun = (dir / "long.vorlx").string();
  const std::string ppm = (dir / "canvas.ppm").string();
  std::printf("writing a %d-line record file and the same canvas as PPM in %s ...\n", lines, dir.c_str());
  // The 200,000-line run keeps its records as a hole in the file (all black): its pictures cost
  // the same memory, and the machine is spared half a gigabyte of writing.
  std::error_code sizeError;
  if (!WriteRun(record, lines) || !WriteRun(half, lines / 4) || !WriteRun(tiny, 40) || !WriteRun(longRun, 0) ||
      (fs::resize_file(longRun, 512 + uintmax_t{kLongRunLines} * (4 + 720 * 3), sizeError), sizeError)) {
    std::fprintf(stderr, "cannot write the record files\n");
    return 1;
  }

  CVwProjImg view;
  view.Init(nullptr);
  CDevImgJpegExport exporter(view.ExportSetup(), view.LabelFont());
  {
    CPpmSink sink(ppm);
    if (exporter.Export().Compose(record, sink) != EDevImgExport::kOk) {
      std::fprintf(stderr, "cannot compose the canvas: %s\n", exporter.ErrorText().c_str());
      return 1;
    }
  }
  std::printf("canvas %d x %d pixels\n", exporter.Export().CanvasWidth(), exporter.Export().CanvasHeight());

  // Wall time and processor time, best of the runs; processor time hardly depends on what
  // else the machine is doing, wall time does.
  double bestExport = 1e9, bestCjpeg = 1e9, bestCompose = 1e9, cpuExport = 1e9, cpuCjpeg = 1e9;
  const std::string exportJpeg = (dir / "run.jpg").string(), cjpegJpeg = (dir / "cjpeg.jpg").string();
  for (int r = 0; r < runs; ++r) {
    double cjpegCpu = 0;
    auto t0 = std::chrono::steady_clock::now();
    if (Spawn({"cjpeg", "-quality", "100", "-baseline", "-outfile", cjpegJpeg, ppm}, &cjpegCpu) != 0) {
      std::fprintf(stderr, "cjpeg failed (package libjpeg-turbo-progs)\n");
      return 1;
    }
    auto t1 = std::chrono::steady_clock::now();
    const double cpu0 = ProcessCpuSeconds();
    if (exporter.Run(record) != EDevImgExport::kOk) {
      std::fprintf(stderr, "export failed: %s\n", exporter.ErrorText().c_str());
      return 1;
    }
    auto t2 = std::chrono::steady_clock::now();
    cpuExport = std::min(cpuExport, ProcessCpuSeconds() - cpu0);
    cpuCjpeg = std::min(cpuCjpeg, cjpegCpu);
    CNullSink null;
    const double cpu1 = ProcessCpuSeconds();
    exporter.Export().Compose(record, null);
    bestCompose = std::min(bestCompose, ProcessCpuSeconds() - cpu1);
    bestCjpeg = std::min(bestCjpeg, Seconds(t1 - t0));
    bestExport = std::min(bestExport, Seconds(t2 - t1));
  }
  const double ratio = bestExport / bestCjpeg, cpuRatio = cpuExport / cpuCjpeg;
  std::printf("best of %d runs                            wall      processor\n", runs);
  std::printf("cjpeg -quality 100 -baseline (PPM canvas): %.3f s   %.3f s   (%ju bytes)\n", bestCjpeg, cpuCjpeg,
              static_cast<uintmax_t>(fs::file_size(cjpegJpeg)));
  std::printf("export from the record file:               %.3f s   %.3f s   (%ju bytes)\n", bestExport, cpuExport,
              static_cast<uintmax_t>(fs::file_size(exportJpeg)));
  std::printf("  of which reading and composing the rows:            %.3f s\n", bestCompose);
  auto bytes = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::printf("export's JPEG byte for byte equal to cjpeg's: %s\n",
              bytes(exportJpeg) == bytes(cjpegJpeg) ? "yes" : "no");
  std::printf("time ratio export / cjpeg, processor time: %.3f  (target <= 1.1)  %s\n", cpuRatio,
              cpuRatio <= 1.1 ? "MET" : "NOT MET");
  std::printf("time ratio export / cjpeg, wall time:      %.3f  (load on the machine shows here)\n", ratio);

  const std::string self = fs::read_symlink("/proc/self/exe").string();
  long growth[3] = {-1, -1, -1}, peak[3] = {-1, -1, -1}, pictures[3] = {0, 0, 0};
  const std::string files[3] = {half, record, longRun};
  for (int k = 0; k < 3; ++k)
    std::sscanf(Capture({self, "--measure-memory", files[k], tiny}).c_str(), "%ld %ld %ld", &growth[k], &peak[k],
                &pictures[k]);
  const double mib[2] = {growth[0] / 1024.0, growth[1] / 1024.0};
  std::printf("peak memory growth of one export: %.2f MiB at %d lines, %.2f MiB at %d lines"
              " (process peak %.1f MiB)\n",
              mib[0], lines / 4, mib[1], lines, peak[1] / 1024.0);
  std::printf("memory ratio export peak / 16 MiB: %.3f  (target <= 1)  %s;  growth with 4x the length: %.2f MiB\n",
              mib[1] / 16.0, mib[1] <= 16.0 && growth[1] >= 0 ? "MET" : "NOT MET", mib[1] - mib[0]);
  // Flat memory: the sections of a 200,000-line run need no more than one 65,484-line picture
  // (a margin of 1 MiB for allocator noise).
  const double longMib = growth[2] / 1024.0;
  std::printf("%d lines: %ld pictures, peak memory growth %.2f MiB; ratio to %d lines: %.3f  (target: no more "
              "than the one picture + 1 MiB)  %s\n",
              kLongRunLines, pictures[2], longMib, lines, mib[1] > 0 ? longMib / mib[1] : 0.0,
              growth[2] >= 0 && pictures[2] == 4 && longMib <= mib[1] + 1.0 ? "MET" : "NOT MET");

  // Whole processes in turn, A B A B ...: pairing keeps each ratio fair when the machine's load
  // drifts; the median keeps one disturbed pair from moving the result, min and max show the noise.
  const std::string vorlxJpeg = (dir / "vorlx.jpg").string();
  std::vector<double> ratios, vorlxWalls, cjpegWalls;
  for (int p = 0; p < pairs; ++p) {
    const SProcessRun a = TimeProcess({vorlx, "export", record, "-o", vorlxJpeg, "--no-sidecar"});
    const SProcessRun b = TimeProcess({"cjpeg", "-quality", "100", "-baseline", "-outfile", cjpegJpeg, ppm});
    if (a.exit != 0 || b.exit != 0) {
      std::fprintf(stderr, "%s failed (exit %d)\n", a.exit != 0 ? "vorlx export" : "cjpeg", a.exit != 0 ? a.exit : b.exit);
      return 1;
    }
    ratios.push_back(a.wall / b.wall);
    vorlxWalls.push_back(a.wall);
    cjpegWalls.push_back(b.wall);
  }
  const double wholeRatio = Median(ratios);
  std::printf("whole processes, %d pairs in turn       median wall   (min - max)\n", pairs);
  std::printf("vorlx export:                            %.3f s       (%.3f - %.3f)\n", Median(vorlxWalls),
              *std::min_element(vorlxWalls.begin(), vorlxWalls.end()),
              *std::max_element(vorlxWalls.begin(), vorlxWalls.end()));
  std::printf("cjpeg -quality 100 -baseline:            %.3f s       (%.3f - %.3f)\n", Median(cjpegWalls),
              *std::min_element(cjpegWalls.begin(), cjpegWalls.end()),
              *std::max_element(cjpegWalls.begin(), cjpegWalls.end()));
  std::printf("vorlx export's JPEG byte for byte equal to cjpeg's: %s\n",
              bytes(vorlxJpeg) == bytes(cjpegJpeg) ? "yes" : "no");
  std::printf("time ratio vorlx export / cjpeg, wall, median of the pairs: %.3f  (pairs %.3f - %.3f; target <= 1.00)  %s\n",
              wholeRatio, *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
              wholeRatio <= 1.0 ? "MET" : "NOT MET");
  std::vector<double> longPeaks, tinyPeaks;
  for (int p = 0; p < 3; ++p) {
    longPeaks.push_back(std::atof(Capture({self, "--peak-of", vorlx, "export", record, "-o", vorlxJpeg, "--no-sidecar"}).c_str()));
    tinyPeaks.push_back(std::atof(Capture({self, "--peak-of", vorlx, "export", tiny, "-o", (dir / "tiny.jpg").string(),
                                           "--no-sidecar"}).c_str()));
  }
  const double extraMib = (Median(longPeaks) - Median(tinyPeaks)) / 1024.0;
  std::printf("vorlx export peak memory: %.1f MiB at %d lines, %.1f MiB at 40 lines: %.2f MiB more  (target <= 2)  %s\n",
              Median(longPeaks) / 1024.0, lines, Median(tinyPeaks) / 1024.0, extraMib, extraMib <= 2.0 ? "MET" : "NOT MET");

  if (keep.empty()) fs::remove_all(dir);
  return 0;
}

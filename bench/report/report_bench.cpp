// vorlx report of a long run against vorlx export of the same record file (the yardstick: the
// same record reading and JPEG encoding, one picture instead of the report's columns), and the
// report's peak memory at two lengths, the second a 200,000-line run.
// Plain program: prints its figures and ratios measured in this run.
//
//   report_bench [--lines N] [--keep DIR]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "record/vorl_header.h"
#include "record/vorl_writer.h"

// Passed to posix_spawn, so each child gets this process's environment.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// A record file of `lines` lines of 720 pixels, 250 um apart, with a picture that is not
// trivially compressible (sloping stripes and a little noise), written record by record.
bool WriteRun(const std::string& path, int lines) {
  // The header describes 720 pixels per line, one count per line of 0.25 mm, and a start depth of
  // 1 m.
  CVorlHeader header;
  header.m_pixelsPerLine = 720;
  header.m_countsPerLine = 1;
  header.m_countLengthMm = 0.25;
  header.m_startDepthM = 1.0;
  header.Build();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.RawBlock().data()), header.RawBlock().size());
  // Each record is a depth tag followed by 720 three-byte pixels, and the pixels are written from
  // byte 4.
  std::vector<uint8_t> record(kVorlDepthTagBytes + 720 * 3);
  uint32_t noise = 12345;
  for (int i = 0; i < lines; ++i) {
    // The tag grows by 25 per line, starting from 0.
    CVorlWriter::PutDepthTag(&record[0], i * 25);
    for (int x = 0; x < 720; ++x) {
      // One LCG step per pixel; bits 28 to 30 give a noise value n from 0 to 7.
      noise = noise * 1664525u + 1013904223u;
      const int n = (noise >> 28) & 7;
      uint8_t* p = &record[4 + x * 3];
      // The first channel slopes with x + i/3, and the second with 2x + i masked to 0 to 127.
      p[0] = static_cast<uint8_t>(((x + i / 3) & 0xFF) / 2 + 40 + n);
      p[1] = static_cast<uint8_t>(((x * 2 + i) & 0x7F) + 60 + n);
      // The third channel switches between about 90 and about 150 every 40 lines.
      p[2] = static_cast<uint8_t>((i / 40) % 2 ? 150 + n : 90 + n);
    }
    out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
  }
  // A stream's failure state stays set, so any failed write since opening makes this return false.
  return static_cast<bool>(out);
}

struct SMeasure {
  // A code of -1 means the program was not started or did not exit normally.
  int code = -1;
  double wall = 0, cpu = 0;
  long peakKiB = 0;
};

// Uses posix_spawn, which does not search PATH, so argv[0] must name the program's path. The
// child's stdout goes to /dev/null, and its CPU time is user plus system.
SMeasure Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  SMeasure m;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  // If the spawn fails, code stays -1 and cpu and peakKiB stay 0, while wall is still measured.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    m.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // ru_maxrss is reported in KiB on Linux.
    m.peakKiB = usage.ru_maxrss;
  }
  m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  posix_spawn_file_actions_destroy(&actions);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  int lines = 200000;
  std::string keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    // Lines are at least 4000, so the quarter run has at least 1000 lines.
    if (!std::strcmp(argv[i], "--lines")) lines = std::max(4000, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--keep")) keep = argv[i + 1];
  }
  // Without --keep, a temporary directory named after this process's id is used and removed at the
  // end.
  const fs::path dir = keep.empty() ? fs::temp_directory_path() / ("karvo_report_bench_" + std::to_string(getpid()))
                                    : fs::path(keep);
  fs::create_directories(dir);
  const std::string vorlx = VORLX_PROGRAM;
  const std::string quarter = (dir / "quarter.vorlx").string(), full = (dir / "full.vorlx").string();
  std::printf("writing record files of %d and %d lines in %s ...\n", lines / 4, lines, dir.c_str());
  if (!WriteRun(quarter, lines / 4) || !WriteRun(full, lines)) {
    std::fprintf(stderr, "cannot write the record files\n");
    return 1;
  }
  // Runs the export first as the yardstick, then the report at a quarter and at the full length.
  // None is given an output path; their files are looked for in dir below.
  const SMeasure exportFull = Spawn({vorlx, "export", full, "--no-sidecar"});
  const SMeasure reportQuarter = Spawn({vorlx, "report", quarter});
  const SMeasure reportFull = Spawn({vorlx, "report", full});
  // Any non-zero exit stops here and leaves dir in place.
  if (exportFull.code != 0 || reportQuarter.code != 0 || reportFull.code != 0) {
    std::fprintf(stderr, "vorlx failed (%d %d %d)\n", exportFull.code, reportQuarter.code, reportFull.code);
    return 1;
  }
  uintmax_t jpegs = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".jpg" && e.path().stem().string().rfind("full", 0) == 0) jpegs += e.file_size();
  const uintmax_t pdf = fs::file_size(dir / "full.pdf");

  std::printf("                                        wall      processor  peak memory\n");
  std::printf("vorlx export, %6d lines (yardstick):  %6.2f s  %6.2f s   %6.1f MiB\n", lines, exportFull.wall,
              exportFull.cpu, exportFull.peakKiB / 1024.0);
  std::printf("vorlx report, %6d lines:               %6.2f s  %6.2f s   %6.1f MiB\n", lines / 4, reportQuarter.wall,
              reportQuarter.cpu, reportQuarter.peakKiB / 1024.0);
  std::printf("vorlx report, %6d lines:               %6.2f s  %6.2f s   %6.1f MiB\n", lines, reportFull.wall,
              reportFull.cpu, reportFull.peakKiB / 1024.0);
  std::printf("processor time ratio report / export: %.2f\n", reportFull.cpu / exportFull.cpu);
  // Growth is the full report's peak minus the quarter's, in KiB; 4096 KiB is the 4 MiB target.
  std::printf("memory growth with 4x the length: %.1f MiB  (target: flat, under 4 MiB)  %s\n",
              (reportFull.peakKiB - reportQuarter.peakKiB) / 1024.0,
              reportFull.peakKiB - reportQuarter.peakKiB < 4096 ? "MET" : "NOT MET");
  // The limit is 1.5 times the JPEG bytes plus 300 KiB. For example, 10,000,000 JPEG bytes allow
  // 15,307,200 PDF bytes.
  std::printf("PDF %ju bytes, the export's JPEGs %ju bytes: ratio %.3f  (target <= 1.5 + 300 KB)  %s\n", pdf, jpegs,
              static_cast<double>(pdf) / static_cast<double>(jpegs), pdf <= jpegs * 3 / 2 + 300 * 1024 ? "MET" : "NOT MET");
  if (keep.empty()) fs::remove_all(dir);
  return 0;
}

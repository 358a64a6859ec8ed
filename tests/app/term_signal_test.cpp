// The real program on the simulated unit ends through its own exit when it
// gets SIGTERM or SIGINT: at the very start (before its window is up) and
// while it runs, with exit status 0 rather than death by the signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The handler is in place once the process catches the signal.
bool Catches(pid_t pid, int number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return ((mask >> (number - 1)) & 1u) != 0;
  }
  return false;
}

struct SSignalCase {
  const char* name;
  int number;
  bool waitUntilRunning;  // the unit link is up (the trace has transfers)
};

class KarvoSignal : public ::testing::TestWithParam<SSignalCase> {};

TEST_P(KarvoSignal, EndsThroughItsOwnExit) {
  const SSignalCase& c = GetParam();
  CTempDir home;
  // The save folder on the build tree's disk: a fixed drive, so the start-up check asks nothing.
  const fs::path records = fs::path(KARVO_TEST_RECORDS) / (std::string(c.name) + std::to_string(getpid()));
  fs::create_directories(records);
  fs::create_directories(home.Path() / "config" / "OstrelApps");
  std::ofstream(home.Path() / "config" / "OstrelApps" / "Karvo.conf")
      << "[Param]\nSaveFolder=" << records.string() << "/\n";
  const std::string trace = home.Folder() + "trace.jsonl";

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home.Path() / "data").c_str(), 1);
    setenv("TMPDIR", home.Path().c_str(), 1);  // its own single-instance socket
    execl(KARVO_BIN, KARVO_BIN, "--sim", "--sim-trace", trace.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(60);  // a hang guard, not a timing
  bool ready = false;
  while (!ready && Clock::now() < deadline) {
    ready = Catches(child, c.number);
    if (ready && c.waitUntilRunning) {
      std::error_code error;
      ready = fs::exists(trace, error) && fs::file_size(trace, error) > 2000;
    }
    if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(ready);
  ASSERT_EQ(kill(child, c.number), 0);
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the program did not end";
  }
  EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  fs::remove_all(records);
}

INSTANTIATE_TEST_SUITE_P(, KarvoSignal,
                         ::testing::Values(SSignalCase{"TermAtOnce", SIGTERM, false},
                                           SSignalCase{"TermWhileRunning", SIGTERM, true},
                                           SSignalCase{"IntWhileRunning", SIGINT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

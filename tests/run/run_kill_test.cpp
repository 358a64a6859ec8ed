// Durability: a recording run killed with SIGKILL in the middle. The record
// file keeps all but at most the last half metre, the record-file tool reads
// and exports it, and the next start finds it and makes its picture.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "box_text_renderer.h"
#include "imaging/dev_img_export.h"
#include "jpeg_test_decode.h"
#include "run/msr_export_worker.h"
#include "run/run_recovery.h"
#include "run_fixture.h"

namespace {

constexpr int kLinesPerHalfMetre = 500000 / 250;

class RunKillTest : public RunFixture {};

TEST_F(RunKillTest, ARunKilledMidwayLosesAtMostHalfAMetreAndIsRecoveredAtTheNextStart) {
  ConfirmSetup();
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The recording program: lowers the probe and says how many lines it took.
    close(report[0]);
    StartRun(true, false);
    for (int tick = 0; tick < 60000; ++tick) {
      Tick();
      const int taken = run.LinesTaken();
      if (write(report[1], &taken, sizeof taken) != sizeof taken) break;
    }
    _exit(0);
  }
  close(report[1]);
  // Kill it somewhere past one and a quarter metres, between two half-metre points.
  const int target = 2 * kLinesPerHalfMetre + kLinesPerHalfMetre / 2 + 77;
  int taken = 0;
  int largestTick = 0;
  const auto readReport = [&]() {
    int next = 0;
    if (read(report[0], &next, sizeof next) != static_cast<ssize_t>(sizeof next)) return false;
    largestTick = std::max(largestTick, next - taken);
    taken = next;
    return true;
  };
  while (taken < target) ASSERT_TRUE(readReport());
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  // Whatever the child took after our last read counts as written too.
  while (readReport()) {
  }
  close(report[0]);

  const std::string path = dir.Folder() + "000.vorlx";
  CVorlFile file;
  ASSERT_TRUE(file.Open(path)) << file.FailureText();
  const int records = file.Header().m_recordCount;
  // The kill can land inside a tick, after its lines were written and before they were reported.
  EXPECT_LE(records, taken + largestTick);
  EXPECT_GE(records, taken - kLinesPerHalfMetre);
  std::vector<std::uint8_t> last(2164);
  ASSERT_EQ(file.ReadStoredRecords(records - 1, 1, last.data()), 1);
  EXPECT_EQ(CVorlFile::DepthTag(last.data()), (records - 1) * 25);

  // The next start finds the run cut short and makes its picture.
  ASSERT_EQ(RunsWithoutPicture(dir.Folder(), {}), std::vector<std::string>{path});
  CMsrExportWorker worker([](const std::string& record, const auto&) -> CMsrExportWorker::Task {
    return [record](const CMsrExportWorker::Progress&) -> std::string {
      CBoxTextRenderer text;
      SDevImgExportSetup setup;
      setup.leftMargin = 60;
      CDevImgExport exporter(setup, &text);
      return exporter.ExportJpeg(record) == EDevImgExport::kOk ? std::string() : exporter.ErrorText();
    };
  });
  ASSERT_TRUE(worker.Start(path, std::nullopt));
  worker.Wait();
  std::string failure = "not finished";
  ASSERT_TRUE(worker.TakeFinished(&failure));
  EXPECT_EQ(failure, "");
  const DecodedJpeg jpeg = DecodeJpegFile(dir.Folder() + "000.jpg");
  ASSERT_TRUE(jpeg.ok);
  EXPECT_EQ(jpeg.height, records / 4 * 4 + 16);
  EXPECT_TRUE(RunsWithoutPicture(dir.Folder(), {}).empty());

  // The record-file tool reads and exports it.
  const std::string vorlx = VORLX_BIN;
  EXPECT_EQ(std::system((vorlx + " info " + path + " > /dev/null").c_str()), 0);
  EXPECT_EQ(std::system((vorlx + " check " + path + " > /dev/null").c_str()), 0);
  EXPECT_EQ(std::system((vorlx + " export " + path + " -o " + dir.Folder() + "tool.jpg 2>/dev/null").c_str()), 0);
  const DecodedJpeg tool = DecodeJpegFile(dir.Folder() + "tool.jpg");
  ASSERT_TRUE(tool.ok);
  EXPECT_EQ(tool.height, records / 4 * 4 + 16);
}

}  // namespace

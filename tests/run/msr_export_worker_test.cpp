// The export at the end of a recording run on a real worker thread: the JPEG
// of the closed record file appears beside it, made off the calling thread,
// and a failure comes back as text.
#include <gtest/gtest.h>

#include <thread>

#include "box_text_renderer.h"
#include "export_fixture.h"
#include "imaging/dev_img_export.h"
#include "jpeg_test_decode.h"
#include "record/filled_ranges.h"
#include "record/repeated_records.h"
#include "record/vorl_file.h"
#include "run/msr_export_worker.h"
#include "run_fixture.h"

namespace {

class MsrExportWorkerTest : public RunFixture {
 protected:
  CMsrExportWorker::Task Prepare(const std::string& path, const std::optional<SRunLosses>& losses) {
    preparedOn = std::this_thread::get_id();
    return [this, path, losses](const CMsrExportWorker::Progress& progress) -> std::string {
      ranOn = std::this_thread::get_id();
      CBoxTextRenderer text;
      CDevImgExport exporter(ViewExportSetup(), &text);
      exporter.SetBandRows(64);
      exporter.SetProgress(progress);
      exporter.SetRunLosses(losses);
      const EDevImgExport result = exporter.ExportJpeg(path);
      return result == EDevImgExport::kOk ? std::string() : exporter.ErrorText();
    };
  }
  CMsrExportWorker worker{[this](const std::string& path, const std::optional<SRunLosses>& losses) {
    return Prepare(path, losses);
  }};
  // A recording run lowering on the real link, its export on the worker.
  void StartRecording(CMsrRun& real) {
    msr.SetRunRoutine(&CMsrRun::LineHandlerRoutine, &real);
    real.SetSaveFolder(dir.Folder());
    real.ConfirmSetup(CVorlHeader());
    ASSERT_EQ(real.Arm(true), CMsrRun::EArm::Armed);
    ASSERT_TRUE(real.RodPressed(false));
    real.OnRunMeasure();
  }
  // The stop, then ticks and view updates until the run is idle (2 s at most).
  bool StopUntilIdle(CMsrRun& real) {
    real.Stop();
    for (int t = 0; t < 2000 && real.RunPhase() != CMsrRun::kIdle; t += 16) {
      Tick();
      real.OnViewUpdate();
    }
    return real.RunPhase() == CMsrRun::kIdle;
  }
  std::thread::id preparedOn, ranOn;
};

TEST_F(MsrExportWorkerTest, ARecordingRunEndsWithItsJpegMadeOnTheWorker) {
  CMsrRun real({scheduler, prm, msr, cap, ctx.link, clock}, params, &screen, &worker);
  ASSERT_NO_FATAL_FAILURE(StartRecording(real));
  for (int t = 0; t < 12000; t += 16) Tick();
  ASSERT_TRUE(StopUntilIdle(real));
  worker.Wait();
  real.OnViewUpdate();
  EXPECT_FALSE(real.ExportBusy());
  EXPECT_EQ(preparedOn, std::this_thread::get_id());
  EXPECT_NE(ranOn, std::this_thread::get_id());
  const DecodedJpeg jpeg = DecodeJpegFile(dir.Folder() + "000.jpg");
  ASSERT_TRUE(jpeg.ok);
  EXPECT_EQ(jpeg.width, 720 + 60 + 8);
  EXPECT_EQ(jpeg.height, real.LinesTaken() / 4 * 4 + 16);
  EXPECT_TRUE(screen.messages.empty());
  EXPECT_EQ(worker.Percent(), 100);
  // A run that filled and lost nothing says so: an empty list and 0, not an unknown.
  const std::optional<std::string> depthFile = ReadDepthFileText(dir.Folder() + "000.json");
  ASSERT_TRUE(depthFile.has_value());
  EXPECT_EQ(ParseFilledRanges(*depthFile), std::vector<SFilledDepths>{});
  EXPECT_EQ(ParseLostRecords(*depthFile), 0) << *depthFile;
}

// The unit's "lines faster than the host reads" fault on the real link: lines truly lost are
// counted on screen, told after the run and named in the depth file, where the file holds the copies.
TEST_F(MsrExportWorkerTest, LinesTheUnitOutranTheHostWithAreShownToldAndInTheDepthFile) {
  CMsrRun real({scheduler, prm, msr, cap, ctx.link, clock}, params, &screen, &worker);
  ASSERT_NO_FATAL_FAILURE(StartRecording(real));
  for (int t = 0; t < 3000; t += 16) Tick();
  ASSERT_EQ(real.FilledLines(), 0);

  unit.Faults().lineFlood = 40;  // more new lines at a status read than the ring's 30
  for (int t = 0; t < 1000 && real.FilledLines() == 0; t += 16) Tick();
  unit.Faults().lineFlood = 0;
  const int filled = real.FilledLines();
  ASSERT_GT(filled, 0);
  EXPECT_EQ(screen.look.filledLines, filled) << "shown during the run";
  EXPECT_EQ(screen.look.fileLabelColour, SMsrRunLook::kLabelError);
  EXPECT_TRUE(screen.messages.empty()) << "no box while the winch may move";
  for (int t = 0; t < 2000; t += 16) Tick();
  EXPECT_EQ(real.FilledLines(), filled) << "nothing more once the unit keeps pace";

  ASSERT_TRUE(StopUntilIdle(real));
  worker.Wait();
  real.OnViewUpdate();
  ASSERT_EQ(screen.messages.size(), 1u);
  EXPECT_NE(screen.messages[0].find(" " + std::to_string(filled) + " ライン（1 か所）"), std::string::npos)
      << screen.messages[0];

  const std::optional<std::vector<SFilledDepths>> ranges = ReadFilledRanges(dir.Folder() + "000.json");
  ASSERT_TRUE(ranges.has_value());
  ASSERT_EQ(ranges->size(), 1u);
  const SFilledDepths range = (*ranges)[0];
  EXPECT_EQ(range.count, filled);
  CVorlFile file;
  ASSERT_TRUE(file.Open(dir.Folder() + "000.vorlx"));
  const std::int64_t first = (range.firstUm - file.StartUm()) / file.StepUm();
  EXPECT_EQ(range.firstUm, file.StartUm() + first * file.StepUm());
  EXPECT_EQ(range.lastUm, range.firstUm + (filled - 1) * std::int64_t{file.StepUm()});
  EXPECT_EQ(first, real.FilledRecords()[0].firstRecord);
  // The copies and the line after them are alike in the file (the unit's burst may add more alike).
  CRepeatedRecords repeated(file.RecordSize());
  ASSERT_TRUE(FindRepeatedRecords(file, repeated));
  ASSERT_EQ(repeated.Count(), 1);
  EXPECT_LE(repeated.Listed()[0].firstRecord, first);
  EXPECT_GE(repeated.Listed()[0].lastRecord, first + filled);
}

TEST_F(MsrExportWorkerTest, AFailedExportComesBackAsText) {
  ASSERT_TRUE(worker.Start(dir.Folder() + "missing.vorlx", std::nullopt));
  worker.Wait();
  std::string failure;
  ASSERT_TRUE(worker.TakeFinished(&failure));
  EXPECT_FALSE(failure.empty());
  EXPECT_FALSE(worker.TakeFinished(&failure));  // reported once
}

}  // namespace

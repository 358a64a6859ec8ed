// The export at the end of a recording run on a real worker thread: the JPEG
// of the closed record file appears beside it, made off the calling thread,
// and a failure comes back as text.
#include <gtest/gtest.h>

#include <thread>

#include "box_text_renderer.h"
#include "export_fixture.h"
#include "imaging/dev_img_export.h"
#include "jpeg_test_decode.h"
#include "run/msr_export_worker.h"
#include "run_fixture.h"

namespace {

class MsrExportWorkerTest : public RunFixture {
 protected:
  CMsrExportWorker::Task Prepare(const std::string& path, const std::optional<std::vector<SFilledRecords>>& filled) {
    preparedOn = std::this_thread::get_id();
    return [this, path, filled](const CMsrExportWorker::Progress& progress) -> std::string {
      ranOn = std::this_thread::get_id();
      CBoxTextRenderer text;
      CDevImgExport exporter(ViewExportSetup(), &text);
      exporter.SetBandRows(64);
      exporter.SetProgress(progress);
      exporter.SetFilledRecords(filled);
      const EDevImgExport result = exporter.ExportJpeg(path);
      return result == EDevImgExport::kOk ? std::string() : exporter.ErrorText();
    };
  }
  CMsrExportWorker worker{[this](const std::string& path, const std::optional<std::vector<SFilledRecords>>& filled) {
    return Prepare(path, filled);
  }};
  std::thread::id preparedOn, ranOn;
};

TEST_F(MsrExportWorkerTest, ARecordingRunEndsWithItsJpegMadeOnTheWorker) {
  CMsrRun real({scheduler, prm, msr, cap, ctx.link, clock}, params, &screen, &worker);
  msr.SetRunRoutine(&CMsrRun::LineHandlerRoutine, &real);
  real.SetSaveFolder(dir.Folder());
  real.ConfirmSetup(CVorlHeader());
  ASSERT_EQ(real.Arm(true), CMsrRun::EArm::Armed);
  ASSERT_TRUE(real.RodPressed(false));
  real.OnRunMeasure();
  for (int t = 0; t < 12000; t += 16) Tick();
  real.Stop();
  for (int t = 0; t < 2000 && real.RunPhase() != CMsrRun::kIdle; t += 16) {
    Tick();
    real.OnViewUpdate();
  }
  ASSERT_EQ(real.RunPhase(), CMsrRun::kIdle);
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

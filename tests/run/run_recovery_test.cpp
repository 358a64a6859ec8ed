// Runs cut short: which record files get their pictures at start-up, and how
// the run makes them between runs, telling the operator without a box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run/run_recovery.h"
#include "run_fixture.h"

namespace {

class RunRecoveryTest : public RunFixture {
 protected:
  // A record file of `lines` 720-pixel lines at 250 µm.
  std::string Record(const std::string& name, int lines) {
    const std::string path = dir.Folder() + name;
    CVorlHeader header;
    header.m_pixelsPerLine = 720;
    header.m_countsPerLine = 1;
    header.m_countLengthMm = 0.25;
    CVorlWriter writer;
    EXPECT_TRUE(writer.Create(path, header)) << writer.FailureText();
    std::vector<std::uint8_t> pixels(2160, 0x40);
    for (int i = 0; i < lines; ++i) EXPECT_TRUE(writer.AppendRecord(i * 25, pixels));
    EXPECT_TRUE(writer.Close());
    return path;
  }
  std::string TriedList() const { return dir.Path().string() + "/tried.lst"; }
};

TEST_F(RunRecoveryTest, OnlyFilesThatShouldHaveAPictureAndHaveNoneAreFound) {
  const std::string cut = Record("000.vorlx", 8);
  Record("001.vorlx", 3);  // under a millimetre
  Record("002.vorlx", 0);  // header only
  Record("003.vorlx", 40);
  std::ofstream(dir.Folder() + "003.jpg") << "x";
  const std::string tried = Record("004.vorlx", 40);
  Record("abc.vorlx", 40);
  std::filesystem::create_directory(dir.Path() / "005.vorlx");
  const std::string second = Record("006.vorlx", 4);
  Record("007.vorlx", 40);  // a long run: its sections count as its pictures
  std::ofstream(dir.Folder() + "007_part01.jpg") << "x";
  Record("008.vorlx", 40);
  std::ofstream(dir.Folder() + "008_part02.jpg") << "x";  // not the first section: cut short
  const std::string partial = dir.Folder() + "008.vorlx";
  EXPECT_EQ(RunsWithoutPicture(dir.Folder(), {tried}), (std::vector<std::string>{cut, second, partial}));
}

TEST_F(RunRecoveryTest, TheRunMakesThePicturesOneAfterTheOtherAndTellsWhichFile) {
  const std::string a = Record("000.vorlx", 8);
  const std::string b = Record("001.vorlx", 8);
  run.RecoverRuns(RunsWithoutPicture(dir.Folder(), LoadTriedRuns(TriedList())), TriedList());
  ASSERT_EQ(exporter.started, std::vector<std::string>{a});
  EXPECT_EQ(LoadTriedRuns(TriedList()), std::vector<std::string>{a});  // tried before it ran
  ConfirmSetup();
  EXPECT_EQ(run.Arm(true), CMsrRun::EArm::Deferred);  // a run waits for the export
  exporter.End();
  run.OnViewUpdate();
  EXPECT_TRUE(run.IsArmed());
  EXPECT_EQ(exporter.started.size(), 1u);  // not while armed
  run.Cancel();
  run.OnViewUpdate();
  ASSERT_EQ(exporter.started.size(), 2u);
  EXPECT_EQ(exporter.started[1], b);
  exporter.End("cannot write");
  run.OnViewUpdate();
  EXPECT_TRUE(screen.messages.empty());  // notices, never a box
  ASSERT_EQ(screen.notices.size(), 2u);
  EXPECT_NE(screen.notices[0].find("000.vorlx"), std::string::npos);
  EXPECT_NE(screen.notices[1].find("001.vorlx"), std::string::npos);
  EXPECT_NE(screen.notices[1].find("cannot write"), std::string::npos);
  // The next start finds nothing left to try.
  EXPECT_TRUE(RunsWithoutPicture(dir.Folder(), LoadTriedRuns(TriedList())).empty());
  EXPECT_EQ(run.RecoveriesLeft(), 0u);
}

}  // namespace

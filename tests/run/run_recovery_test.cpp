// Runs cut short: which record files get their pictures at start-up, and how
// the run makes them between runs, telling the operator without a box.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "box_text_renderer.h"
#include "imaging/dev_img_export.h"
#include "run/msr_export_worker.h"
#include "run/run_recovery.h"
#include "run_fixture.h"

namespace {

// Adds to RunFixture the helpers these tests share: writing record files into the fixture's
// folder, reading the journal of tried runs, and killing a child process in the middle of a
// rebuild.
class RunRecoveryTest : public RunFixture {
 protected:
  // A record file of `lines` 720-pixel lines at 250 µm.
  std::string Record(const std::string& name, int lines) {
    // The folder is joined to the name with no separator of its own, so Folder() is expected to
    // end with one; TriedList below adds its own slash to Path().
    const std::string path = dir.Folder() + name;
    CVorlHeader header;
    header.m_pixelsPerLine = 720;
    header.m_countsPerLine = 1;
    header.m_countLengthMm = 0.25;
    CVorlWriter writer;
    EXPECT_TRUE(writer.Create(path, header)) << writer.FailureText();
    // One line of 720 pixels at three bytes each (720 × 3 = 2160), all set to the same value.
    std::vector<std::uint8_t> pixels(2160, 0x40);
    for (int i = 0; i < lines; ++i) EXPECT_TRUE(writer.AppendRecord(i * 25, pixels));
    EXPECT_TRUE(writer.Close());
    return path;
  }
  // The journal that LoadTriedRuns, LoadRecoveryJournal, GivenUpRuns and RecoverRuns all read or
  // write.
  std::string TriedList() const { return dir.Path().string() + "/tried.lst"; }
  // A journal that does not exist yet gives an empty list, since the stream fails before the first
  // line.
  std::vector<std::string> JournalLines() const {
    std::vector<std::string> lines;
    std::ifstream in(TriedList());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // A program that dies (SIGKILL) while it rebuilds the runs it finds at start-up.
  void DieDuringTheRebuild() {
    // The pipe lets the parent wait until the child has really started an export, so the kill
    // never lands before the journal holds the "started" line.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child works on its own copy of the fixture after fork; nothing it does reaches the
    // parent's run, exporter or screen, only the files on disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      // The same start-up order as the program: list the runs without pictures, leave out the
      // tried ones, then rebuild them with the journal.
      run.RecoverRuns(RunsWithoutPicture(dir.Folder(), LoadTriedRuns(TriedList())), TriedList());
      // The fake exporter only notes what was started and never ends by itself, so a non-empty
      // list means an export is under way.
      const char started = exporter.started.empty() ? 'n' : 'y';
      // _exit keeps the child from running the test framework's exit handlers or the fixture's
      // destructors a second time.
      if (write(ready[1], &started, 1) != 1) _exit(1);
      // The child waits here for good, so SIGKILL is its only way out.
      for (;;) pause();  // the export "runs" until the kill
    }
    close(ready[1]);
    char started = 0;
    ASSERT_EQ(read(ready[0], &started, 1), 1);
    close(ready[0]);
    ASSERT_EQ(started, 'y');
    // SIGKILL cannot be caught, so the child writes no "done" line; the journal keeps only the
    // start, as after a real crash.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Confirms death by the signal and not by the _exit(1) taken when the pipe write fails.
    ASSERT_TRUE(WIFSIGNALED(status));
  }
};

// The real export on its worker thread, as the program makes the pictures.
CMsrExportWorker::Task RealExport(const std::string& record, const std::optional<SRunLosses>& losses) {
  // The record path and losses are captured by value, so the task still holds them after
  // RealExport returns; an empty string means success, anything else is the export's error text.
  return [record, losses](const CMsrExportWorker::Progress&) -> std::string {
    CBoxTextRenderer text;
    SDevImgExportSetup setup;
    setup.leftMargin = 60;
    CDevImgExport exporter(setup, &text);
    exporter.SetRunLosses(losses);
    return exporter.ExportJpeg(record) == EDevImgExport::kOk ? std::string() : exporter.ErrorText();
  };
}

TEST_F(RunRecoveryTest, OnlyFilesThatShouldHaveAPictureAndHaveNoneAreFound) {
  const std::string cut = Record("000.vorlx", 8);
  Record("001.vorlx", 3);  // under a millimetre
  Record("002.vorlx", 0);  // header only
  Record("003.vorlx", 40);
  std::ofstream(dir.Folder() + "003.jpg") << "x";
  const std::string tried = Record("004.vorlx", 40);
  Record("abc.vorlx", 40);
  // A directory carrying a record file's name must be left out like any other non-file.
  std::filesystem::create_directory(dir.Path() / "005.vorlx");
  // Four lines are exactly 1 mm, the shortest run still expected to get a picture.
  const std::string second = Record("006.vorlx", 4);
  Record("007.vorlx", 40);  // a long run: its sections count as its pictures
  std::ofstream(dir.Folder() + "007_part01.jpg") << "x";
  Record("008.vorlx", 40);
  std::ofstream(dir.Folder() + "008_part02.jpg") << "x";  // not the first section: cut short
  const std::string partial = dir.Folder() + "008.vorlx";
  // Left out: 001 (0.75 mm), 002 (no lines), 003 (has its picture), 004 (already tried), abc (not
  // a number), 005 (a directory) and 007 (has its first section). Kept in name order: 000 (2 mm),
  // 006 (1 mm) and 008 (only section two exists).
  EXPECT_EQ(RunsWithoutPicture(dir.Folder(), {tried}), (std::vector<std::string>{cut, second, partial}));
}

TEST_F(RunRecoveryTest, TheRunMakesThePicturesOneAfterTheOtherAndTellsWhichFile) {
  const std::string a = Record("000.vorlx", 8);
  const std::string b = Record("001.vorlx", 8);
  run.RecoverRuns(RunsWithoutPicture(dir.Folder(), LoadTriedRuns(TriedList())), TriedList());
  // Only the first of the two runs is started; the next waits until this one ends.
  ASSERT_EQ(exporter.started, std::vector<std::string>{a});
  EXPECT_EQ(JournalLines(), std::vector<std::string>{"started " + a});  // noted before it ran
  ConfirmSetup();
  // Arming while a rebuild export runs is deferred, not refused.
  EXPECT_EQ(run.Arm(true), CMsrRun::EArm::Deferred);  // a run waits for the export
  exporter.End();
  // The ended export is collected on the view update, but the next one is held back because the
  // run is armed.
  run.OnViewUpdate();
  EXPECT_TRUE(run.IsArmed());
  EXPECT_EQ(exporter.started.size(), 1u);  // not while armed
  // Once disarmed, the next view update starts the second file.
  run.Cancel();
  run.OnViewUpdate();
  ASSERT_EQ(exporter.started.size(), 2u);
  EXPECT_EQ(exporter.started[1], b);
  // The second export fails with this text, which its notice must carry.
  exporter.End("cannot write");
  run.OnViewUpdate();
  EXPECT_TRUE(screen.messages.empty());  // notices, never a box
  ASSERT_EQ(screen.notices.size(), 2u);
  EXPECT_NE(screen.notices[0].find("000.vorlx"), std::string::npos);
  EXPECT_NE(screen.notices[1].find("001.vorlx"), std::string::npos);
  EXPECT_NE(screen.notices[1].find("cannot write"), std::string::npos);
  // The next start finds nothing left to try: both exports ended, one with a notice.
  EXPECT_EQ(JournalLines(), (std::vector<std::string>{"started " + a, "done " + a, "started " + b, "done " + b}));
  EXPECT_TRUE(RunsWithoutPicture(dir.Folder(), LoadTriedRuns(TriedList())).empty());
  EXPECT_EQ(run.RecoveriesLeft(), 0u);
}

TEST_F(RunRecoveryTest, TheJournalSkipsRunsThatEndedOrDiedTwiceAndRetriesOneThatDiedOnce) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> done;
    std::vector<std::string> givenUp;
  };
  // A "done" after a path's last start marks it done; two or more starts with no later "done" give
  // it up; a line without a prefix counts as one start; each path is counted on its own; the
  // nonsense lines produce neither list.
  const Case cases[] = {
      {"ended", {"started /r/0.vorlx", "done /r/0.vorlx"}, {"/r/0.vorlx"}, {}},
      {"died once", {"started /r/0.vorlx"}, {}, {}},
      {"died twice", {"started /r/0.vorlx", "started /r/0.vorlx"}, {}, {"/r/0.vorlx"}},
      {"died, then ended", {"started /r/0.vorlx", "started /r/0.vorlx", "done /r/0.vorlx"}, {"/r/0.vorlx"}, {}},
      {"ended long ago, died since", {"started /r/0.vorlx", "done /r/0.vorlx", "started /r/0.vorlx"}, {}, {}},
      {"an older program's line is one start", {"/r/0.vorlx"}, {}, {}},
      {"an older line and a start", {"/r/0.vorlx", "started /r/0.vorlx"}, {}, {"/r/0.vorlx"}},
      {"runs apart", {"started /r/0.vorlx", "started /r/1.vorlx", "started /r/1.vorlx"}, {}, {"/r/1.vorlx"}},
      {"nonsense lines", {"", "garbage", "done"}, {}, {}},
  };
  for (const Case& c : cases) {
    {
      // The inner scope closes the stream, so the lines are on disk before LoadRecoveryJournal
      // reads the file.
      std::ofstream out(TriedList(), std::ios::trunc);
      for (const std::string& line : c.lines) out << line << '\n';
    }
    const SRecoveryJournal journal = LoadRecoveryJournal(TriedList());
    EXPECT_EQ(journal.done, c.done) << c.what;
    EXPECT_EQ(journal.givenUp, c.givenUp) << c.what;
  }
  // A journal file that does not exist gives nothing to skip.
  EXPECT_TRUE(LoadRecoveryJournal(dir.Folder() + "missing.lst").Skip().empty());
}

TEST_F(RunRecoveryTest, WithoutAJournalNothingIsRebuiltAndTheNoticeSaysWhy) {
  Record("000.vorlx", 40);
  // A directory at the journal's path makes it impossible to open as a file for writing.
  std::filesystem::create_directory(TriedList());  // cannot be written as a file
  run.RecoverRuns(RunsWithoutPicture(dir.Folder(), LoadTriedRuns(TriedList())), TriedList());
  EXPECT_TRUE(exporter.started.empty()) << "a crashing file would be tried at every start";
  ASSERT_EQ(screen.notices.size(), 1u);
  // The notice names the journal's path as the reason nothing was rebuilt.
  EXPECT_NE(screen.notices[0].find(TriedList()), std::string::npos) << screen.notices[0];
  EXPECT_EQ(run.RecoveriesLeft(), 0u);
}

TEST_F(RunRecoveryTest, AKillDuringTheRebuildStillEndsInThePicturesAtTheNextStart) {
  const std::string path = Record("000.vorlx", 40);
  // After one kill the journal holds a single start, too few to give the run up.
  DieDuringTheRebuild();
  EXPECT_FALSE(HasExportedPictures(path));

  // The next start: the run is taken again and its picture made.
  CMsrExportWorker worker(&RealExport);
  // A second CMsrRun with the real export worker plays the next start of the program; the
  // fixture's own run is not used.
  CMsrRun next{{scheduler, prm, msr, cap, ctx.link, clock}, params, &screen, &worker};
  next.RecoverRuns(RunsWithoutPicture(dir.Folder(), LoadTriedRuns(TriedList())), TriedList(),
                   GivenUpRuns(dir.Folder(), TriedList()));
  // The worker runs the export on its own thread; the result is only taken in by the next view
  // update.
  worker.Wait();
  next.OnViewUpdate();
  EXPECT_TRUE(HasExportedPictures(path));
  ASSERT_EQ(screen.notices.size(), 1u);
  EXPECT_NE(screen.notices[0].find("000.vorlx"), std::string::npos);
  // The first start is the killed child's; the second start and the end come from this rebuild.
  EXPECT_EQ(JournalLines(), (std::vector<std::string>{"started " + path, "started " + path, "done " + path}));
}

// A run cut short after its depth file named its fills (its picture lost since): the rebuild
// from the record file alone keeps the ranges.
TEST_F(RunRecoveryTest, TheRebuildKeepsTheFilledRangesOfAnExistingDepthFile) {
  const std::string path = Record("000.vorlx", 40);
  // A depth file whose picture list is empty but whose filled ranges are set, as a run cut short
  // after naming its fills would leave it.
  const std::string ranges = R"([{"first_um":2500,"last_um":5000,"count":11}])";
  std::ofstream(dir.Folder() + "000.json") << R"({"depth_file_version":1,"file":"000.vorlx","pictures":[],"filled_ranges":)"
                                           << ranges << "}\n";
  CMsrExportWorker worker(&RealExport);
  CMsrRun next{{scheduler, prm, msr, cap, ctx.link, clock}, params, &screen, &worker};
  // An empty tried set, so the run cannot be skipped.
  next.RecoverRuns(RunsWithoutPicture(dir.Folder(), {}), TriedList());
  worker.Wait();
  next.OnViewUpdate();
  ASSERT_TRUE(HasExportedPictures(path));
  std::ifstream in(dir.Folder() + "000.json");
  // Reads the whole depth file into one string.
  const std::string depth((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(depth.find("\"pictures\":[{"), std::string::npos) << "written anew: " << depth;
  // The ranges must come back unchanged, character for character.
  EXPECT_NE(depth.find("\"filled_ranges\":" + ranges), std::string::npos) << depth;
}

TEST_F(RunRecoveryTest, ARunWhoseRebuildDiesTwiceIsSkippedAndNamedAtEachStart) {
  const std::string crashing = Record("000.vorlx", 40);
  DieDuringTheRebuild();
  // Two kills leave two starts without an end, which gives the run up.
  DieDuringTheRebuild();
  // Written after the kills, so neither child saw this file.
  const std::string other = Record("001.vorlx", 40);

  // The given-up run leaves the list to rebuild and appears in the list of runs to name.
  EXPECT_EQ(RunsWithoutPicture(dir.Folder(), LoadTriedRuns(TriedList())), std::vector<std::string>{other});
  EXPECT_EQ(GivenUpRuns(dir.Folder(), TriedList()), std::vector<std::string>{crashing});
  run.RecoverRuns(RunsWithoutPicture(dir.Folder(), LoadTriedRuns(TriedList())), TriedList(),
                  GivenUpRuns(dir.Folder(), TriedList()));
  // The notice comes from RecoverRuns itself, before any export has ended, and names only the
  // given-up file.
  ASSERT_EQ(screen.notices.size(), 1u) << "named at once, before any export ends";
  EXPECT_NE(screen.notices[0].find("000.vorlx"), std::string::npos) << screen.notices[0];
  EXPECT_EQ(screen.notices[0].find("001.vorlx"), std::string::npos);
  EXPECT_TRUE(screen.messages.empty()) << "a notice, never a box";
  // Only the other run is exported.
  ASSERT_EQ(exporter.started.size(), 1u);
  EXPECT_EQ(exporter.started[0], other);

  // Once it has a picture (made by hand with the record-file tool), it is no longer named.
  std::ofstream(dir.Folder() + "000.jpg") << "x";
  // GivenUpRuns checks for a picture as well, so a file given up in the journal but now having one
  // is no longer named.
  EXPECT_TRUE(GivenUpRuns(dir.Folder(), TriedList()).empty());
}

}  // namespace

// The measurement run driven from the real view, offscreen, against the
// simulated unit with the fake clock: the setup dialog confirmed, F8 arms,
// the rod keys start it, F8 stops it, and the save folder holds the record
// file, its developed image and the run's snapshots.
#include <QImage>
#include <algorithm>
#include <QTimer>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "imaging/dev_img_export.h"
#include "jpeg_test_decode.h"
#include "platform/term_signal.h"
#include "record/vorl_file.h"
#include "record/vorl_writer.h"
#include "run/msr_run_control.h"
#include "screen/view_run_screen.h"
#include "view_fixture.h"
#include "widgets/color.h"

using namespace view_ctl;

namespace {

namespace fs = std::filesystem;

class ViewRun : public ViewFixture {
 protected:
  ViewRun() {
    fs::create_directories(folder.Path() / "data");
    control = &AttachMeasurementRun(*view, *frame, document, folder.Folder() + "data/");
    run = nullptr;  // the fake is gone
  }

  // F1, then F8 in the dialog: the setup is confirmed with its defaults.
  void ConfirmSetup() {
    bool seen = false;
    QTimer::singleShot(0, [&seen] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        seen = true;
        QApplication::setActiveWindow(modal);  // its keys are window shortcuts
        QTest::keyClick(modal, Qt::Key_F8);
      }
    });
    Key(Qt::Key_F1);
    ASSERT_TRUE(seen) << "the setup dialog opened";
    ASSERT_EQ(control->Run().SetupCount(), 1);
  }
  QColor TitlePixel() { return view->grab().toImage().pixelColor(3, 3); }
  // Ticks until the run has gone `um` micrometres (or a bound is reached).
  void TravelUm(int um) {
    for (int i = 0; i < 20000 && std::abs(control->Run().DistanceTravelled()) < um; ++i) Tick();
  }
  // The JPEG is made on a worker thread; the ticks go on meanwhile.
  void WaitForExport() {
    for (int i = 0; i < 20000 && control->Run().ExportBusy(); ++i) {
      Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Tick(10);
  }
  std::vector<std::string> SavedFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  CMsrRunControl* control = nullptr;
};

struct SRunCase {
  const char* name;
  Qt::Key rodKey;
  char direction;
};

class ViewRunDirections : public ViewRun, public ::testing::WithParamInterface<SRunCase> {};

TEST_P(ViewRunDirections, ARecordingRunLeavesItsFileJpegAndSnapshots) {
  const SRunCase& c = GetParam();
  ASSERT_TRUE(StartInitialised());
  const QColor idle = TitlePixel();
  EXPECT_EQ(idle, ToQColor(CKarvoView::kTitleIdle));
  ConfirmSetup();

  Key(Qt::Key_F8);
  ASSERT_TRUE(view->Run().IsArmed());
  EXPECT_EQ(TitlePixel(), ToQColor(CKarvoView::kTitleRecording)) << "purple while armed";
  EXPECT_EQ(qobject_cast<QPushButton*>(view->Control(kRecordRun))->text(), "計測停止(F8)");
  EXPECT_FALSE(view->Control(kSetup)->isEnabled());
  EXPECT_EQ(view->SelectedSpeedButton(), CKarvoView::kMeasureButton);

  Key(c.rodKey);
  Tick(4);
  ASSERT_TRUE(view->Run().IsRunning());
  EXPECT_TRUE(view->Run().RecordFileOpen());
  EXPECT_EQ(Text(kFileName), "000.vorlx");
  EXPECT_EQ(TitlePixel(), ToQColor(CKarvoView::kTitleRecording)) << "purple while running";
  EXPECT_TRUE(view->RunSpriteRunning());
  const int windowAtStart = view->DevelopedImage().TopDepth();
  TravelUm(1000000);
  const int lines = control->Run().LinesTaken();
  EXPECT_GE(lines, 3900);  // about a metre at 250 µm a line
  // The strip holds a few hundred rows: its depth window has followed the newest line.
  const CVwProjImg& strip = view->DevelopedImage();
  EXPECT_GE(std::abs(strip.TopDepth() - windowAtStart), 1000000 - strip.StripSpan() - 20000);

  const std::size_t from = unit.HistoryCount();
  Key(Qt::Key_F8);
  EXPECT_FALSE(view->Run().RecordFileOpen()) << "the record file is closed at the stop";
  Tick(2);
  const auto motions = MotionsSince(from);
  ASSERT_FALSE(motions.empty());
  EXPECT_EQ(motions.front(), (SMotion{8, 1, 0})) << "the winch stop is the first block on the wire";
  TickMs(1100);
  EXPECT_FALSE(view->Run().IsBusy());
  WaitForExport();
  EXPECT_EQ(TitlePixel(), ToQColor(CKarvoView::kTitleIdle));
  EXPECT_FALSE(view->RunSpriteRunning());
  EXPECT_TRUE(frame->CaptureUnit().IsLive()) << "the live ring image is back";
  EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());

  CVorlFile file;
  ASSERT_TRUE(file.Open(folder.Folder() + "000.vorlx")) << file.FailureText();
  EXPECT_EQ(file.Header().m_direction, c.direction);
  EXPECT_GE(file.Header().m_recordCount, lines);
  EXPECT_EQ(file.Header().m_pixelsPerLine, 720);
  const DecodedJpeg jpeg = DecodeJpegFile(folder.Folder() + "000.jpg");
  ASSERT_TRUE(jpeg.ok);
  EXPECT_GE(jpeg.height, file.Header().m_recordCount / 4 * 4);
  // One snapshot at the start, one at the stop, named with the run's number.
  view->Snapshot().Flush();
  int snapshots = 0;
  for (const std::string& name : SavedFiles()) snapshots += name.starts_with("000_") && name.ends_with(".jpg");
  EXPECT_EQ(snapshots, 2);
}

INSTANTIATE_TEST_SUITE_P(, ViewRunDirections,
                         ::testing::Values(SRunCase{"Lowered", Qt::Key_Down, 'D'},
                                           SRunCase{"Raised", Qt::Key_Up, 'U'}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewRun, EscCancelsAnArmedRunAndNothingIsWritten) {
  ASSERT_TRUE(StartInitialised());
  ConfirmSetup();
  Key(Qt::Key_F8);
  ASSERT_TRUE(view->Run().IsArmed());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(view->Run().IsBusy());
  EXPECT_EQ(confirmations, 0) << "Esc cancels before it asks to end";
  EXPECT_EQ(TitlePixel(), ToQColor(CKarvoView::kTitleIdle));
  EXPECT_TRUE(view->Control(kSetup)->isEnabled());
  Tick(20);
  EXPECT_FALSE(fs::exists(folder.Path() / "000.vorlx"));
}

TEST_F(ViewRun, F8BeforeAnySetupOpensTheSetupDialog) {
  ASSERT_TRUE(StartInitialised());
  bool opened = false;
  QTimer::singleShot(0, [&opened] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = true;
      QApplication::setActiveWindow(modal);
      QTest::keyClick(modal, Qt::Key_Escape);
    }
  });
  Key(Qt::Key_F8);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(view->Run().IsArmed());
}

TEST_F(ViewRun, SpaceDuringARunStopsTheWinchAndTheRunGoesOn) {
  ASSERT_TRUE(StartInitialised());
  ConfirmSetup();
  Key(Qt::Key_F8);
  Key(Qt::Key_Down);
  TravelUm(50000);
  ASSERT_TRUE(view->Run().IsRunning());
  const std::size_t from = unit.HistoryCount();
  Key(Qt::Key_Space);
  Tick(2);
  EXPECT_EQ(MotionsSince(from), (std::vector<SMotion>{{8, 1, 0}}));
  EXPECT_TRUE(view->Run().IsRunning());
  TickMs(500);
  EXPECT_FALSE(unit.MotorDriven());
}

TEST_F(ViewRun, ACutShortRunIsRecoveredAfterTheFolderCheckWithANotice) {
  // A record file with lines and no picture, as a crash leaves it.
  {
    CVorlHeader header;
    header.m_pixelsPerLine = 720;
    header.m_countsPerLine = 1;
    header.m_countLengthMm = 0.25;
    CVorlWriter writer;
    ASSERT_TRUE(writer.Create(folder.Folder() + "004.vorlx", header));
    std::vector<std::uint8_t> pixels(2160, 0x60);
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(writer.AppendRecord(i * 25, pixels));
    ASSERT_TRUE(writer.Close());
  }
  ASSERT_TRUE(StartInitialised());
  WaitForExport();
  EXPECT_TRUE(HasExportedPictures(folder.Folder() + "004.vorlx"));
  EXPECT_TRUE(view->NoticeText().contains("004.vorlx")) << view->NoticeText().toStdString();
  EXPECT_TRUE(messages.empty()) << "a notice, never a box";
  TickMs(static_cast<int>(CKarvoView::kNoticeMs) + 100);
  EXPECT_TRUE(view->NoticeText().isEmpty());
}

// Snapshots are written off the UI thread; the label follows: a run's count stays
// on the screen, an "OK" outside a run goes after a moment.
TEST_F(ViewRun, TheRunsSnapshotCountStaysAndAnOkGoesAfterAMoment) {
  ASSERT_TRUE(StartInitialised());
  ConfirmSetup();
  Key(Qt::Key_F8);
  Key(Qt::Key_Down);
  Tick(4);
  ASSERT_TRUE(view->Run().IsRunning());
  Key(Qt::Key_F9);
  view->Snapshot().Flush();
  EXPECT_EQ(Text(kSnapshotText), "2") << "the start's snapshot and this one";
  TickMs(600);
  EXPECT_EQ(Text(kSnapshotText), "2");
  Key(Qt::Key_F8);
  TickMs(1100);
  WaitForExport();
  view->Snapshot().Flush();
  EXPECT_EQ(Text(kSnapshotText), "3") << "and the stop's";
  TickMs(600);
  EXPECT_EQ(Text(kSnapshotText), "3");

  Key(Qt::Key_F9);
  view->Snapshot().Flush();
  EXPECT_EQ(Text(kSnapshotText), "OK");
  TickMs(600);
  EXPECT_EQ(Text(kSnapshotText), "");
}

TEST_F(ViewRun, AfterAResumeTheUnitIsTakenIntoServiceAgain) {
  ASSERT_TRUE(StartInitialised());
  frame->OnSuspend();
  EXPECT_FALSE(view->UnitInitialised());
  frame->OnResume();
  for (int i = 0; i < 300 && !view->UnitInitialised(); ++i) Tick();
  EXPECT_TRUE(view->UnitInitialised());
  TickMs(300);
  EXPECT_TRUE(frame->CaptureUnit().IsLive());
}

TEST_F(ViewRun, SigtermDuringARecordingRunGivesItsFullStopBeforeTheEnd) {
  CTermSignal term;
  ASSERT_TRUE(term.Watching());
  int received = 0;
  QObject::connect(&term, &CTermSignal::Received, [&](int number) {
    received = number;
    frame->close();  // what the application's exit does
  });
  ASSERT_TRUE(StartInitialised());
  ConfirmSetup();
  Key(Qt::Key_F8);
  Key(Qt::Key_Down);
  TravelUm(300000);
  ASSERT_TRUE(view->Run().RecordFileOpen());
  const int lines = control->Run().LinesTaken();
  const std::size_t from = unit.HistoryCount();

  ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  for (int i = 0; i < 1000 && received == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(received, SIGTERM);
  EXPECT_FALSE(frame->isVisible());
  const auto motions = MotionsSince(from);
  ASSERT_FALSE(motions.empty());
  EXPECT_EQ(motions.front(), (SMotion{8, 1, 0})) << "the winch stop went out before the unit was closed";
  EXPECT_FALSE(control->Run().ExportBusy()) << "the export finished before the end";

  CVorlFile file;
  ASSERT_TRUE(file.Open(folder.Folder() + "000.vorlx")) << file.FailureText();
  EXPECT_GE(file.Header().m_recordCount, lines);
  const DecodedJpeg jpeg = DecodeJpegFile(folder.Folder() + "000.jpg");
  ASSERT_TRUE(jpeg.ok) << "the JPEG is whole";
  EXPECT_GE(jpeg.height, file.Header().m_recordCount / 4 * 4);
  int snapshots = 0;
  for (const std::string& name : SavedFiles()) snapshots += name.starts_with("000_") && name.ends_with(".jpg");
  EXPECT_EQ(snapshots, 2) << "the final snapshot was taken";
}

// The end of a run with lost lines, reached by the program's exit, tells of them on standard
// error: a box would hold the end (a SIGTERM's too) until someone pressed OK.
TEST_F(ViewRun, AnExitDuringARunWithFilledLinesEndsWithoutABoxAndLogsThem) {
  ASSERT_TRUE(StartInitialised());
  ConfirmSetup();
  Key(Qt::Key_F8);
  Key(Qt::Key_Down);
  TravelUm(20000);
  unit.Faults().lineFlood = 40;  // more new lines at a status read than the ring's 30
  TickMs(300);
  unit.Faults().lineFlood = 0;
  const int filled = control->Run().FilledLines();
  ASSERT_GT(filled, 0);

  testing::internal::CaptureStderr();
  frame->close();  // what the application's exit does
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(frame->isVisible());
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_NE(logged.find("karvo: "), std::string::npos) << logged;
  EXPECT_NE(logged.find(" " + std::to_string(filled) + " "), std::string::npos) << logged;
  EXPECT_TRUE(fs::exists(folder.Path() / "000.jpg")) << "the export finished before the end";
}

TEST_F(ViewRun, TheLevelChosenBeforeARunIsTheSpeedA720PixelRunLowersAt) {
  ASSERT_TRUE(StartInitialised());
  ConfirmSetup();
  const struct {
    Qt::Key key;
    int presses;
    int rpm;
  } cases[] = {{Qt::Key_F5, 3, 80}, {Qt::Key_F6, 2, 140}, {Qt::Key_F6, 3, 230}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rpm);
    for (int i = 0; i < c.presses; ++i) Key(c.key);
    Key(Qt::Key_F3);  // a viewing run: no file, no export
    ASSERT_TRUE(view->Run().IsArmed());
    const std::size_t from = unit.HistoryCount();
    Key(Qt::Key_Down);
    Tick(4);
    ASSERT_TRUE(view->Run().IsRunning());
    const auto motions = MotionsSince(from);
    ASSERT_FALSE(motions.empty());
    EXPECT_EQ(motions.front(), (SMotion{8, 3, c.rpm}));
    Key(Qt::Key_F3);
    TickMs(1100);
    ASSERT_FALSE(view->Run().IsBusy());
  }
  // Slower during the run: the level's speed goes out and the run drives on at it.
  Key(Qt::Key_F3);
  Key(Qt::Key_Down);
  TickMs(300);
  std::size_t from = unit.HistoryCount();
  Key(Qt::Key_F5);
  TickMs(100);  // a stop empties the run's queue: the speed goes out first
  Key(Qt::Key_Up);  // the other way: stop
  TickMs(100);
  Key(Qt::Key_Down);
  Tick(2);
  EXPECT_EQ(MotionsSince(from), (std::vector<SMotion>{{5, 0, 200}, {8, 1, 0}, {8, 3, 200}}));
  Key(Qt::Key_F3);
  TickMs(1100);
}

TEST_F(ViewRun, F8BeforeTheFirstSetupOpensTheSetupWithEveryStepAroundIt) {
  ASSERT_TRUE(StartInitialised());
  bool seen = false, lentDuring = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      seen = true;
      lentDuring = view->LiveImageLent();
      QApplication::setActiveWindow(modal);
      QTest::keyClick(modal, Qt::Key_F8);
    }
  });
  Key(Qt::Key_F8);
  ASSERT_TRUE(seen) << "the setup dialog opened";
  EXPECT_TRUE(lentDuring) << "the live picture was lent to the setup";
  EXPECT_EQ(control->Run().SetupCount(), 1);
  EXPECT_FALSE(view->Run().IsArmed()) << "F8 before the first setup only opens the setup";
  EXPECT_FALSE(view->LiveImageLent());
  EXPECT_EQ(frame->CaptureUnit().NotifyWindow(), CQtCommandPoster::TargetOf(view)) << "frames come to the view again";
  EXPECT_TRUE(frame->CaptureUnit().IsLive());
}

TEST_F(ViewRun, ASuspendMidRunNamesTheFinalSnapshotAtTheProbesDepth) {
  ASSERT_TRUE(StartInitialised());
  ConfirmSetup();
  Key(Qt::Key_F8);
  Key(Qt::Key_Down);
  TravelUm(100000);
  ASSERT_TRUE(view->Run().RecordFileOpen());
  frame->OnSuspend();
  EXPECT_FALSE(view->Run().IsBusy());
  WaitForExport();
  view->Snapshot().Flush();
  std::vector<std::string> snapshots;
  for (const std::string& name : SavedFiles())
    if (name.starts_with("000_") && name.ends_with(".jpg")) snapshots.push_back(name);
  ASSERT_EQ(snapshots.size(), 2u);
  EXPECT_EQ(snapshots[0], "000_0.000.jpg") << "the start";
  // About 0.1 m down; the copies cleared first would give "000_0.000-1.jpg".
  EXPECT_GT(std::stod(snapshots[1].substr(4)), 0.05) << snapshots[1] << ": the final one at the probe's depth";
}

TEST_F(ViewRun, UnpluggedMidRunTheStopWarningShowsWithoutTheUnit) {
  ASSERT_TRUE(StartInitialised());
  ConfirmSetup();
  Key(Qt::Key_F8);
  Key(Qt::Key_Down);
  TickMs(800);
  ASSERT_TRUE(view->Run().IsRunning());
  port.Unplug();
  frame->OnDeviceEvent(false);
  TickMs(300);
  EXPECT_NE(std::find(messages.begin(), messages.end(), std::string(CMsrRun::kMsgStopUndelivered)), messages.end());
  WaitForExport();
}

TEST_F(ViewRun, TheSetupOffersTheLastConfirmedTextsAndF8StillOpensItFirst) {
  ASSERT_TRUE(StartInitialised());
  ConfirmSetup();
  ASSERT_TRUE(document.WriteLastSetup({"法面調査", "佐藤", 56.0}));
  // The next program start.
  CKarvoView* next = new CKarvoView(&document);
  CMsrRunControl& nextRun = AttachMeasurementRun(*next, *frame, document, folder.Folder() + "data/");
  EXPECT_EQ(nextRun.Run().NextHeader().m_jobName.Utf8(), "法面調査");
  EXPECT_EQ(nextRun.Run().NextHeader().m_operatorName.Utf8(), "佐藤");
  EXPECT_DOUBLE_EQ(nextRun.Run().NextHeader().m_holeDiameterMm, 56.0);
  EXPECT_TRUE(nextRun.Run().NextHeader().m_holeNumber.IsEmpty());
  EXPECT_EQ(nextRun.Run().SetupCount(), 0) << "F8 still opens the setup first";
  delete next;
  EXPECT_TRUE(document.WriteLastSetup({}));
}

}  // namespace

// The screen stalls for 3 s in the middle of a recording run. With the link on its own thread
// the steps go on and every line the unit makes is taken; with the steps in the screen's tick
// (as before the link had a thread) the unit's ring of 30 lines overruns and lines are filled.
class ViewRunScreenStall : public ViewRun {
 protected:
  static constexpr int kStallSteps = 3000 / 16;

  // The link's thread ends before the members its steps use.
  ~ViewRunScreenStall() override { frame->Host().Stop(); }

  void ArmAndLower() {
    ASSERT_TRUE(StartInitialised());
    ConfirmSetup();
    Key(Qt::Key_F8);
    Key(Qt::Key_Down);
    ASSERT_TRUE(view->Run().IsRunning());
  }
  // The link on its thread moves the fake clock 16 ms before each step, as real time would.
  void StartLinkThread() {
    frame->StartLinkThread(std::chrono::milliseconds(1), [this] {
      clock.Advance(16);
      std::lock_guard<std::mutex> lock(m_stepLock);
      ++m_steps;
      m_stepped.notify_all();
    });
  }
  // The UI thread does nothing while the link makes `count` steps.
  void StallForSteps(int count) {
    std::unique_lock<std::mutex> lock(m_stepLock);
    const int until = m_steps + count;
    m_stepped.wait(lock, [&] { return m_steps >= until; });
  }
  // The screen's own turns: its tick and what was posted to it, every 8 link steps.
  void ScreenTurns(int count) {
    for (int i = 0; i < count; ++i) {
      StallForSteps(8);
      frame->OnTimer();
      Deliver();
    }
  }

  std::mutex m_stepLock;
  std::condition_variable m_stepped;
  int m_steps = 0;
};

TEST_F(ViewRunScreenStall, OnItsOwnThreadTheLinkTakesEveryLineWhileTheScreenStalls) {
  ArmAndLower();
  // The ring image is not what this is about, and converting it is slow under the sanitizers.
  frame->CaptureUnit().SetNotifyWindow(nullptr);
  StartLinkThread();
  ScreenTurns(20);
  auto linesTaken = [this] { return LinkCall(&frame->Executor(), -1, [this] { return control->Run().LinesTaken(); }); };
  const int beforeStall = linesTaken();
  StallForSteps(kStallSteps);
  const int afterStall = linesTaken();
  ScreenTurns(20);
  Key(Qt::Key_F8);  // stop
  for (int i = 0; i < 200 && view->Run().IsRunning(); ++i) ScreenTurns(1);
  ASSERT_FALSE(view->Run().IsRunning());
  frame->Host().Stop();
  WaitForExport();

  EXPECT_EQ(control->Run().FilledLines(), 0);
  EXPECT_EQ(control->Run().LostRecords(), 0);
  // About 20 lines a second at the measuring speed: the 3 s of the stall brought some 60.
  EXPECT_GE(afterStall - beforeStall, 45) << "lines were taken while the screen stalled";
  EXPECT_TRUE(messages.empty()) << messages.front();
  CVorlFile file;
  ASSERT_TRUE(file.Open(folder.Folder() + "000.vorlx")) << file.FailureText();
  EXPECT_EQ(static_cast<int>(file.Header().m_recordCount), control->Run().LinesTaken());
}

TEST_F(ViewRunScreenStall, WithTheStepsInTheScreensTickAStallFillsLines) {
  ArmAndLower();
  TickMs(600);
  clock.Advance(kStallSteps * 16);  // time passes, no tick steps the link
  TickMs(600);
  Key(Qt::Key_F8);
  TickMs(1500);
  WaitForExport();
  EXPECT_GT(control->Run().FilledLines(), 0);
}

// The operator's keys and buttons on the real view, and what reaches the simulated unit.
#include <QKeyEvent>
#include <QLineEdit>
#include <filesystem>

#include "view_fixture.h"
#include "widgets/color_str_ctl.h"

using namespace view_ctl;

namespace {

// Uses ViewFixture unchanged: the real view, the simulated unit and the fake run.
class ViewCommands : public ViewFixture {};

// Speed buttons in the order SelectedSpeedButton reports them.
constexpr int kHigh = 0, kLow = 1, kFine = 2, kMeasure = 3;

TEST_F(ViewCommands, SpeedKeysAndPageKeysMoveTheSelectionAsTheTableSays) {
  ASSERT_TRUE(StartInitialised());
  EXPECT_EQ(view->SelectedSpeedButton(), kLow) << "低速 at start";
  // Keys 1 to 4 pick a button directly; Page Up moves one button toward 高速 and stops there; Page
  // Down moves one toward 微速 but stays on 微速 and does not leave 計測.
  const struct { Qt::Key key; int from; int to; } cases[] = {
      {Qt::Key_1, kLow, kHigh},        {Qt::Key_2, kHigh, kLow},       {Qt::Key_3, kLow, kFine},
      {Qt::Key_4, kFine, kMeasure},    {Qt::Key_PageUp, kHigh, kHigh}, {Qt::Key_PageUp, kLow, kHigh},
      {Qt::Key_PageUp, kFine, kLow},   {Qt::Key_PageUp, kMeasure, kFine},
      {Qt::Key_PageDown, kHigh, kLow}, {Qt::Key_PageDown, kLow, kFine},
      {Qt::Key_PageDown, kFine, kFine}, {Qt::Key_PageDown, kMeasure, kMeasure},
  };
  for (const auto& c : cases) {
    // Each row starts from its own selection, so the rows do not depend on each other.
    view->SelectSpeedButton(c.from);
    Key(c.key);
    EXPECT_EQ(view->SelectedSpeedButton(), c.to) << "key " << c.key << " from " << c.from;
  }
}

TEST_F(ViewCommands, WhileArmedOrRunningTheSpeedSelectionIsRefused) {
  ASSERT_TRUE(StartInitialised());
  for (bool running : {false, true}) {
    run->armed = !running;
    run->running = running;
    view->SelectSpeedButton(kMeasure);
    for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_PageUp, Qt::Key_PageDown}) Key(key);
    // The button command is refused like the keys.
    view->OnCommand(kSpeedHigh);
    EXPECT_EQ(view->SelectedSpeedButton(), kMeasure);
  }
}

TEST_F(ViewCommands, ASpeedChosenWhileTheWinchDrivesIsSentAtOnce) {
  ASSERT_TRUE(StartInitialised());
  Key(Qt::Key_Down);
  // 300 ms lets the lowering drive reach the unit before the speed changes.
  TickMs(300);
  ASSERT_TRUE(unit.MotorDriven());
  const std::size_t from = unit.HistoryCount();
  Key(Qt::Key_1);
  Key(Qt::Key_1);  // already selected: nothing
  Key(Qt::Key_4);  // 計測 drives at the level's speed
  // The second press of 1 sends nothing; 1 sends 高速's 1100, and 計測 sends the level's speed, 170
  // here.
  EXPECT_EQ(MotionsSince(from), (std::vector<SMotion>{{5, 0, 1100}, {5, 0, 170}}));
}

TEST_F(ViewCommands, AtRestChoosingASpeedSendsNothing) {
  ASSERT_TRUE(StartInitialised());
  const std::size_t from = unit.HistoryCount();
  Key(Qt::Key_1);
  EXPECT_TRUE(MotionsSince(from).empty());
}

TEST_F(ViewCommands, LevelsStopAtBothEndsAndShowTheirSpeedFor500Ms) {
  ASSERT_TRUE(StartInitialised());
  EXPECT_EQ(Text(kLevelNumber), "4");
  // The level starts at 3, shown one higher; five presses stop at 5, the highest, where the up
  // button is disabled.
  for (int i = 0; i < 5; ++i) Key(Qt::Key_F6);
  EXPECT_EQ(view->Level(), 5);
  EXPECT_EQ(Text(kLevelNumber), "6");
  EXPECT_FALSE(view->Control(kLevelUp)->isEnabled());
  // Eight presses stop at 0, shown as 1.
  for (int i = 0; i < 8; ++i) Key(Qt::Key_F5);
  EXPECT_EQ(view->Level(), 0);
  EXPECT_EQ(Text(kLevelNumber), "1");
  EXPECT_FALSE(view->Control(kLevelDown)->isEnabled());
  EXPECT_TRUE(view->Control(kLevelUp)->isEnabled());
  // Level 0's 計測 entry is 80: 80 / 50 = 1.6, × 90 = 144, / 1000 = 0.144, shown as 0.14.
  EXPECT_EQ(view->SpeedTableEntry(kMeasure), 80);
  // 80 rpm at 250 µm per pulse: 80 / 50 * 90 / 1000 m/min.
  EXPECT_EQ(Text(kLevelSpeed), "0.14 m/min");
  EXPECT_TRUE(view->Control(kLevelSpeed)->isVisible());
  TickMs(400);
  EXPECT_TRUE(view->Control(kLevelSpeed)->isVisible());
  // Still shown at 400 ms and gone by 600 ms, so the label's end falls in between.
  TickMs(200);
  EXPECT_FALSE(view->Control(kLevelSpeed)->isVisible());
}

TEST_F(ViewCommands, RaiseWhileLoweringStopsThenRaisesAndLowerAtRestLowers) {
  ASSERT_TRUE(StartInitialised());
  std::size_t from = unit.HistoryCount();
  Key(Qt::Key_Down);  // at rest: lower at 低速
  TickMs(300);
  EXPECT_TRUE(unit.MotorDriven());
  EXPECT_TRUE(unit.DirectionLowering());
  Key(Qt::Key_Up);  // lowering: stop
  TickMs(300);
  EXPECT_FALSE(unit.MotorDriven());
  Key(Qt::Key_Up);  // at rest: raise
  TickMs(300);
  EXPECT_TRUE(unit.MotorDriven());
  EXPECT_FALSE(unit.DirectionLowering());
  Key(Qt::Key_Space);
  TickMs(300);
  EXPECT_FALSE(unit.MotorDriven());
  // Lower and raise run at 550, the 低速 speed; each stop is sub-command 8 in direction 1 with speed
  // 0.
  EXPECT_EQ(MotionsSince(from),
            (std::vector<SMotion>{{8, 3, 550}, {8, 1, 0}, {8, 4, 550}, {8, 1, 0}}));
  // The buttons do the same as the keys.
  from = unit.HistoryCount();
  Click(kLower);
  TickMs(300);
  // A second lower while lowering sends the drive again instead of stopping, unlike Up while
  // lowering.
  Click(kLower);  // lowering again: the drive is sent again
  Click(kStop);
  EXPECT_EQ(MotionsSince(from), (std::vector<SMotion>{{8, 3, 550}, {8, 3, 550}, {8, 1, 0}}));
}

TEST_F(ViewCommands, WinchAndDepthCommandsDoNothingBeforeTheUnitIsInitialised) {
  // With the port unplugged the unit is never initialised.
  port.Unplug();
  StartUp();
  Tick(20);
  ASSERT_FALSE(view->UnitInitialised());
  for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Space}) Key(key);
  Click(kDepthZero);
  // Not one command reached the unit.
  EXPECT_EQ(unit.HistoryCount(), 0u);
}

TEST_F(ViewCommands, WhileArmedRaiseAndLowerStartTheRun) {
  ASSERT_TRUE(StartInitialised());
  run->armed = true;
  const std::size_t from = unit.HistoryCount();
  Key(Qt::Key_Up);
  Key(Qt::Key_Down);
  // While armed, raise and lower start the run in that direction and send no motion.
  EXPECT_EQ(run->calls, (std::vector<std::string>{"start-raise", "start-lower"}));
  EXPECT_TRUE(MotionsSince(from).empty());
}

TEST_F(ViewCommands, DepthEntryTakes2400RefusesOneMillimetreMoreAndSendsTheDepth) {
  ASSERT_TRUE(StartInitialised());
  auto* entry = qobject_cast<QLineEdit*>(view->Control(kDepthEntry));
  Click(kDepthEdit);
  ASSERT_TRUE(view->DepthEntryOpen());
  EXPECT_TRUE(entry->isVisible());
  EXPECT_FALSE(view->Control(kDepthDisplay)->isVisible());
  // The entry opens with the cursor after the last character.
  EXPECT_EQ(entry->cursorPosition(), entry->text().size());

  // One millimetre over the 2.4 m limit: refused with a message, and the entry stays open.
  entry->setText("2.401");
  Key(Qt::Key_Return);
  EXPECT_EQ(messages, std::vector<std::string>{"Invalid value."});
  EXPECT_TRUE(view->DepthEntryOpen());
  entry->setText("abc");
  Key(Qt::Key_Return);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_TRUE(view->DepthEntryOpen());

  const std::size_t from = unit.HistoryCount();
  entry->setText("2.400");
  Key(Qt::Key_Return);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_FALSE(view->DepthEntryOpen());
  EXPECT_TRUE(view->Control(kDepthDisplay)->isVisible());
  // The display keeps the old depth until the unit has replied.
  EXPECT_EQ(Text(kDepthDisplay), "0.000 m ") << "not shown before the unit took it";
  TickMs(60);  // the outcome arrives
  EXPECT_EQ(Text(kDepthDisplay), "2.400 m ");
  ASSERT_EQ(CountSince(from, 0x81), 1);
  const CSimCommand& sent = *unit.LastCommand(0x81);
  // Bytes 2–3 hold the flags word and bytes 4–7 the depth in µm, high byte first: 2.400 m is
  // 2,400,000 µm.
  EXPECT_EQ(sent.data[2] << 8 | sent.data[3], 1) << "flags word 1 sets the depth";
  EXPECT_EQ(sent.data[4] << 24 | sent.data[5] << 16 | sent.data[6] << 8 | sent.data[7], 2400000);
  TickMs(300);
  EXPECT_EQ(unit.DepthUm(), 2400000);
}

TEST_F(ViewCommands, ARefusedDepthPresetLeavesTheUnitsDepthShownAndSaysSo) {
  ASSERT_TRUE(StartInitialised());
  // The unit refuses one reply to the depth command, so the preset fails.
  unit.Faults().refuseReplyRequest = 0x81;
  unit.Faults().refuseReply.Next(1);
  Click(kDepthEdit);
  qobject_cast<QLineEdit*>(view->Control(kDepthEntry))->setText("1.500");
  Key(Qt::Key_Return);
  TickMs(300);
  EXPECT_EQ(Text(kDepthDisplay), "0.000 m ");
  EXPECT_EQ(messages, std::vector<std::string>{COperatorControl::kMsgDepthNotSet});
  EXPECT_EQ(unit.DepthUm(), 0);
}

TEST_F(ViewCommands, TheEntryClosesByEscOrAClickAndOpensByADoubleClickOnTheDepth) {
  ASSERT_TRUE(StartInitialised());
  // A double click on the depth display opens the entry.
  QTest::mouseDClick(view, Qt::LeftButton, {}, kDepthDisplayRect.center());
  Deliver();
  ASSERT_TRUE(view->DepthEntryOpen());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(view->DepthEntryOpen());
  // With the entry open, Esc only closes it; the exit question is never asked.
  EXPECT_EQ(confirmations, 0) << "Esc only closed the entry";
  Click(kDepthEdit);
  ASSERT_TRUE(view->DepthEntryOpen());
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(900, 500));
  EXPECT_FALSE(view->DepthEntryOpen());
  // Digits typed into the entry stay digits; they do not pick speed buttons.
  Click(kDepthEdit);
  auto* entry = qobject_cast<QLineEdit*>(view->Control(kDepthEntry));
  entry->clear();
  QTest::keyClicks(entry, "1.2");
  Deliver();
  EXPECT_EQ(entry->text(), "1.2");
  // The typed digits stay in the entry, and the selection stays on 低速.
  EXPECT_EQ(view->SelectedSpeedButton(), kLow);
}

TEST_F(ViewCommands, TheEntryAndDepthZeroAreRefusedWhileARunIsBusy) {
  ASSERT_TRUE(StartInitialised());
  run->armed = true;
  // Refreshing hides the depth buttons; the commands sent directly must still be refused.
  view->RefreshRunLook();
  const std::size_t from = unit.HistoryCount();
  view->OnCommand(kDepthEdit);
  view->OnCommand(kDepthZero);
  EXPECT_FALSE(view->DepthEntryOpen());
  EXPECT_EQ(CountSince(from, 0x81), 0);
  EXPECT_FALSE(view->Control(kDepthZero)->isVisible());
  EXPECT_FALSE(view->Control(kDepthEdit)->isVisible());
}

TEST_F(ViewCommands, DepthZeroBeforeInitialisationChangesOnlyTheDisplayAndTheCopy) {
  // Unplugged, the entered depth and the zero change only the display and the view's copy, here
  // 1,234,000 µm, then 0.
  port.Unplug();
  StartUp();
  Click(kDepthEdit);
  qobject_cast<QLineEdit*>(view->Control(kDepthEntry))->setText("1.234");
  Key(Qt::Key_Return);
  EXPECT_EQ(Text(kDepthDisplay), "1.234 m ");
  EXPECT_EQ(view->CopyDepth(), 1234000);
  Click(kDepthZero);
  EXPECT_EQ(Text(kDepthDisplay), "0.000 m ");
  EXPECT_EQ(view->CopyDepth(), 0);
  EXPECT_EQ(unit.HistoryCount(), 0u);
}

TEST_F(ViewCommands, DepthZeroWhenInitialisedReachesTheUnit) {
  ASSERT_TRUE(StartInitialised());
  Key(Qt::Key_Down);
  TickMs(2000);
  Key(Qt::Key_Space);
  // Lowering for two seconds and stopping leaves a depth other than zero to clear.
  TickMs(500);
  ASSERT_NE(unit.DepthUm(), 0);
  Click(kDepthZero);
  TickMs(300);
  EXPECT_EQ(unit.DepthUm(), 0);
  EXPECT_EQ(Text(kDepthDisplay), "0.000 m ");
}

// Esc does one thing per press, in this order: close the entry, cancel an armed run, stop a
// running run, and at rest ask whether to end.
TEST_F(ViewCommands, EscClosesTheEntryThenCancelsThenStopsThenAsks) {
  ASSERT_TRUE(StartInitialised());
  Click(kDepthEdit);
  Key(Qt::Key_Escape);
  EXPECT_TRUE(run->calls.empty());
  run->armed = true;
  Key(Qt::Key_Escape);
  run->armed = false;
  run->running = true;
  Key(Qt::Key_Escape);
  EXPECT_EQ(run->calls, (std::vector<std::string>{"cancel", "stop"}));
  EXPECT_EQ(confirmations, 0);
  run->running = false;
  Key(Qt::Key_Escape);
  EXPECT_EQ(confirmations, 1);
  EXPECT_EQ(exitWatch.exits, 0) << "answered no";
  confirmAnswer = true;
  Key(Qt::Key_Escape);
  EXPECT_EQ(exitWatch.exits, 1);
}

TEST_F(ViewCommands, TheExitButtonEndsWithoutAsking) {
  ASSERT_TRUE(StartInitialised());
  // The exit button ends at once, with no question.
  Click(kExit);
  EXPECT_EQ(confirmations, 0);
  EXPECT_EQ(exitWatch.exits, 1);
}

TEST_F(ViewCommands, EndingTheProgramWhileTheWinchDrivesStopsItFirst) {
  ASSERT_TRUE(StartInitialised());
  Key(Qt::Key_Down);
  TickMs(300);
  ASSERT_TRUE(unit.MotorDriven());
  const std::size_t from = unit.HistoryCount();
  frame->close();
  // Closing while driving sends one winch stop first.
  EXPECT_EQ(MotionsSince(from), (std::vector<SMotion>{{8, 1, 0}}));
  EXPECT_FALSE(unit.MotorDriven());
}

TEST_F(ViewCommands, EndingTheProgramDuringARunGivesTheRunItsFullStop) {
  ASSERT_TRUE(StartInitialised());
  run->running = true;
  frame->close();
  // During a run, closing leaves the stop to the run itself.
  EXPECT_EQ(run->calls, std::vector<std::string>{"stop-for-exit"});
}

TEST_F(ViewCommands, EndingTheProgramAtRestSendsNothing) {
  ASSERT_TRUE(StartInitialised());
  const std::size_t from = unit.HistoryCount();
  frame->close();
  EXPECT_TRUE(MotionsSince(from).empty());
}

TEST_F(ViewCommands, F10OpensTheEncoderSetupOnlyInMaintenanceMode) {
  ASSERT_TRUE(StartInitialised());
  int opened = 0;
  bool greyWhileOpen = false;
  SViewDialogOpeners openers;
  openers.encoderSetup = [&](QWidget*, IViewDialogHost& host) {
    ++opened;
    // True only if the view reports the live image lent and capture has stopped while the dialog
    // is open.
    greyWhileOpen = host.LiveImageLent() && !frame->CaptureUnit().IsLive();
    return true;
  };
  view->SetDialogOpeners(openers);
  Key(Qt::Key_F10);
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(view->Control(kEncoderSetup)->isVisible());
  // Maintenance mode shows the F10 button and lets the key open the dialog.
  view->SetServiceModes(0, 1);
  EXPECT_TRUE(view->Control(kEncoderSetup)->isVisible());
  Key(Qt::Key_F10);
  TickMs(100);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(greyWhileOpen) << "the live image is stopped and lent while the dialog is open";
  EXPECT_FALSE(view->LiveImageLent());
  EXPECT_TRUE(frame->CaptureUnit().IsLive()) << "and taken back afterwards";
  run->armed = true;
  Key(Qt::Key_F10);
  // While armed, F10 opens nothing more.
  EXPECT_EQ(opened, 1) << "refused while a run is busy";
}

TEST_F(ViewCommands, PreciseMoveIsShownButRefusedWhileARunIsBusy) {
  ASSERT_TRUE(StartInitialised());
  int opened = 0;
  SViewDialogOpeners openers;
  // Counts each opening and reports it as opened.
  openers.preciseMove = [&](QWidget*, IViewDialogHost&) { return ++opened > 0; };
  view->SetDialogOpeners(openers);
  EXPECT_TRUE(view->Control(kPreciseMove)->isVisible());
  Click(kPreciseMove);
  EXPECT_EQ(opened, 1);
  for (bool running : {false, true}) {
    run->armed = !running;
    run->running = running;
    // While armed or running, the button is hidden and the command is refused.
    view->RefreshRunLook();
    EXPECT_FALSE(view->Control(kPreciseMove)->isVisible());
    view->OnCommand(kPreciseMove);
    EXPECT_EQ(opened, 1);
  }
}

TEST_F(ViewCommands, ShiftF12TogglesTheMotorTestWindowInDeveloperModeOnly) {
  ASSERT_TRUE(StartInitialised());
  QPointer<QWidget> window;
  SViewDialogOpeners openers;
  openers.motorTest = [&](QWidget* parent, IViewDialogHost&) {
    // Parented to the view; the QPointer turns null once the window is deleted.
    window = new QWidget(parent, Qt::Window);
    return window.data();
  };
  view->SetDialogOpeners(openers);
  Key(Qt::Key_F12, Qt::ShiftModifier);
  EXPECT_TRUE(window.isNull());
  view->SetServiceModes(1, 0);
  Key(Qt::Key_F12, Qt::ShiftModifier);
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
  // Sending the F12 command while the window is open closes and deletes it.
  view->OnCommand(ID_APKEY_F12);  // the window's own close box posts this
  EXPECT_TRUE(window.isNull());
}

TEST_F(ViewCommands, RunCommandsGoToTheRun) {
  ASSERT_TRUE(StartInitialised());
  Key(Qt::Key_F8);
  Key(Qt::Key_F3);
  view->OnCommand(ID_APM_RUN_MEASURE);
  Key(Qt::Key_F1);
  // F8 records, F3 views, the measure command measures and F1 opens the setup, each passed to the
  // run in that order.
  EXPECT_EQ(run->calls, (std::vector<std::string>{"record", "view", "measure", "setup"}));
  run->armed = true;
  Key(Qt::Key_F1);
  // While armed, F1 is refused and no call is added.
  EXPECT_EQ(run->calls.size(), 4u) << "setup refused while armed";
}

TEST_F(ViewCommands, TheRunLookFollowsARecordingRun) {
  ASSERT_TRUE(StartInitialised());
  run->armed = true;
  run->recording = true;
  view->RefreshRunLook();
  // While a recording run is armed, the record button shows the stop label, view, setup and every
  // speed but 計測 are disabled, and the title takes the recording colour.
  EXPECT_EQ(qobject_cast<QPushButton*>(view->Control(kRecordRun))->text(), "計測停止(F8)");
  EXPECT_FALSE(view->Control(kViewRun)->isEnabled());
  EXPECT_FALSE(view->Control(kSetup)->isEnabled());
  EXPECT_TRUE(view->Control(kSpeedMeasure)->isEnabled());
  EXPECT_FALSE(view->Control(kSpeedHigh)->isEnabled());
  EXPECT_EQ(view->TitleColour(), CKarvoView::kTitleRecording);
  run->armed = run->recording = false;
  view->RefreshRunLook();
  EXPECT_EQ(qobject_cast<QPushButton*>(view->Control(kRecordRun))->text(), "計測開始(F8)");
  EXPECT_EQ(view->TitleColour(), CKarvoView::kTitleIdle);
}

TEST_F(ViewCommands, SnapshotNamesTheFileAndTheLabelClearsAfter500Ms) {
  ASSERT_TRUE(StartInitialised());
  Key(Qt::Key_F9);
  view->Snapshot().Flush();  // the file is written off the UI thread
  EXPECT_EQ(Text(kSnapshotText), "OK");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with("_0.000.jpg")) ++files;
  }
  EXPECT_EQ(files, 1);
  TickMs(400);
  EXPECT_EQ(Text(kSnapshotText), "OK");
  TickMs(150);
  EXPECT_EQ(Text(kSnapshotText), "");
}

TEST_F(ViewCommands, ASnapshotWithoutTheUnitWritesAndShowsNothing) {
  port.Unplug();
  StartUp();
  Click(kSnapshot);
  EXPECT_EQ(Text(kSnapshotText), "");
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(ViewCommands, CaptionToggleGivesTheFrameItsCaptionAndTakesItBack) {
  ASSERT_TRUE(StartInitialised());
  ASSERT_TRUE(frame->CaptionHidden());
  Key(Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_FALSE(frame->CaptionHidden());
  frame->RouteCommand(ID_APM_TOGGLE_CAPTION);
  EXPECT_TRUE(frame->CaptionHidden());
}

TEST_F(ViewCommands, TheExportsProgressAfterARunDoesNotUndoASpeedChosenMeanwhile) {
  ASSERT_TRUE(StartInitialised());
  SMsrRunLook look;
  look.phase = SMsrRunLook::Phase::Running;
  look.speed = SMsrRunLook::Speed::Measure;
  view->ApplyRunLook(look);
  // A running 計測 run selects the 計測 button.
  EXPECT_EQ(view->SelectedSpeedButton(), kMeasure);
  look.phase = SMsrRunLook::Phase::Idle;
  look.speed = SMsrRunLook::Speed::Low;
  look.exportPercent = 10;
  view->ApplyRunLook(look);
  // The change to idle selects 低速 once.
  EXPECT_EQ(view->SelectedSpeedButton(), kLow) << "the run's end selects 低速";
  Key(Qt::Key_1);
  for (int percent : {40, 80}) {
    look.exportPercent = percent;
    view->ApplyRunLook(look);
  }
  // Later progress updates in the same phase leave the operator's choice alone.
  EXPECT_EQ(view->SelectedSpeedButton(), kHigh);
  const std::size_t from = unit.HistoryCount();
  Key(Qt::Key_Down);
  // The lowering drive runs at 高速's 1100, so the chosen speed really took hold.
  EXPECT_EQ(MotionsSince(from), (std::vector<SMotion>{{8, 3, 1100}}));
}

TEST_F(ViewCommands, LosingTheUnitResetsTheDisplays) {
  ASSERT_TRUE(StartInitialised());
  Key(Qt::Key_Down);
  TickMs(1500);
  ASSERT_NE(Text(kDepthDisplay), "0.000 m ");
  ASSERT_NE(Text(kRodSpeed), "0.00 m/min");
  port.Unplug();
  // Tells the frame the device is gone; the displays and the copy of the depth are reset.
  frame->OnDeviceEvent(false);
  TickMs(300);
  EXPECT_EQ(Text(kDepthDisplay), "0.000 m ");
  EXPECT_EQ(Text(kRodSpeed), "0.00 m/min");
  EXPECT_EQ(Text(kMotorSpeed), "0 rpm");
  EXPECT_EQ(qobject_cast<CColorStrCtl*>(view->Control(kGroundUnit))->BkColor(), 0x005500u);
  EXPECT_EQ(view->CopyDepth(), 0);
}

TEST_F(ViewCommands, AHeldWinchKeySendsOneCommand) {
  ASSERT_TRUE(StartInitialised());
  // Delivers one key event straight to the view, then lets the queued events run.
  auto send = [this](QEvent::Type type, Qt::Key key, bool repeat) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(view, &event);
    Deliver();
  };
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_F6}) {
    SCOPED_TRACE(key);
    const int level = view->Level();
    const std::size_t from = unit.HistoryCount();
    send(QEvent::KeyPress, key, false);
    // Auto-repeated release and press pairs must not send or step again.
    for (int i = 0; i < 25; ++i) {  // a second of repeats
      send(QEvent::KeyRelease, key, true);
      send(QEvent::KeyPress, key, true);
      Tick(2);
    }
    // A press without the repeat mark while the key is still held is not counted either.
    send(QEvent::KeyPress, key, false);  // unmarked, the key still down
    send(QEvent::KeyRelease, key, false);
    if (key == Qt::Key_Down) {
      // One lowering drive for the whole hold; for F6, a single level step.
      EXPECT_EQ(MotionsSince(from), (std::vector<SMotion>{{8, 3, 550}}));
    }
    if (key == Qt::Key_F6) {
      EXPECT_EQ(view->Level(), level + 1);
    }
  }
  // Released, the key counts again; losing the focus releases it too.
  const std::size_t from = unit.HistoryCount();
  send(QEvent::KeyPress, Qt::Key_Space, false);
  // Deactivating the frame releases the held key, so the second Space counts and both stops are
  // sent.
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(frame.get(), &deactivate);
  send(QEvent::KeyPress, Qt::Key_Space, false);
  EXPECT_EQ(MotionsSince(from), (std::vector<SMotion>{{8, 1, 0}, {8, 1, 0}}));
}

}  // namespace

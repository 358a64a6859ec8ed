// The motor test window on the simulated unit.
#include "service/motor_test_dlg.h"

#include <QKeyEvent>
#include <QTimer>

#include "dialog_fixture.h"

namespace {

using MotorDlg = CMotorTestDlg;

// Fixture for the motor test window; the dialog tests share the base fixture's unit, host and
// helpers.
class MotorTestDlgTest : public DialogFixture {
 protected:
  std::vector<std::pair<int, int>> Motion() const {
    std::vector<std::pair<int, int>> out;
    // Sub-code from data byte 3 with the speed word from bytes 4 and 5, as in the controller
    // tests.
    for (const auto& c : Received(0x89)) out.emplace_back(c.data[3], Be16(&c.data[4]));
    return out;
  }
  using V = std::vector<std::pair<int, int>>;
};

TEST_F(MotorTestDlgTest, RefreshesEvery125msAndOnlyWhatChanged) {
  CMotorTestDlg dialog(Link(), host, nullptr);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Motor Test");
  // The window is modeless and refreshes from its own 125 ms timer, already running after
  // construction.
  EXPECT_FALSE(dialog.isModal());
  ASSERT_NE(dialog.RefreshTimer(), nullptr);
  EXPECT_EQ(dialog.RefreshTimer()->interval(), 125);
  EXPECT_TRUE(dialog.RefreshTimer()->isActive());
  EXPECT_EQ(Text(dialog, MotorDlg::kDirection), "引上");
  EXPECT_EQ(Text(dialog, MotorDlg::kDriveState), "停止");
  EXPECT_EQ(Text(dialog, MotorDlg::kMotor), "0 rpm");
  EXPECT_EQ(Text(dialog, MotorDlg::kSpeedEdit), "0");

  Click(dialog, MotorDlg::kLower);
  Tick(8);
  // Marks on the readouts show which ones a tick rewrites.
  for (int control : {MotorDlg::kDirection, MotorDlg::kDriveState, MotorDlg::kMotor})
    Child<QLabel>(dialog, control)->setText("x");
  dialog.OnTimer();
  EXPECT_EQ(Text(dialog, MotorDlg::kDirection), "降下");
  EXPECT_EQ(Text(dialog, MotorDlg::kDriveState), "x");
  EXPECT_EQ(Text(dialog, MotorDlg::kMotor), "x");

  Type(dialog, MotorDlg::kSpeedEdit, QStringLiteral("30"));
  Click(dialog, MotorDlg::kDrive);
  // Drive raises the typed 30 to 80 and writes 80 back into the edit.
  EXPECT_EQ(Text(dialog, MotorDlg::kSpeedEdit), "80");
  Tick(8);
  dialog.OnTimer();
  EXPECT_EQ(Text(dialog, MotorDlg::kDriveState), "作動");
  EXPECT_EQ(Text(dialog, MotorDlg::kMotor), "80 rpm");
  EXPECT_EQ(Text(dialog, MotorDlg::kDirection), "降下");

  // Nothing taken before the view has the unit in service.
  host.unitInitialised = false;
  Click(dialog, MotorDlg::kStop);
  Tick(8);
  dialog.OnTimer();
  EXPECT_EQ(Text(dialog, MotorDlg::kMotor), "80 rpm");
  host.unitInitialised = true;
  dialog.OnTimer();
  EXPECT_EQ(Text(dialog, MotorDlg::kMotor), "0 rpm");
  EXPECT_EQ(Text(dialog, MotorDlg::kDriveState), "停止");
}

TEST_F(MotorTestDlgTest, DriveAndApplyAreRefusedWhileRecordingStopIsNot) {
  CMotorTestDlg dialog(Link(), host, nullptr);
  // With a record file open, Drive, Apply and Lower send nothing; Stop still sends both of its
  // commands.
  host.recordFileOpen = true;
  Type(dialog, MotorDlg::kSpeedEdit, QStringLiteral("500"));
  Click(dialog, MotorDlg::kDrive);
  Click(dialog, MotorDlg::kApply);
  Click(dialog, MotorDlg::kLower);
  EXPECT_TRUE(Motion().empty());
  Click(dialog, MotorDlg::kStop);
  EXPECT_EQ(Motion(), (V{{2, 0}, {5, 0}}));
  host.recordFileOpen = false;
  unit.ClearHistory();
  // Apply then sends the 500 still in the edit.
  Click(dialog, MotorDlg::kApply);
  EXPECT_EQ(Motion(), (V{{5, 500}}));
  Type(dialog, MotorDlg::kSpeedEdit, QString());
  Click(dialog, MotorDlg::kApply);
  // An empty edit is refused and replaced by the unit's speed setting, 0 at rest.
  EXPECT_EQ(Text(dialog, MotorDlg::kSpeedEdit), "0");  // back to the unit's setting
}

TEST_F(MotorTestDlgTest, CloseBoxAsksTheViewEscAndEnterDoNothing) {
  CMotorTestDlg dialog(Link(), host, nullptr);
  ShowActive(dialog);
  // Esc and Return must not close the window or send anything.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  QTest::keyClick(Child(dialog, MotorDlg::kSpeedEdit), Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(unit.HistoryCount(), 0u);
  EXPECT_TRUE(host.view.commands.empty());
  // The close box does not hide the window; it posts ID_APKEY_F12 to the view widget instead.
  dialog.close();
  EXPECT_TRUE(dialog.isVisible());
  // The command is posted, not sent, so it reaches the recording widget only when posted events
  // are flushed; a single entry also shows Esc and Return posted nothing.
  QCoreApplication::sendPostedEvents(&host.view);
  EXPECT_EQ(host.view.commands, std::vector<std::uint32_t>{ID_APKEY_F12});
}

TEST_F(MotorTestDlgTest, OpensFromTheViewsCopyWhenTheRecordIsInvalid) {
  unit.Faults().corruptStatus.Always();
  Tick(8);
  ASSERT_FALSE(ctx.link.HasValidRecord());
  // With the record invalid, the window takes its start values from the host's status copy.
  host.statusCopy.wch = 0x80;     // running, raising
  host.statusCopy.drive = 500;    // the speed setting
  CMotorTestDlg dialog(Link(), host, nullptr);
  EXPECT_EQ(Text(dialog, MotorDlg::kDriveState), "作動");
  EXPECT_EQ(Text(dialog, MotorDlg::kDirection), "引上");
  EXPECT_EQ(Text(dialog, MotorDlg::kSpeedEdit), "500");
}

TEST_F(MotorTestDlgTest, ClosingTheWindowStopsADriveItLeftRunning) {
  struct SCase {
    const char* name;
    bool drive;
    V sent;
  };
  for (const SCase& c : {SCase{"driving at 300 rpm", true, V{{5, 0}}}, SCase{"at rest", false, V{}}}) {
    SCOPED_TRACE(c.name);
    // Allocated on the heap so that delete runs the destructor within each case, as the view's
    // close would.
    auto* dialog = new CMotorTestDlg(Link(), host, nullptr);
    if (c.drive) {
      Type(*dialog, MotorDlg::kSpeedEdit, QStringLiteral("300"));
      Click(*dialog, MotorDlg::kDrive);
      Tick(8);
      ASSERT_NE(unit.MotorRpm(), 0);
    }
    unit.ClearHistory();  // what the test drove is not asked about
    delete dialog;  // the view's close: Shift+F12, the close box, the program's end
    // A running drive gets only speed 0; a window left at rest sends nothing.
    EXPECT_EQ(Motion(), c.sent);
    Tick(8);
    EXPECT_EQ(unit.MotorRpm(), 0);
  }
}

TEST_F(MotorTestDlgTest, ShiftF12InTheWindowAsksTheViewToCloseIt) {
  CMotorTestDlg dialog(Link(), host, nullptr);
  ShowActive(dialog);
  // Shift+F12 inside the window posts the same close request to the view.
  QTest::keyClick(&dialog, Qt::Key_F12, Qt::ShiftModifier);
  QCoreApplication::sendPostedEvents(&host.view);
  EXPECT_EQ(host.view.commands, std::vector<std::uint32_t>{ID_APKEY_F12});
}

TEST_F(MotorTestDlgTest, AHeldSpaceOnAButtonSendsItsCommandsOnce) {
  CMotorTestDlg dialog(Link(), host, nullptr);
  ShowActive(dialog);
  auto* drive = Child<QPushButton>(dialog, MotorDlg::kDrive);
  Type(dialog, MotorDlg::kSpeedEdit, QStringLiteral("200"));
  drive->setFocus();
  unit.ClearHistory();
  // Each repeat arrives as a release and a press marked autoRepeat; the last release is unmarked.
  auto send = [drive](QEvent::Type type, bool repeat) {
    QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeat);
    QApplication::sendEvent(drive, &key);
  };
  send(QEvent::KeyPress, false);
  for (int i = 0; i < 10; ++i) {
    send(QEvent::KeyRelease, true);
    send(QEvent::KeyPress, true);
  }
  send(QEvent::KeyRelease, false);
  // The whole hold sends Drive's pair once: sub-code 2 with 0, then speed 200.
  EXPECT_EQ(Motion(), (V{{2, 0}, {5, 200}}));
}

}  // namespace

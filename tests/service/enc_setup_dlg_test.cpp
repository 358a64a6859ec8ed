// The encoder setup dialog as a technician uses it, on the simulated unit.
#include "service/enc_setup_dlg.h"

#include <QComboBox>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QRadioButton>

#include "device/unit_usb_cap.h"
#include "dialog_fixture.h"
#include "device/motion_commands.h"

namespace {

using EncDlg = CEncSetupDlg;

// Fixture for the encoder setup dialog tests; the unit, host, capture unit, link helpers and the
// Tick, Received, Be16, Text, Type and Click helpers come from the base fixture.
class EncSetupDlgTest : public DialogFixture {
 protected:
  // One view refresh: about 125 ms of ticks, then the view's status update.
  void Update(int count = 1) {
    for (int i = 0; i < count; ++i) {
      // Eight ticks per refresh; PostStatusUpdate sends nothing once no status receiver is
      // registered, so after the dialog closes these calls only advance the unit.
      Tick(8);
      host.PostStatusUpdate();
    }
  }
  // Starts the winch from outside the dialog, straight through prm, so a test can open or act on
  // the dialog with the winch already moving; the eight ticks let the unit take the command before
  // the test goes on.
  void DriveWinch(std::uint8_t direction, std::uint16_t rpm) {
    // ASSERT_TRUE inside a void helper ends only this helper on failure, not the calling test.
    ASSERT_TRUE(prm.SendMotionCommand(motion_commands::RunWinch(direction, rpm)));
    Tick(8);
  }
  // Pairs byte 11 of each 0x89 command's data with the big-endian word at bytes 4 and 5, oldest
  // first; the tests compare the second value with the speeds they selected, for example {3, 1100}
  // after Down at 高速.
  std::vector<std::pair<int, int>> Motion() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& c : Received(0x89)) out.emplace_back(c.data[11], Be16(&c.data[4]));
    return out;
  }
  using V = std::vector<std::pair<int, int>>;
};

// Opening registers the dialog as the view's status receiver and as the capture unit's notify
// window, and turns capture live; closing with the button must undo all three.
TEST_F(EncSetupDlgTest, OpensWithTheUnitsValuesAndTakesTheLiveImage) {
  CEncSetupDlg dialog(Link(), host);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "エンコーダー設定");
  EXPECT_EQ(Text(dialog, EncDlg::kPrecision), "0.250");
  EXPECT_EQ(Text(dialog, EncDlg::kSpeed), "0.0 cm/min");
  EXPECT_EQ(Text(dialog, EncDlg::kMotor), "0 rpm");
  EXPECT_EQ(Text(dialog, EncDlg::kCounter), "0");
  EXPECT_EQ(Text(dialog, EncDlg::kSpecifiedEdit), "320");
  EXPECT_EQ(Text(dialog, EncDlg::kLengthEdit), "500");
  EXPECT_EQ(Text(dialog, EncDlg::kMeasuredEdit), "");
  EXPECT_EQ(Text(dialog, EncDlg::kNewPrecisionEdit), "");
  EXPECT_TRUE(Child<QRadioButton>(dialog, EncDlg::kLow)->isChecked());
  EXPECT_TRUE(Child<QCheckBox>(dialog, EncDlg::kNominal)->isChecked());
  EXPECT_EQ(Child<QComboBox>(dialog, EncDlg::kRunDirection)->currentText().toStdString(), "降下");
  EXPECT_EQ(Child<QComboBox>(dialog, EncDlg::kRunSpeed)->currentText().toStdString(), "計測");
  EXPECT_TRUE(Child<QPushButton>(dialog, EncDlg::kStore)->isEnabled());
  EXPECT_EQ(host.StatusReceiver(), static_cast<const QObject*>(&dialog));
  EXPECT_EQ(cap.NotifyWindow(), static_cast<const QObject*>(&dialog));
  EXPECT_TRUE(cap.IsLive());

  // A frame arrives: the square shows the camera's picture, not the idle grey.
  Tick(40);
  // sendEvent delivers the capture update at once rather than queueing it, so the square holds the
  // frame before it is grabbed below.
  CCommandEvent capture(ID_APM_UPD_CAPTURE);
  QCoreApplication::sendEvent(&dialog, &capture);
  QWidget* square = Child(dialog, EncDlg::kLiveArea);
  EXPECT_EQ(square->size(), QSize(486, 486));
  const QImage picture = square->grab().toImage();
  int notGrey = 0;
  // The grid steps by 23 from 20 while below 480, giving 20 positions per axis (20 to 457), so 400
  // samples in all; more than 100 of them must differ from the idle grey.
  for (int y = 20; y < 480; y += 23)
    for (int x = 20; x < 480; x += 23) notGrey += picture.pixelColor(x, y) != QColor(0x80, 0x80, 0x80);
  EXPECT_GT(notGrey, 100);

  // The dialog is shown first so that isVisible turning false after Close means something.
  dialog.show();
  Click(dialog, EncDlg::kClose);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(host.StatusReceiver(), nullptr);
  EXPECT_EQ(cap.NotifyWindow(), nullptr);
  EXPECT_FALSE(cap.IsLive());
}

// The dialog's precision is 0.250 but each pulse really moves 249 µm: a run to 2000 pulses (500 mm
// at 0.250) moves 498 mm, and entering 498.0 gives 498 / 2000 = 0.249.
TEST_F(EncSetupDlgTest, CalibratesEndToEnd) {
  unit.Winch().SetTruePulseUm(249.0);
  CEncSetupDlg dialog(Link(), host);
  dialog.show();
  // Index 0 is 高速, so the run does not take the default 計測 speed.
  Child<QComboBox>(dialog, EncDlg::kRunSpeed)->setCurrentIndex(0);  // 高速
  const double startUm = unit.Winch().PositionUm();
  Click(dialog, EncDlg::kMeasure);
  EXPECT_EQ(Text(dialog, EncDlg::kMeasure), "測距中断");
  // Refreshes until the button returns to its start label, bounded at 200 refreshes so a run that
  // never ends fails at the ASSERT instead of hanging.
  for (int i = 0; i < 200 && Text(dialog, EncDlg::kMeasure) != "①測距開始"; ++i) Update();
  ASSERT_EQ(Text(dialog, EncDlg::kMeasure), "①測距開始");
  EXPECT_EQ(Text(dialog, EncDlg::kCounter), "2000");
  // 2000 pulses × 249 µm = 498000 µm of real travel.
  EXPECT_NEAR(unit.Winch().PositionUm() - startUm, 498000.0, 1e-6);

  Type(dialog, EncDlg::kMeasuredEdit, QStringLiteral("498.0"));
  Click(dialog, EncDlg::kApply);
  EXPECT_EQ(Text(dialog, EncDlg::kNewPrecisionEdit), "0.249");
  // An empty message list means Store was not refused; the unit's step becomes 249 µm.
  Click(dialog, EncDlg::kStore);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(unit.EncoderStepUm(), 249);
  EXPECT_EQ(Text(dialog, EncDlg::kPrecision), "0.250");  // read back at the next update
  Update();
  // The shown precision changes only when a status refresh reads the value back from the unit.
  EXPECT_EQ(Text(dialog, EncDlg::kPrecision), "0.249");
}

// Each refused entry leaves one message in order, and none of them makes the unit take a 0x86
// request.
TEST_F(EncSetupDlgTest, RefusalsShowTheirMessages) {
  CEncSetupDlg dialog(Link(), host);
  dialog.show();
  Type(dialog, EncDlg::kMeasuredEdit, QStringLiteral("4.9"));
  Click(dialog, EncDlg::kApply);
  Type(dialog, EncDlg::kMeasuredEdit, QStringLiteral("49-8"));
  Click(dialog, EncDlg::kApply);
  Type(dialog, EncDlg::kNewPrecisionEdit, QStringLiteral("0.3"));
  Click(dialog, EncDlg::kStore);
  EXPECT_EQ(messages, (std::vector<std::string>{"不正な実測計測長", "不正な実測計測長", "不正な実測ENC精度"}));
  EXPECT_EQ(Text(dialog, EncDlg::kNewPrecisionEdit), "0.3");  // never corrected in the edit
  EXPECT_EQ(unit.RequestCount(0x86), 0u);

  // The specified speed and the length return to their last accepted values.
  Type(dialog, EncDlg::kSpecifiedEdit, QStringLiteral("4000"));
  Click(dialog, EncDlg::kSpecified);
  EXPECT_EQ(Text(dialog, EncDlg::kSpecifiedEdit), "320");
  Type(dialog, EncDlg::kSpecifiedEdit, QString());
  Click(dialog, EncDlg::kSpecified);
  EXPECT_EQ(Text(dialog, EncDlg::kSpecifiedEdit), "320");
  // The length is typed while the winch turns at 550 rpm from outside; after one refresh, Measure
  // restores 500 and no 0x8C request reaches the unit.
  Type(dialog, EncDlg::kLengthEdit, QStringLiteral("2801"));
  DriveWinch(SMotionCommand::kDirLower, 550);
  Update();
  Click(dialog, EncDlg::kMeasure);
  EXPECT_EQ(Text(dialog, EncDlg::kLengthEdit), "500");
  EXPECT_EQ(unit.RequestCount(0x8C), 0u);
}

// The unit returns a garbled precision word of zero; the result must be a message, not a division
// by it.
TEST_F(EncSetupDlgTest, GarbledPrecisionIsNotDividedBy) {
  unit.Faults().garbledPrecision = true;
  unit.Faults().garbledPrecisionWord = 0;
  CEncSetupDlg dialog(Link(), host);
  dialog.show();
  // 基準値 starts checked, so this click clears it before Apply.
  Child<QCheckBox>(dialog, EncDlg::kNominal)->click();
  Type(dialog, EncDlg::kMeasuredEdit, QStringLiteral("498.0"));
  Click(dialog, EncDlg::kApply);
  EXPECT_EQ(messages, std::vector<std::string>{"較正値を計算できません。"});
  // The new precision edit stays empty when the calculation is refused.
  EXPECT_EQ(Text(dialog, EncDlg::kNewPrecisionEdit), "");
}

// Every key goes to the length edit; the dialog must act on the winch keys there, yet neither
// Return nor keypad Enter nor close() may close it or send anything.
TEST_F(EncSetupDlgTest, KeysDriveTheWinchEnterAndTheCloseBoxDoNothing) {
  CEncSetupDlg dialog(Link(), host);
  ShowActive(dialog);
  QWidget* focus = Child(dialog, EncDlg::kLengthEdit);
  focus->setFocus();
  QTest::keyClick(focus, Qt::Key_PageUp);  // 低速 -> 高速
  EXPECT_TRUE(Child<QRadioButton>(dialog, EncDlg::kHigh)->isChecked());
  QTest::keyClick(focus, Qt::Key_PageUp);  // nothing above 高速
  EXPECT_TRUE(Child<QRadioButton>(dialog, EncDlg::kHigh)->isChecked());
  QTest::keyClick(focus, Qt::Key_Down);
  EXPECT_EQ(Motion(), (V{{3, 1100}}));
  Update();
  // Clearing after the refresh makes the next Motion calls see only what the following keys send.
  unit.ClearHistory();
  QTest::keyClick(focus, Qt::Key_Up);  // the other direction does nothing while it moves
  EXPECT_TRUE(Motion().empty());
  // Space stops the winch: speed 0 with byte 11 at 1.
  QTest::keyClick(focus, Qt::Key_Space);
  EXPECT_EQ(Motion(), (V{{1, 0}}));
  Update();

  unit.ClearHistory();
  QTest::keyClick(focus, Qt::Key_Return);
  QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
  dialog.close();
  EXPECT_TRUE(dialog.isVisible());
  // HistoryCount checks that no command of any kind went out, not only motion commands.
  EXPECT_EQ(unit.HistoryCount(), 0u);
  EXPECT_EQ(Text(dialog, EncDlg::kLengthEdit), "500");

  // Page Down four times from 高速 arrives at 指定 and takes its value.
  Type(dialog, EncDlg::kSpecifiedEdit, QStringLiteral("900"));
  // Four Page Down steps from 高速 select 指定; the following Up then runs at the edit's 900, not a
  // fixed speed.
  for (int i = 0; i < 4; ++i) QTest::keyClick(focus, Qt::Key_PageDown);
  EXPECT_TRUE(Child<QRadioButton>(dialog, EncDlg::kSpecified)->isChecked());
  QTest::keyClick(focus, Qt::Key_Up);
  EXPECT_EQ(Motion(), (V{{4, 900}}));
}

// The first Esc only stops the moving winch and keeps the dialog; after one refresh reports the
// stop, the second Esc closes it.
TEST_F(EncSetupDlgTest, EscWhileTheWinchMovesStopsAndStaysThenCloses) {
  CEncSetupDlg dialog(Link(), host);
  ShowActive(dialog);
  Click(dialog, EncDlg::kLower);
  Update();
  unit.ClearHistory();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Motion(), (V{{1, 0}}));
  Update();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
}

// With the winch already raising at 550 and every 0x36 request refused, the dialog opens without
// calibration: Store disabled, counter blank, and no capture notify window, but status updates
// still come to it.
TEST_F(EncSetupDlgTest, WithoutCalibrationStatusUpdatesStillComeAndTheDialogCloses) {
  DriveWinch(SMotionCommand::kDirRaise, 550);
  unit.Faults().refuseAckRequest = 0x36;
  unit.Faults().refuseAck.Always();
  CEncSetupDlg dialog(Link(), host);
  dialog.show();
  EXPECT_FALSE(Child<QPushButton>(dialog, EncDlg::kStore)->isEnabled());
  EXPECT_EQ(Text(dialog, EncDlg::kCounter), "");
  EXPECT_EQ(Text(dialog, EncDlg::kMotor), "550 rpm");
  EXPECT_EQ(host.StatusReceiver(), static_cast<const QObject*>(&dialog));  // for the status only
  EXPECT_NE(cap.NotifyWindow(), static_cast<const QObject*>(&dialog));
  Click(dialog, EncDlg::kClose);
  // The first Close leaves the dialog open; after one refresh the motor reads 0 rpm and a second
  // Close hides it.
  EXPECT_TRUE(dialog.isVisible());
  Update();
  EXPECT_EQ(Text(dialog, EncDlg::kMotor), "0 rpm");
  Click(dialog, EncDlg::kClose);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(host.StatusReceiver(), nullptr);
}

// After an unplug and 70 ticks, Close must hide the dialog even though the last status showed the
// winch lowering.
TEST_F(EncSetupDlgTest, UnpluggedUnitDoesNotKeepTheDialogOpen) {
  CEncSetupDlg dialog(Link(), host);
  dialog.show();
  Click(dialog, EncDlg::kLower);
  Update();
  port.Unplug();
  Tick(70);
  Click(dialog, EncDlg::kClose);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(EncSetupDlgTest, AHeldWinchKeySendsOneCommand) {
  CEncSetupDlg dialog(Link(), host);
  ShowActive(dialog);
  // Falls back to the dialog itself when nothing has focus after ShowActive.
  QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &dialog;
  unit.ClearHistory();
  auto send = [focus](QEvent::Type type, Qt::Key key, bool repeat) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(focus, &event);
  };
  send(QEvent::KeyPress, Qt::Key_Down, false);
  Tick(8);
  // Each repeat arrives as a release and a press both marked autoRepeat; none of them may send a
  // command.
  for (int i = 0; i < 12; ++i) {  // a second of the window system's repeats
    send(QEvent::KeyRelease, Qt::Key_Down, true);
    send(QEvent::KeyPress, Qt::Key_Down, true);
    Update();
  }
  // A press without the repeat mark but with no release before it is also taken as the held key.
  send(QEvent::KeyPress, Qt::Key_Down, false);  // unmarked, the key still down
  Tick(8);
  const V held = Motion();
  ASSERT_EQ(held.size(), 1u) << "one lowering, no run/stop toggling";
  EXPECT_EQ(held.front().first, 3);
  EXPECT_TRUE(unit.MotorDriven());
  unit.ClearHistory();
  send(QEvent::KeyRelease, Qt::Key_Down, false);
  // A real release followed by a new press stops the running direction: speed 0, byte 11 at 1.
  send(QEvent::KeyPress, Qt::Key_Down, false);  // a new press: the running direction stops
  EXPECT_EQ(Motion(), (V{{1, 0}}));
}

}  // namespace

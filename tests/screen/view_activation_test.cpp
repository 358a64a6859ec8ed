// On an X server without a window manager (a kiosk-style field PC) nobody but the
// program gives its window the keyboard: the frame must take activation itself at
// start-up and back after each dialog of the view, or no key works.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QGuiApplication>

#include "imgsetup/img_setup_openers.h"
#include "imgsetup/scan_setup_dlg.h"
#include "view_fixture.h"
#include "widgets/color.h"

namespace {

class ViewActivation : public ViewFixture {
 protected:
  void StartUpLikeTheProgram() {
    ASSERT_TRUE(frame->Create());
    frame->RouteCommand(ID_APM_APP_STARTUP);
    Deliver();
  }
  bool WaitActive(QWidget* window) {
    return QTest::qWaitFor([&] { Deliver(); return window->isActiveWindow(); }, 5000);
  }
};

TEST_F(ViewActivation, TheFrameActivatesItselfAndKeysWork) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb";
  StartUpLikeTheProgram();
  ASSERT_TRUE(WaitActive(frame.get()));
  view->repaint();
  EXPECT_EQ(view->grab().toImage().pixelColor(800, 20), ToQColor(CKarvoView::kTitleIdle));
  QTest::keyClick(view, Qt::Key_1);
  Deliver();
  EXPECT_EQ(view->SelectedSpeedButton(), 0) << "key 1 reached the view through the frame's keys";
}

TEST_F(ViewActivation, AfterADialogOfTheViewClosesTheFrameIsActiveAgain) {
  StartUpLikeTheProgram();
  ASSERT_TRUE(WaitActive(frame.get()));
  bool dialogWasActive = false;
  view->SetExitConfirmation([&](QWidget* parent) {
    QDialog dialog(parent);
    dialog.resize(200, 100);
    dialog.show();
    dialog.activateWindow();
    dialogWasActive = WaitActive(&dialog);
    EXPECT_FALSE(frame->isActiveWindow());
    return false;  // the operator answered no; the dialog closes here
  });
  QTest::keyClick(view, Qt::Key_Escape);
  Deliver();
  EXPECT_TRUE(dialogWasActive);
  ASSERT_TRUE(WaitActive(frame.get()));
  view->repaint();
  EXPECT_EQ(view->grab().toImage().pixelColor(800, 20), ToQColor(CKarvoView::kTitleIdle));
  QTest::keyClick(view, Qt::Key_3);
  Deliver();
  EXPECT_EQ(view->SelectedSpeedButton(), 2);
}

TEST_F(ViewActivation, AfterTheScanSetupClosesTheSetupDialogBelowIsActiveAgain) {
  StartUpLikeTheProgram();
  ASSERT_TRUE(WaitActive(frame.get()));
  QDialog setup(view);  // stands for the measurement setup the scan setup is opened from
  setup.setModal(true);
  setup.resize(300, 200);
  setup.show();
  setup.activateWindow();
  ASSERT_TRUE(WaitActive(&setup));

  bool scanWasActive = false;
  int polls = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* top = QApplication::activeModalWidget();
    if (top == nullptr || top == &setup) return;
    if (top->isActiveWindow()) scanWasActive = true;
    if (scanWasActive || ++polls > 250) top->close();  // the operator closes it
  });
  closer.start(20);
  const SScanSetupHook scan = ScanSetupHook(*view, &document, false, true);
  scan.open();
  closer.stop();
  EXPECT_TRUE(scanWasActive);
  EXPECT_TRUE(WaitActive(&setup)) << "keys of the setup dialog (F8) work at once";
}

TEST_F(ViewActivation, AfterTheSignalSetupClosesTheScanSetupBelowIsActiveAgain) {
  StartUpLikeTheProgram();
  ASSERT_TRUE(WaitActive(frame.get()));
  bool signalWasActive = false, scanActiveAgain = false;
  int state = 0, polls = 0;
  QWidget* scanSetup = nullptr;
  QTimer driver;  // the operator, one look at the screen every 20 ms
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* top = QApplication::activeModalWidget();
    if (top == nullptr) return;
    if (++polls > 250) {
      top->close();  // gives up: the keyboard never came
      return;
    }
    if (!top->isActiveWindow()) return;
    if (state == 0) {
      scanSetup = top;
      state = 1;
      auto* signal = top->findChild<QAbstractButton*>(QString::number(CScanSetupDlg::kSignal));
      ASSERT_NE(signal, nullptr);
      ASSERT_TRUE(signal->isEnabled());
      // Clicked from outside this callback: a timer is not called again while its call runs.
      QTimer::singleShot(0, signal, [signal] { QTest::mouseClick(signal, Qt::LeftButton); });
    } else if (state == 1 && top != scanSetup) {
      signalWasActive = true;
      state = 2;
      top->close();
    } else if (state == 2 && top == scanSetup) {
      scanActiveAgain = true;
      top->close();
    }
  });
  driver.start(20);
  const SScanSetupHook scan = ScanSetupHook(*view, &document, true, true);  // developer mode: the signal button
  scan.open();
  driver.stop();
  EXPECT_TRUE(signalWasActive);
  EXPECT_TRUE(scanActiveAgain) << "keys of the scan setup (F5, F6, arrows) work at once";
}

TEST_F(ViewActivation, AfterShiftF1TheFrameHasTheKeysAgainEitherWay) {
  StartUpLikeTheProgram();
  ASSERT_TRUE(WaitActive(frame.get()));
  ASSERT_TRUE(frame->CaptionHidden());
  // Each toggle hides the window and shows it again; the keys must work after it without a click.
  const struct { bool captionHidden; Qt::Key speedKey; int speedButton; } steps[] = {
      {false, Qt::Key_1, 0},  // caption shown
      {true, Qt::Key_3, 2},   // and hidden again
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.captionHidden ? "caption hidden" : "caption shown");
    QTest::keyClick(view, Qt::Key_F1, Qt::ShiftModifier);
    Deliver();
    ASSERT_EQ(frame->CaptionHidden(), step.captionHidden) << "Shift+F1 reached the frame";
    ASSERT_TRUE(WaitActive(frame.get())) << "the window takes the keyboard itself";
    QTest::keyClick(view, step.speedKey);
    Deliver();
    EXPECT_EQ(view->SelectedSpeedButton(), step.speedButton);
    view->repaint();
    EXPECT_EQ(view->grab().toImage().pixelColor(800, 20), ToQColor(CKarvoView::kTitleIdle));
  }
}

}  // namespace

// On an X server without a window manager (a kiosk-style field PC) nobody but the
// program gives its window the keyboard: the frame must take activation itself at
// start-up and back after each dialog of the view, or no key works.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QGuiApplication>

#include "imgsetup/img_setup_openers.h"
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

}  // namespace

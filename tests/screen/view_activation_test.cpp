// On an X server without a window manager (a kiosk-style field PC) nobody but the
// program gives its window the keyboard: the frame must take activation itself at
// start-up and back after each dialog of the view, or no key works.
#include <QDialog>
#include <QGuiApplication>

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

}  // namespace

// The service dialogs as the program plugs them into the view: F10 in
// maintenance mode, Shift+F12 in developer mode and the precise-move button
// open the real dialogs, and while the encoder setup is open the view's
// takeover and its status forwarding reach it.
#include <QDialog>
#include <QTimer>
#include <cstring>
#include <functional>

#include "service/service_openers.h"
#include "view_fixture.h"

using namespace view_ctl;

namespace {

// Counts the status updates a window receives.
class CStatusCount final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == CCommandEvent::EventType() &&
        static_cast<CCommandEvent*>(event)->Command() == ID_APM_UPD_STATUS)
      ++updates;
    return false;
  }
  int updates = 0;
};

class ViewService : public ViewFixture {
 protected:
  ViewService() { view->SetDialogOpeners(ServiceDialogOpeners()); }
  // Runs `inside` once the modal dialog that `open` shows is up, then closes it with Esc.
  QString WithModal(const std::function<void()>& open, const std::function<void(QDialog&)>& inside) {
    QString title;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      title = dialog->windowTitle();
      QApplication::setActiveWindow(dialog);
      inside(*dialog);
      QTest::keyClick(dialog, Qt::Key_Escape);
      if (dialog->isVisible()) dialog->reject();
    });
    open();
    return title;
  }
};

TEST_F(ViewService, F10OpensTheEncoderSetupWhichGetsTheStatusAndTheTakeover) {
  view->SetServiceModes(0, 1);
  ASSERT_TRUE(StartInitialised());
  CStatusCount count;
  PostTarget receiver = nullptr;
  std::uint16_t stepDuring = 0;
  const QString title = WithModal([&] { Key(Qt::Key_F10); }, [&](QDialog& dialog) {
    dialog.installEventFilter(&count);
    receiver = view->StatusReceiver();
    EXPECT_TRUE(view->LiveImageLent());
    TickMs(500);
    // The unit reports another encoder step: the view takes it over while the dialog is open.
    std::uint8_t* record = frame->Link().link.StatusBuffer();
    const std::uint16_t stamp = static_cast<std::uint16_t>(frame->ParameterUnit().depthBlock.word0 + 1);
    const std::uint16_t step = 270;
    std::memcpy(record + 48, &stamp, 2);
    std::memcpy(record + 56, &step, 2);
    view->OnCommand(ID_APM_UPD_VIEW);
    Deliver();
    stepDuring = frame->ParameterUnit().depthBlock.encoderStep;
  });
  EXPECT_EQ(title, QStringLiteral("エンコーダー設定"));
  EXPECT_NE(receiver, nullptr) << "the dialog registered for status updates";
  EXPECT_GE(count.updates, 3) << "the view forwarded its status updates";
  EXPECT_EQ(stepDuring, 270);
  EXPECT_EQ(view->StatusReceiver(), nullptr) << "unregistered at the close";
  EXPECT_FALSE(view->LiveImageLent());
}

TEST_F(ViewService, ShiftF12TogglesTheMotorTestWindowInDeveloperMode) {
  view->SetServiceModes(1, 0);
  ASSERT_TRUE(StartInitialised());
  Key(Qt::Key_F12, Qt::ShiftModifier);
  QWidget* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Motor Test")) window = w;
  ASSERT_NE(window, nullptr);
  const QPointer<QWidget> open(window);
  Key(Qt::Key_F12, Qt::ShiftModifier);
  EXPECT_TRUE(open.isNull() || !open->isVisible());
}

TEST_F(ViewService, ThePreciseMoveButtonOpensItsDialog) {
  ASSERT_TRUE(StartInitialised());
  const QString title = WithModal([&] { Click(kPreciseMove); }, [](QDialog&) {});
  EXPECT_EQ(title, QStringLiteral("ロッド位置微調整"));
}

TEST_F(ViewService, WithoutTheModesF10AndShiftF12OpenNothing) {
  ASSERT_TRUE(StartInitialised());
  const QString title = WithModal([&] { Key(Qt::Key_F10); }, [](QDialog&) {});
  EXPECT_TRUE(title.isEmpty());
  Key(Qt::Key_F12, Qt::ShiftModifier);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible() && w->windowTitle() == QStringLiteral("Motor Test"));
}

}  // namespace

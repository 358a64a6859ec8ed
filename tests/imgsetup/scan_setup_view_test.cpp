// The scan setup opened the way the measurement setup opens it, over the real
// view and main frame on the simulated unit: the view lends its live image,
// the dialog takes it and gives it back, the view restarts it afterwards.
#include <QTimer>

#include "device/unit_usb_cap.h"
#include "imgsetup/img_setup_openers.h"
#include "imgsetup/scan_setup_dlg.h"
#include "view_fixture.h"

namespace {

// A run whose measurement setup does what the setup dialog's F2 does: run
// the scan setup when it is allowed.
class CScanSetupRun final : public IRunControl {
 public:
  bool IsArmed() const override { return false; }
  bool IsRunning() const override { return false; }
  bool IsRecording() const override { return false; }
  bool RecordFileOpen() const override { return false; }
  void OnRecordCommand() override {}
  void OnViewCommand() override {}
  void OnRunMeasure() override {}
  void StartArmed(bool) override {}
  void RodWhileRunning(bool) override {}
  void StopWinchWhileRunning() override {}
  void Cancel() override {}
  void Stop() override {}
  void OnViewUpdate() override {}
  void RunStep() override {}
  void OnFrameDuringRun() override {}
  void OnUnitGone() override {}
  bool MeasurementSetup(QWidget*) override {
    ++setups;
    allowed = hook.allowed();
    if (allowed) hook.open();
    return false;
  }
  void StopForExit() override {}
  SScanSetupHook hook;
  int setups = 0;
  bool allowed = false;
};

class ScanSetupFromTheView : public ViewFixture {
 protected:
  void UseScanRun(bool maintenance) {
    auto owned = std::make_unique<CScanSetupRun>();
    scanRun = owned.get();
    scanRun->hook = ScanSetupHook(*view, &document, true, maintenance);
    view->SetRunControl(std::move(owned));
  }
  // While the dialog is open: what a test does inside it, then close.
  void WhileOpen(std::function<void(CScanSetupDlg&)> inside) {
    QTimer::singleShot(0, [this, inside] {
      auto* dialog = qobject_cast<CScanSetupDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      QApplication::setActiveWindow(dialog);  // its key table works while it is the active window
      inside(*dialog);
      QTest::mouseClick(dialog->findChild<QAbstractButton*>(QString::number(CScanSetupDlg::kClose)),
                        Qt::LeftButton);
    });
  }
  CScanSetupRun* scanRun = nullptr;
};

TEST_F(ScanSetupFromTheView, TheDialogHasTheLiveImageWhileOpenAndTheViewGetsItBack) {
  ASSERT_TRUE(StartInitialised());
  UseScanRun(false);
  CUnitUsbCap& cap = frame->CaptureUnit();
  bool ownedFrames = false, ownedStatus = false, lent = false, moved = false;
  WhileOpen([&](CScanSetupDlg& dialog) {
    lent = view->LiveImageLent();
    ownedFrames = cap.NotifyWindow() == CQtCommandPoster::TargetOf(&dialog) && cap.IsLive();
    ownedStatus = view->StatusReceiver() == CQtCommandPoster::TargetOf(&dialog);
    QTest::keyClick(&dialog, Qt::Key_Up);
    QTest::mouseClick(dialog.findChild<QAbstractButton*>(QString::number(CScanSetupDlg::kConfirm)),
                      Qt::LeftButton);
    // The view's takeover and the dialog's follow the unit's new stamp.
    TickMs(400);
    moved = dialog.Logic().Confirmed().stamp == frame->ParameterUnit().sampleCircle.stamp &&
            !dialog.Logic().Modified() && dialog.Logic().Working().centreY == 236;
  });
  Click(view_ctl::kSetup);
  ASSERT_EQ(scanRun->setups, 1);
  EXPECT_TRUE(scanRun->allowed);
  EXPECT_TRUE(lent);
  EXPECT_TRUE(ownedFrames);
  EXPECT_TRUE(ownedStatus);
  EXPECT_TRUE(moved);
  EXPECT_EQ(unit.SampleCircle()[4], 236);
  EXPECT_EQ(frame->ParameterUnit().sampleCircle.centreY, 236);
  // Back in the view: no receiver, frames to the view, live capture running.
  EXPECT_EQ(view->StatusReceiver(), nullptr);
  EXPECT_FALSE(view->LiveImageLent());
  EXPECT_EQ(cap.NotifyWindow(), CQtCommandPoster::TargetOf(view));
  EXPECT_TRUE(cap.IsLive());
}

TEST_F(ScanSetupFromTheView, WithoutTheUnitOnlyMaintenanceModeOpensIt) {
  StartUp();  // the unit is not brought into service
  frame->Link().link.unitReady = false;
  for (bool maintenance : {false, true}) {
    UseScanRun(maintenance);
    if (maintenance) WhileOpen([](CScanSetupDlg& dialog) { EXPECT_FALSE(dialog.Takeover().HasFrames()); });
    Click(view_ctl::kSetup);
    EXPECT_EQ(scanRun->allowed, maintenance);
  }
}

}  // namespace

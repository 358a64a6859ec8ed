// The scan setup opened the way an operator opens it: F1 on the real view, then
// the button "スキャン設定(F2)" of the real measurement setup dialog, with the run
// and its hook wired as the program wires them, against the simulated unit.
// The view lends its live image, the scan setup takes it and gives it back,
// the view restarts it afterwards.
#include <QTimer>
#include <vector>

#include "device/unit_usb_cap.h"
#include "imgsetup/img_setup_openers.h"
#include "imgsetup/scan_setup_dlg.h"
#include "run/msr_run_control.h"
#include "run/msr_setup_dlg.h"
#include "screen/view_run_screen.h"
#include "view_fixture.h"

namespace {

class ScanSetupFromTheView : public ViewFixture {
 protected:
  void AttachRun(bool maintenance) {
    CMsrRunControl& control = AttachMeasurementRun(*view, *frame, document, folder.Folder());
    const SScanSetupHook hook = ScanSetupHook(*view, &document, true, maintenance);
    control.SetScanSetup(hook.open, hook.allowed);
    run = nullptr;  // the fake is gone
  }
  // F1 opens the measurement setup; its scan button is clicked when it is enabled,
  // `inside` runs in the scan setup, which then closes; `afterScan` runs in the
  // setup after that; the setup is cancelled.
  void ThroughTheSetupDialog(std::function<void(CScanSetupDlg&)> inside, std::function<void()> afterScan = {}) {
    QTimer::singleShot(0, [this, inside, afterScan] {
      auto* setup = qobject_cast<CMsrSetupDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(setup, nullptr);
      ++setups;
      auto* scan = setup->findChild<QAbstractButton*>(QStringLiteral("1011"));
      scanEnabled = scan != nullptr && scan->isEnabled();
      if (scanEnabled) {
        QTimer::singleShot(0, [this, inside] {
          auto* dialog = qobject_cast<CScanSetupDlg*>(QApplication::activeModalWidget());
          ASSERT_NE(dialog, nullptr);
          ++scanSetups;
          QApplication::setActiveWindow(dialog);  // its key table works while it is the active window
          inside(*dialog);
          QTest::mouseClick(dialog->findChild<QAbstractButton*>(QString::number(CScanSetupDlg::kClose)),
                            Qt::LeftButton);
        });
        QTest::mouseClick(scan, Qt::LeftButton);
        if (afterScan) afterScan();
      }
      QTest::mouseClick(setup->findChild<QAbstractButton*>(QStringLiteral("2")), Qt::LeftButton);
    });
    Key(Qt::Key_F1);
  }
  std::vector<std::uint8_t> RingPixels() {
    const RDIBitmap& ring = view->LiveView().RingBitmap();
    return std::vector<std::uint8_t>(ring.Bits(), ring.Bits() + ring.ImageSize());
  }
  int setups = 0, scanSetups = 0;
  bool scanEnabled = false;
};

TEST_F(ScanSetupFromTheView, TheDialogHasTheLiveImageWhileOpenAndTheViewGetsItBack) {
  ASSERT_TRUE(StartInitialised());
  AttachRun(false);
  CUnitUsbCap& cap = frame->CaptureUnit();
  bool ownedFrames = false, ownedStatus = false, lent = false, moved = false;
  ThroughTheSetupDialog([&](CScanSetupDlg& dialog) {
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
  ASSERT_EQ(setups, 1);
  EXPECT_TRUE(scanEnabled);
  ASSERT_EQ(scanSetups, 1);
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

TEST_F(ScanSetupFromTheView, NestedDialogsHandThePictureBackInOrderAndTheRingFollowsTheProbeAgain) {
  ASSERT_TRUE(StartInitialised());
  AttachRun(false);
  CUnitUsbCap& cap = frame->CaptureUnit();
  bool scanHasFrames = false, heldBySetup = false;
  ThroughTheSetupDialog(
      [&](CScanSetupDlg& dialog) {
        scanHasFrames = cap.NotifyWindow() == CQtCommandPoster::TargetOf(&dialog) && cap.IsLive();
      },
      [&] {
        // The scan setup gave the picture back to the setup below it, which shows
        // no picture: the view's square stays grey and nobody gets frames.
        heldBySetup = view->LiveImageLent() && cap.NotifyWindow() == nullptr && !cap.IsLive();
      });
  ASSERT_EQ(scanSetups, 1);
  EXPECT_TRUE(scanHasFrames);
  EXPECT_TRUE(heldBySetup) << "the scan setup handed the picture back to the setup, not to the view";
  EXPECT_FALSE(view->LiveImageLent());
  EXPECT_EQ(cap.NotifyWindow(), CQtCommandPoster::TargetOf(view));
  // The ring picture follows the probe again: it changes as the winch lowers it.
  TickMs(500);
  const std::vector<std::uint8_t> before = RingPixels();
  Key(Qt::Key_Down);
  TickMs(2000);
  Key(Qt::Key_Space);
  TickMs(500);
  EXPECT_TRUE(RingPixels() != before) << "the ring picture did not change";
}

TEST_F(ScanSetupFromTheView, WithoutTheUnitOnlyMaintenanceModeOpensIt) {
  StartUp();  // the unit is not brought into service
  frame->Link().link.unitReady = false;
  for (bool maintenance : {false, true}) {
    setups = scanSetups = 0;
    AttachRun(maintenance);
    ThroughTheSetupDialog([](CScanSetupDlg& dialog) { EXPECT_FALSE(dialog.Takeover().HasFrames()); });
    ASSERT_EQ(setups, 1) << maintenance;
    EXPECT_EQ(scanEnabled, maintenance);
    EXPECT_EQ(scanSetups, maintenance ? 1 : 0);
  }
}

}  // namespace

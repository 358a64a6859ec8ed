// The whole program on a machine with no USB subsystem at all (an empty
// umockdev test bed): it starts, finds no unit, stays idle and exits normally.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <cstdlib>

#include "app/karvo_app.h"
#include "app/main_frame.h"
#include "app/posted_command.h"
#include "app/usb_backend.h"
#include "screen/karvo_view.h"
#include "support/temp_dir.h"
#include "usbfs_router.h"

namespace {

void Deliver() {
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
}

TEST(ProgramWithoutUsb, StartsFindsNoUnitAndStaysInModeZero) {
  CTempDir dir;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(dir.Folder() + "config"));
  setenv("XDG_DATA_HOME", (dir.Folder() + "data").c_str(), 1);
  CUmockdevBed bed;  // nothing under /sys/bus/usb or /dev/bus/usb
  {
    CKarvoApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->Backend(), nullptr);
    EXPECT_FALSE(frame->Backend()->Simulated()) << "the real libusb path";
    Deliver();  // start-up
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->TickRunning());
    EXPECT_TRUE(app.View()->WindowPlaced());
    for (int i = 0; i < 20; ++i) frame->OnTimer();
    EXPECT_EQ(frame->Scheduler().Mode(), 0);
    EXPECT_FALSE(frame->Link().link.unitMatched);
    PostCommand(frame, ID_APP_EXIT);
    Deliver();
    EXPECT_FALSE(frame->isVisible());
  }
  unsetenv("XDG_DATA_HOME");
}

}  // namespace

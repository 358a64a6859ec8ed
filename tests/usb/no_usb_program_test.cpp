// The whole program on a machine with no USB subsystem at all (an empty
// umockdev test bed): it starts, finds no unit, stays idle and exits normally.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSettings>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/karvo_app.h"
#include "app/main_frame.h"
#include "app/posted_command.h"
#include "app/usb_backend.h"
#include "device/link_context.h"
#include "platform/libusb_port.h"
#include "screen/karvo_view.h"
#include "support/temp_dir.h"
#include "usbfs_router.h"

namespace {

// A device that never answers; only opening it matters here.
class CStandInSide final : public IUnitSide {
 public:
  bool Control(std::uint8_t, std::uint8_t[2]) override { return false; }
  bool BulkOut(std::uint8_t, const std::uint8_t*, std::size_t) override { return false; }
  bool BulkIn(std::uint8_t, std::uint8_t*, std::size_t, std::size_t&) override { return false; }
  void ResetPipe(std::uint8_t) override {}
};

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

namespace {

// A unit whose node the user may not open: the frame says how to fix it, once.
TEST(ProgramWithoutUsbPermission, TheOperatorIsToldTheFixOnce) {
  std::vector<std::string> messages;
  CMainFrame::SetMessageFunction([&](QWidget*, CMainFrame::EMessage, const QString& text) {
    messages.push_back(text.toStdString());
    return true;
  });
  CStandInSide unit;
  CUmockdevBed bed;
  const int number = bed.AddDevice(unit, 0x1F1F, 0x1FF1);
  const bool root = geteuid() == 0;
  ASSERT_EQ(chmod(bed.RealNodePath(number).c_str(), root ? 0600 : 0000), 0);
  bed.ShareWithEveryone();
  {
    CMainFrame frame(nullptr);
    ASSERT_TRUE(frame.Create());
    if (root && seteuid(65534) != 0) {
      GTEST_SKIP() << "cannot drop privileges";
    }
    frame.OnDeviceUpdate();
    frame.OnDeviceUpdate();  // the retry does not repeat the message
    if (root) {
      ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_FALSE(frame.Link().link.unitMatched);
    EXPECT_EQ(messages, std::vector<std::string>{UsbPermissionMessage()});
  }
  CMainFrame::SetMessageFunction(nullptr);
}

}  // namespace

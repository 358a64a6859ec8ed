// The whole program on a machine with no USB subsystem at all (an empty
// umockdev test bed): it starts, finds no unit, stays idle and exits normally.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSettings>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/karvo_app.h"
#include "app/main_frame.h"
#include "platform/posted_command.h"
#include "app/usb_backend.h"
#include "device/link_context.h"
#include "platform/libusb_port.h"
#include "screen/karvo_view.h"
#include "support/answering_folder_check.h"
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

// Sets an environment variable for its lifetime and restores what was there,
// however the test ends.
class CEnvGuard {
 public:
  CEnvGuard(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
  }
  ~CEnvGuard() {
    if (m_old)
      setenv(m_name, m_old->c_str(), 1);
    else
      unsetenv(m_name);
  }
  CEnvGuard(const CEnvGuard&) = delete;
  CEnvGuard& operator=(const CEnvGuard&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

// Runs as another user for its lifetime (as root only), back to root however the test ends.
class CEffectiveUser {
 public:
  explicit CEffectiveUser(uid_t user) : m_changed(geteuid() == 0 && seteuid(user) == 0) {}
  ~CEffectiveUser() {
    if (m_changed && seteuid(0) != 0) std::abort();  // later tests would run unprivileged
  }
  bool Changed() const { return m_changed; }

 private:
  bool m_changed;
};

CMainFrame::SPlatform RecordingMessages(std::vector<std::string>& messages) {
  CMainFrame::SPlatform platform;
  platform.message = [&messages](QWidget*, CMainFrame::EMessage, const QString& text) {
    messages.push_back(text.toStdString());
    return true;
  };
  return platform;
}

TEST(ProgramWithoutUsb, StartsFindsNoUnitAndStaysIdle) {
  CTempDir dir;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(dir.Folder() + "config"));
  CEnvGuard data("XDG_DATA_HOME", dir.Folder() + "data");
  CAnsweringFolderCheck folderCheck(dir.Folder());
  CUmockdevBed bed;  // nothing under /sys/bus/usb or /dev/bus/usb
  std::vector<std::string> messages;
  {
    CKarvoApp app(RecordingMessages(messages), folderCheck.Check());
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
    EXPECT_EQ(frame->Scheduler().Mode(), ELinkMode::Idle);
    EXPECT_FALSE(frame->Link().link.unitMatched);
    PostCommand(frame, ID_APP_EXIT);
    Deliver();
    EXPECT_FALSE(frame->isVisible());
  }
  EXPECT_TRUE(messages.empty());
}

}  // namespace

namespace {

// A unit whose node the user may not open: the frame says how to fix it, once.
TEST(ProgramWithoutUsbPermission, TheOperatorIsToldTheFixOnce) {
  std::vector<std::string> messages;
  CStandInSide unit;
  CUmockdevBed bed;
  const int number = bed.AddDevice(unit, 0x1F1F, 0x1FF1);
  const bool root = geteuid() == 0;
  ASSERT_EQ(chmod(bed.RealNodePath(number).c_str(), root ? 0600 : 0000), 0);
  bed.ShareWithEveryone();
  CMainFrame frame(nullptr, RecordingMessages(messages));
  ASSERT_TRUE(frame.Create());
  {
    CEffectiveUser nobody(65534);
    if (root && !nobody.Changed()) GTEST_SKIP() << "cannot drop privileges";
    frame.OnDeviceUpdate();
    frame.OnDeviceUpdate();  // the retry does not repeat the message
  }
  EXPECT_FALSE(frame.Link().link.unitMatched);
  EXPECT_EQ(messages, std::vector<std::string>{UsbPermissionMessage()});
}

}  // namespace

// The main frame's start-up, tick, device, power and suspend handling, with a
// fake clock, a recording poster and the simulated unit behind the USB port.
#include "app/main_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest/qtestspontaneevent.h>
#include <filesystem>
#include <fstream>

#include "device/sys_usb.h"
#include "device/waiter.h"
#include "screen/karvo_view.h"
#include "sim/sim_transfer.h"
#include "sim/sim_unit.h"
#include "sim/sim_usb_port.h"
#include "support/temp_dir.h"

namespace {

class CClockWaiter final : public IWaiter {
 public:
  explicit CClockWaiter(CFakeClock& clock) : m_clock(clock) {}
  void WaitMs(std::uint32_t ms) override {
    m_clock.Advance(ms);
    waited += ms;
  }
  std::uint64_t waited = 0;

 private:
  CFakeClock& m_clock;
};

struct SPost {
  PostTarget target;
  std::uint32_t command;
  std::uint64_t time;
  bool operator==(const SPost&) const = default;
};

class CPostLog final : public ICommandPoster {
 public:
  explicit CPostLog(const IClock& clock) : m_clock(clock) {}
  void Post(PostTarget target, std::uint32_t command) override {
    posts.push_back({target, command, m_clock.NowMs()});
  }
  std::vector<std::uint64_t> TimesOf(PostTarget target, std::uint32_t command) const {
    std::vector<std::uint64_t> times;
    for (const SPost& p : posts)
      if (p.target == target && p.command == command) times.push_back(p.time);
    return times;
  }
  int Count(PostTarget target, std::uint32_t command) const {
    return static_cast<int>(TimesOf(target, command).size());
  }
  std::vector<SPost> posts;

 private:
  const IClock& m_clock;
};

// Records the control requests and blocks the unit receives.
class CRequestLog final : public ISimTransferObserver {
 public:
  void OnTransfer(const CSimTransfer& t) override {
    if (t.op == ESimOp::Control && t.ok) requests.push_back(t.code);
    if (t.op == ESimOp::Out && t.code == 0x01 && t.data != nullptr)
      blocks.emplace_back(t.data, t.data + t.moved);
  }
  int Count(std::uint8_t code) const {
    return static_cast<int>(std::count(requests.begin(), requests.end(), code));
  }
  std::vector<std::uint8_t> requests;
  std::vector<std::vector<std::uint8_t>> blocks;
};

class CProbeView final : public CKarvoView {
 public:
  using CKarvoView::CKarvoView;
  void ArrangeControls() override { calls.push_back("arrange"); }
  void OnUnitGone() override {
    calls.push_back("gone");
    CKarvoView::OnUnitGone();
  }
  void RefreshStatusDisplay() override { calls.push_back("status"); }
  void RefreshControls() override { calls.push_back("controls"); }
  bool HoldsLiveImage() const override { return holdLive; }
  std::vector<std::string> calls;
  bool holdLive = false;
};

class MainFrameTest : public ::testing::Test {
 protected:
  MainFrameTest() {
    CMainFrame::SetMessageFunction([this](QWidget*, CMainFrame::EMessage, const QString& text) {
      messages.push_back(text.toStdString());
      return false;
    });
    port.SetObserver(&requestLog);
    WritePower("1", "80");
    CMainFrame::SPlatform platform;
    platform.port = &port;
    platform.clock = &clock;
    platform.poster = &poster;
    platform.waiter = &waiter;
    platform.powerSupplyRoot = power.Path().string();
    frame = std::make_unique<CMainFrame>(nullptr, platform);
    view = new CProbeView(nullptr);
    frame->SetView(view);
  }
  ~MainFrameTest() override {
    frame.reset();
    CMainFrame::SetMessageFunction(nullptr);
  }

  void WritePower(const char* online, const char* capacity) {
    std::filesystem::create_directories(power.Path() / "AC");
    std::filesystem::create_directories(power.Path() / "BAT0");
    std::ofstream(power.Path() / "AC" / "type") << "Mains\n";
    std::ofstream(power.Path() / "AC" / "online") << online << "\n";
    std::ofstream(power.Path() / "BAT0" / "type") << "Battery\n";
    std::ofstream(power.Path() / "BAT0" / "capacity") << capacity << "\n";
  }
  PostTarget ViewTarget() const { return view; }
  PostTarget FrameTarget() const { return frame.get(); }
  void StartUp() {
    ASSERT_TRUE(frame->Create());
    ASSERT_TRUE(frame->RouteCommand(ID_APM_APP_STARTUP));
  }
  // Timer ticks of 16 ms; the frame's own handlers of 32774 run as the event loop would run them.
  void Tick(int count) {
    for (int i = 0; i < count; ++i) {
      clock.Advance(16);
      frame->OnTimer();
      DeliverFramePosts();
    }
  }
  void DeliverFramePosts() {
    while (delivered < poster.posts.size()) {
      const SPost post = poster.posts[delivered++];
      if (post.target == FrameTarget()) frame->RouteCommand(post.command);
    }
  }
  bool TickUntilInitialised(int maxTicks = 200) {
    for (int i = 0; i < maxTicks && !view->UnitInitialised(); ++i) Tick(1);
    return view->UnitInitialised();
  }

  CTempDir power;
  CFakeClock clock{50000};
  CSimUnit unit{clock};
  CSimUsbPort port{unit};
  CRequestLog requestLog;
  CPostLog poster{clock};
  CClockWaiter waiter{clock};
  std::unique_ptr<CMainFrame> frame;
  CProbeView* view = nullptr;
  std::vector<std::string> messages;
  std::size_t delivered = 0;
};

TEST_F(MainFrameTest, StartUpBindsArrangesStartsTheTickShowsAndOpensTheUnitInOrder) {
  StartUp();
  EXPECT_EQ(frame->Scheduler().Unit(CUsbPollingProc::kParameterSlot), &frame->ParameterUnit());
  EXPECT_EQ(frame->Scheduler().Unit(CUsbPollingProc::kMeasurementSlot), &frame->MeasurementUnit());
  EXPECT_EQ(frame->Scheduler().Unit(CUsbPollingProc::kCaptureSlot), &frame->CaptureUnit());
  EXPECT_EQ(frame->CaptureUnit().NotifyWindow(), ViewTarget());
  EXPECT_EQ(view->calls, std::vector<std::string>{"arrange"});
  EXPECT_TRUE(frame->TickRunning());
  EXPECT_TRUE(frame->CaptionHidden());
  EXPECT_TRUE(frame->isVisible());
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(frame->WindowRect(), area.adjusted(2, 2, -2, -2));
  EXPECT_TRUE(frame->DisplayLargeEnough());
  EXPECT_TRUE(messages.empty()) << "a 1920 x 1080 screen raises no display message";

  // The device update ran directly: the unit is open and initialising.
  EXPECT_TRUE(frame->Link().link.unitMatched);
  EXPECT_EQ(frame->Scheduler().Mode(), 1);
  ASSERT_FALSE(poster.posts.empty());
  EXPECT_EQ(poster.posts.back(), (SPost{ViewTarget(), ID_APM_INI_WNDLOC, clock.NowMs()}));
  EXPECT_EQ(poster.posts.size(), 1u) << "nothing else is posted by start-up";
}

TEST_F(MainFrameTest, WithoutAUnitStartUpCompletesInModeZero) {
  port.Unplug();
  StartUp();
  EXPECT_FALSE(frame->Link().link.unitMatched);
  Tick(100);
  EXPECT_EQ(frame->Scheduler().Mode(), 0);
  EXPECT_TRUE(requestLog.requests.empty());
  EXPECT_EQ(poster.Count(ViewTarget(), ID_APM_INI_WNDLOC), 1);
}

TEST_F(MainFrameTest, TickPostsTheRefreshCommandsByTheirStamps) {
  port.Unplug();  // the scheduler steps do nothing; only the stamps matter here
  StartUp();
  const std::uint64_t start = clock.NowMs();
  Tick(3760);  // 60,160 ms
  auto offsets = [&](std::uint32_t command) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t t : poster.TimesOf(ViewTarget(), command)) out.push_back(t - start);
    return out;
  };
  const std::vector<std::uint64_t> views = offsets(ID_APM_UPD_VIEW);
  const std::vector<std::uint64_t> events = offsets(ID_APM_UI_EVENT);
  ASSERT_GE(views.size(), 3u);
  ASSERT_GE(events.size(), 3u);
  // 125 ms and 50 ms measured in 16 ms ticks: every 128 ms and every 64 ms.
  EXPECT_EQ(std::vector<std::uint64_t>(views.begin(), views.begin() + 3),
            (std::vector<std::uint64_t>{128, 256, 384}));
  EXPECT_EQ(std::vector<std::uint64_t>(events.begin(), events.begin() + 3),
            (std::vector<std::uint64_t>{64, 128, 192}));
  EXPECT_EQ(views.size(), 60160u / 128);
  EXPECT_EQ(events.size(), 60160u / 64);
  EXPECT_EQ(offsets(ID_APM_UPD_BATT_STATUS), std::vector<std::uint64_t>{60000});
}

TEST_F(MainFrameTest, OneSchedulerStepPerTickBringsTheUnitIntoService) {
  StartUp();
  ASSERT_TRUE(TickUntilInitialised());
  EXPECT_EQ(frame->Scheduler().Mode(), 2);
  EXPECT_EQ(poster.Count(FrameTarget(), ID_APM_FIN_INIT_UNIT), 1);
  // Initialisation A, B, C, E, F, then the frame's measurement parameters and the live image.
  const std::vector<std::uint8_t> firstRequests(requestLog.requests.begin(),
                                                requestLog.requests.begin() + 5);
  EXPECT_EQ(firstRequests, (std::vector<std::uint8_t>{0x12, 0x10, 0x1C, 0x88, 0x81}));
  EXPECT_EQ(requestLog.Count(0x82), 1);
  EXPECT_TRUE(frame->CaptureUnit().IsLive());
  EXPECT_EQ(view->calls, (std::vector<std::string>{"arrange", "status", "controls"}));
  EXPECT_EQ(waiter.waited, 0u) << "mode 2 was already there";
}

TEST_F(MainFrameTest, TheViewsMeasurementParametersAreSent) {
  view->MeasurementParams().msr = 0x0031;
  view->MeasurementParams().recordStep = 500;
  StartUp();
  ASSERT_TRUE(TickUntilInitialised());
  ASSERT_NE(unit.LastCommand(0x82), nullptr);
  const CSimCommand& sent = *unit.LastCommand(0x82);
  ASSERT_TRUE(sent.hasData);
  EXPECT_EQ(std::vector<std::uint8_t>(sent.data.begin(), sent.data.begin() + 10),
            (std::vector<std::uint8_t>{0, 0, 0x00, 0x31, 0, 0, 0, 0, 0x01, 0xF4}));
}

TEST_F(MainFrameTest, AViewHoldingTheLiveImageKeepsItStopped) {
  view->holdLive = true;
  StartUp();
  ASSERT_TRUE(TickUntilInitialised());
  EXPECT_FALSE(frame->CaptureUnit().IsLive());
}

TEST_F(MainFrameTest, EndOfInitialisationWaitsAtMost500MsForModeTwo) {
  port.Unplug();
  StartUp();
  frame->RouteCommand(ID_APM_FIN_INIT_UNIT);
  EXPECT_GE(waiter.waited, 500u);
  EXPECT_LE(waiter.waited, 501u);
  EXPECT_TRUE(view->UnitInitialised()) << "the view is refreshed anyway";
}

TEST_F(MainFrameTest, RemovalRunsDeviceLossTellsTheViewAndAsksForAnUpdate) {
  StartUp();
  ASSERT_TRUE(TickUntilInitialised());
  port.Unplug();
  frame->OnDeviceEvent(false);
  EXPECT_FALSE(frame->Link().link.unitReady);
  EXPECT_FALSE(frame->Link().link.unitMatched);
  EXPECT_EQ(view->calls.back(), "gone");
  EXPECT_EQ(poster.Count(FrameTarget(), ID_APM_UPD_USBDEVICE), 1);
  DeliverFramePosts();
  Tick(1);
  EXPECT_EQ(frame->Scheduler().Mode(), 0);

  // Plugged in again: arrival asks for the update, which starts initialisation afresh.
  port.Plug();
  frame->OnDeviceEvent(true);
  EXPECT_EQ(poster.Count(FrameTarget(), ID_APM_UPD_USBDEVICE), 2);
  DeliverFramePosts();
  EXPECT_EQ(frame->Scheduler().Mode(), 1);
  ASSERT_TRUE(TickUntilInitialised());
  EXPECT_EQ(poster.Count(FrameTarget(), ID_APM_FIN_INIT_UNIT), 2);
}

TEST_F(MainFrameTest, SuspendStopsTheMotorOfAnInitialisedUnit) {
  StartUp();
  port.SetObserver(&requestLog);
  frame->OnSuspend();
  EXPECT_EQ(requestLog.Count(0x89), 0) << "nothing to stop before initialisation";

  ASSERT_TRUE(TickUntilInitialised());
  frame->OnSuspend();
  ASSERT_EQ(requestLog.Count(0x89), 1);
  const CSimCommand& sent = *unit.LastCommand(0x89);
  const std::vector<std::uint8_t> expected = {0, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(sent.data.begin(), sent.data.begin() + 16), expected);
  EXPECT_EQ(view->calls.back(), "gone");
}

TEST_F(MainFrameTest, APowerChangePostsABatteryUpdate) {
  StartUp();
  frame->CheckPowerStatus();
  EXPECT_EQ(poster.Count(ViewTarget(), ID_APM_UPD_BATT_STATUS), 0);
  WritePower("1", "79");
  frame->CheckPowerStatus();
  EXPECT_EQ(poster.Count(ViewTarget(), ID_APM_UPD_BATT_STATUS), 1);
  WritePower("0", "79");
  frame->CheckPowerStatus();
  frame->CheckPowerStatus();
  EXPECT_EQ(poster.Count(ViewTarget(), ID_APM_UPD_BATT_STATUS), 2);
}

TEST_F(MainFrameTest, CloseIsIgnoredWhileTheCaptionIsHidden) {
  StartUp();
  QCloseEvent fromWindowSystem;
  QSpontaneKeyEvent::setSpontaneous(&fromWindowSystem);
  qApp->notify(frame.get(), &fromWindowSystem);  // keeps the event spontaneous
  EXPECT_FALSE(fromWindowSystem.isAccepted());
  EXPECT_TRUE(frame->TickRunning());

  frame->RouteCommand(ID_APM_TOGGLE_CAPTION);  // the view handles it for the frame
  EXPECT_FALSE(frame->CaptionHidden());
  QCloseEvent again;
  QSpontaneKeyEvent::setSpontaneous(&again);
  qApp->notify(frame.get(), &again);
  EXPECT_TRUE(again.isAccepted());
  EXPECT_FALSE(frame->TickRunning()) << "closing stops the tick";
  EXPECT_EQ(frame->DeviceHolder(), nullptr);
}

TEST_F(MainFrameTest, TheProgramsOwnExitClosesEvenWithTheCaptionHidden) {
  StartUp();
  EXPECT_TRUE(frame->close());
  EXPECT_FALSE(frame->isVisible());
  EXPECT_FALSE(frame->Link().link.unitMatched && frame->DeviceHolder() != nullptr);
}

TEST_F(MainFrameTest, CaptionToggleGoesBothWays) {
  StartUp();
  frame->ToggleCaption();
  EXPECT_FALSE(frame->CaptionHidden());
  EXPECT_FALSE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
  frame->ToggleCaption();
  EXPECT_TRUE(frame->CaptionHidden());
  EXPECT_TRUE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST(MainFrameInstance, ASecondFrameOfTheSameUserIsRefusedAndWakesTheFirst) {
  CMainFrame::SetSingleInstanceName("karvo-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
  CFakeClock clock;
  CSimUnit unit(clock);
  CSimUsbPort port(unit);
  CMainFrame::SPlatform platform;
  platform.port = &port;
  platform.clock = &clock;
  CMainFrame first(nullptr, platform);
  ASSERT_TRUE(first.Create());
  QSignalSpy woken(&first, &CMainFrame::Woken);
  CMainFrame second(nullptr, platform);
  EXPECT_FALSE(second.Create());
  EXPECT_TRUE(woken.count() > 0 || woken.wait(5000));
  CMainFrame::SetSingleInstanceName(QString());
}

}  // namespace

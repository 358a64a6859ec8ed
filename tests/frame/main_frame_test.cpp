// The main frame's start-up, tick, device, power and suspend handling, with a
// fake clock, a recording poster and the simulated unit behind the USB port.
#include "app/main_frame.h"
#include "platform/posted_command.h"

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
#include "screen/karvo_view.h"
#include "sim/clock_waiter.h"
#include "sim/recording_poster.h"
#include "sim/sim_transfer.h"
#include "sim/sim_unit.h"
#include "sim/sim_usb_port.h"
#include "support/temp_dir.h"

namespace {

using SPost = CRecordingPoster::SPost;

// Records the control requests and blocks the unit receives.
class CRequestLog final : public ISimTransferObserver {
 public:
  // Only control transfers that succeeded are counted, in arrival order. Out transfers on code
  // 0x01 that carry data are kept whole, t.moved bytes each, so a test can find one block by its
  // size and content.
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

// Replaces the view's drawing hooks with an ordered log of the frame's calls. OnUnitGone still
// runs the base handling, so UnitInitialised turns false after it. holdLive is what HoldsLiveImage
// answers.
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
  // The observer is set before the frame exists, so every request from start-up on is logged. The
  // power files are written first, so the frame finds mains online at 80%, the baseline the power
  // test changes. Every message box is answered false and its text kept in messages.
  MainFrameTest() {
    port.SetObserver(&requestLog);
    WritePower("1", "80");
    CMainFrame::SPlatform platform;
    platform.port = &port;
    platform.clock = &clock;
    platform.poster = &poster;
    platform.waiter = &waiter;
    platform.powerSupplyRoot = power.Path().string();
    platform.message = [this](QWidget*, CMainFrame::EMessage, const QString& text) {
      messages.push_back(text.toStdString());
      return false;
    };
    frame = std::make_unique<CMainFrame>(nullptr, platform);
    view = new CProbeView(nullptr);
    frame->SetView(view);
  }
  // Destroying the frame here, in the body, runs its teardown while messages still exists. As
  // members, messages and delivered are declared after frame and would be destroyed before it.
  ~MainFrameTest() override { frame.reset(); }

  // Lays out one mains supply, AC, and one battery, BAT0, under the temporary folder. Each
  // ofstream truncates, so a call replaces the previous values.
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
  // Create must succeed before the start-up command is routed. A failing ASSERT ends only this
  // helper, not the calling test.
  void StartUp() {
    ASSERT_TRUE(frame->Create());
    ASSERT_TRUE(frame->RouteCommand(ID_APM_APP_STARTUP));
  }
  // Timer ticks of 16 ms; commands posted to the frame are handled after each, as the event loop would.
  void Tick(int count) {
    // The clock moves before OnTimer, so every tick, and every stamp taken in it, falls on a
    // multiple of 16 ms after the start.
    for (int i = 0; i < count; ++i) {
      clock.Advance(16);
      frame->OnTimer();
      DeliverFramePosts();
    }
  }
  // Posts to the view are only recorded. Those to the frame are routed in order, each once, since
  // delivered remembers how far earlier calls got. size() is read anew each turn, so a post made
  // while routing is delivered in the same call.
  void DeliverFramePosts() {
    while (delivered < poster.posts.size()) {
      const SPost post = poster.posts[delivered++];
      if (post.target == FrameTarget()) frame->RouteCommand(post.command);
    }
  }
  // At most 200 ticks, 3200 ms of fake time. The final state is returned for the caller to assert
  // on.
  bool TickUntilInitialised(int maxTicks = 200) {
    for (int i = 0; i < maxTicks && !view->UnitInitialised(); ++i) Tick(1);
    return view->UnitInitialised();
  }

  CTempDir power;
  // Declared in dependency order: the unit runs on the clock, the port on the unit, and the poster
  // and waiter on the clock, so each is built before what uses it.
  CFakeClock clock{50000};
  CSimUnit unit{clock};
  CSimUsbPort port{unit};
  CRequestLog requestLog;
  CRecordingPoster poster{clock};
  // Counts waits; the tests expect none.
  CClockWaiter waiter{clock};
  std::unique_ptr<CMainFrame> frame;
  CProbeView* view = nullptr;
  std::vector<std::string> messages;
  // How many recorded posts DeliverFramePosts has already gone through.
  std::size_t delivered = 0;
};

TEST_F(MainFrameTest, StartUpBindsArrangesStartsTheTickShowsAndOpensTheUnitInOrder) {
  StartUp();
  // Start-up binds the frame's parameter, measurement and capture units to the scheduler's three
  // slots and sends capture notices to the view.
  EXPECT_EQ(frame->Scheduler().Unit(CUsbPollingProc::kParameterSlot), &frame->ParameterUnit());
  EXPECT_EQ(frame->Scheduler().Unit(CUsbPollingProc::kMeasurementSlot), &frame->MeasurementUnit());
  EXPECT_EQ(frame->Scheduler().Unit(CUsbPollingProc::kCaptureSlot), &frame->CaptureUnit());
  EXPECT_EQ(frame->CaptureUnit().NotifyWindow(), ViewTarget());
  EXPECT_EQ(view->calls, std::vector<std::string>{"arrange"});
  EXPECT_TRUE(frame->TickRunning());
  EXPECT_TRUE(frame->CaptionHidden());
  EXPECT_TRUE(frame->isVisible());
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // The window fills the available area less 2 px on each side.
  EXPECT_EQ(frame->WindowRect(), area.adjusted(2, 2, -2, -2));
  EXPECT_TRUE(frame->DisplayLargeEnough());
  EXPECT_TRUE(messages.empty()) << "a 1920 x 1080 screen raises no display message";

  // The device update ran directly: the unit is open and initialising.
  EXPECT_TRUE(frame->Link().link.unitMatched);
  EXPECT_EQ(frame->Scheduler().Mode(), ELinkMode::UnitInit);
  ASSERT_FALSE(poster.posts.empty());
  // The only post start-up makes is the window-location command to the view, stamped with the
  // present time.
  EXPECT_EQ(poster.posts.back(), (SPost{ViewTarget(), ID_APM_INI_WNDLOC, clock.NowMs()}));
  EXPECT_EQ(poster.posts.size(), 1u) << "nothing else is posted by start-up";
}

TEST_F(MainFrameTest, WithoutAUnitStartUpCompletesInModeZero) {
  port.Unplug();
  StartUp();
  EXPECT_FALSE(frame->Link().link.unitMatched);
  // 100 ticks, 1600 ms: with no unit the scheduler stays Idle and no control request goes out, yet
  // the window-location command is still posted once.
  Tick(100);
  EXPECT_EQ(frame->Scheduler().Mode(), ELinkMode::Idle);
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
  // Whole periods in 60160 ms: 470 view refreshes and 940 UI events. The battery update comes
  // once, 60000 ms in, at exactly tick 3750.
  EXPECT_EQ(views.size(), 60160u / 128);
  EXPECT_EQ(events.size(), 60160u / 64);
  EXPECT_EQ(offsets(ID_APM_UPD_BATT_STATUS), std::vector<std::uint64_t>{60000});
}

TEST_F(MainFrameTest, OneSchedulerStepPerTickBringsTheUnitIntoService) {
  StartUp();
  ASSERT_TRUE(TickUntilInitialised());
  EXPECT_EQ(frame->Scheduler().Mode(), ELinkMode::Polling);
  EXPECT_EQ(poster.Count(FrameTarget(), ID_APM_FIN_INIT_UNIT), 1);
  // Initialisation A, B, C, E, F, then the frame's measurement parameters and the live image.
  const std::vector<std::uint8_t> firstRequests(requestLog.requests.begin(),
                                                requestLog.requests.begin() + 5);
  EXPECT_EQ(firstRequests, (std::vector<std::uint8_t>{0x12, 0x10, 0x1C, 0x88, 0x81}));
  // 0x82 carries the measurement parameters and is sent once. Then capture goes live, and the
  // view, after its arrange, refreshes status and then controls.
  EXPECT_EQ(requestLog.Count(0x82), 1);
  EXPECT_TRUE(frame->CaptureUnit().IsLive());
  EXPECT_EQ(view->calls, (std::vector<std::string>{"arrange", "status", "controls"}));
  EXPECT_EQ(waiter.calls, 0) << "nothing waits on the UI thread";
}

TEST_F(MainFrameTest, TheViewsMeasurementParametersAreSent) {
  view->MeasurementParams().msr = 0x0031;
  view->MeasurementParams().recordStep = 500;
  StartUp();
  ASSERT_TRUE(TickUntilInitialised());
  ASSERT_NE(unit.LastCommand(0x82), nullptr);
  const CSimCommand& sent = *unit.LastCommand(0x82);
  ASSERT_TRUE(sent.hasData);
  // msr 0x0031 lies big-endian in bytes 2 and 3, and recordStep 500 = 0x01F4 in bytes 8 and 9.
  EXPECT_EQ(std::vector<std::uint8_t>(sent.data.begin(), sent.data.begin() + 10),
            (std::vector<std::uint8_t>{0, 0, 0x00, 0x31, 0, 0, 0, 0, 0x01, 0xF4}));
}

TEST_F(MainFrameTest, AViewHoldingTheLiveImageKeepsItStopped) {
  // With the view holding the live image, initialisation ends with live capture stopped.
  view->holdLive = true;
  StartUp();
  ASSERT_TRUE(TickUntilInitialised());
  EXPECT_FALSE(frame->CaptureUnit().IsLive());
}

// The end of initialisation never blocks the UI thread: without Polling mode
// the ticks check again, and 500 ms after the command the view is refreshed anyway.
TEST_F(MainFrameTest, EndOfInitialisationWithoutPollingModeIsCompletedByALaterTickAfter500Ms) {
  port.Unplug();
  StartUp();
  const std::uint64_t start = clock.NowMs();
  // With no unit the scheduler never reaches Polling mode, so the command only marks
  // initialisation pending.
  frame->RouteCommand(ID_APM_FIN_INIT_UNIT);
  EXPECT_EQ(clock.NowMs(), start) << "the handler returned at once";
  EXPECT_EQ(waiter.calls, 0);
  EXPECT_TRUE(frame->UnitInitialisationPending());
  EXPECT_FALSE(view->UnitInitialised());
  // Each of the 31 ticks before 496 ms must leave the view uninitialised. The 32nd, at 512 ms, is
  // the first at or past 500 ms and refreshes the view.
  while (clock.NowMs() - start < 496) {
    Tick(1);
    ASSERT_FALSE(view->UnitInitialised()) << clock.NowMs() - start;
  }
  Tick(1);  // 512 ms
  EXPECT_FALSE(view->UnitInitialised()) << "refreshed, but no unit to mark as initialised";
  EXPECT_FALSE(frame->UnitInitialisationPending());
  EXPECT_EQ(view->calls, (std::vector<std::string>{"arrange", "status", "controls"}));
  // Nothing reached a unit and nothing waited: the deadline is checked tick by tick.
  EXPECT_EQ(requestLog.requests.size(), 0u);
  EXPECT_EQ(waiter.calls, 0);
}

// The notice is posted inside the step that enters Polling mode; the unit can go before it is handled.
TEST_F(MainFrameTest, AnUnplugBetweenTheInitialisedNoticeAndItsHandlingLeavesTheViewWithoutAUnit) {
  StartUp();
  for (int i = 0; i < 200 && poster.Count(FrameTarget(), ID_APM_FIN_INIT_UNIT) == 0; ++i) {
    clock.Advance(16);
    frame->OnTimer();  // the commands wait in the queue
  }
  ASSERT_EQ(poster.Count(FrameTarget(), ID_APM_FIN_INIT_UNIT), 1);
  port.Unplug();
  // The removal is seen while the notice still waits in the queue.
  frame->OnDeviceEvent(false);
  DeliverFramePosts();  // the notice first, then the update the removal asked for
  Tick(40);             // past the notice's 500 ms
  EXPECT_FALSE(view->UnitInitialised());
  EXPECT_EQ(frame->Scheduler().Mode(), ELinkMode::Idle);
  EXPECT_FALSE(frame->CaptureUnit().IsLive());

  // Back again: its own notice takes it into service.
  port.Plug();
  frame->OnDeviceEvent(true);
  DeliverFramePosts();
  ASSERT_TRUE(TickUntilInitialised());
  EXPECT_EQ(frame->Scheduler().Mode(), ELinkMode::Polling);
}

TEST_F(MainFrameTest, EndOfInitialisationIsCompletedByTheTickThatReachesPollingMode) {
  StartUp();
  // Early, while the unit still initialises (its identity answered, the last steps to come).
  for (int i = 0; i < 100 && !frame->Link().link.unitReady; ++i) {
    clock.Advance(16);
    frame->OnTimer();
  }
  ASSERT_TRUE(frame->Link().link.unitReady);
  ASSERT_EQ(frame->Scheduler().Mode(), ELinkMode::UnitInit);
  // The notice comes early and leaves the view uninitialised until the scheduler reaches Polling
  // mode.
  frame->RouteCommand(ID_APM_FIN_INIT_UNIT);
  EXPECT_FALSE(view->UnitInitialised());
  // The clock bound ends the loop if Polling mode never comes.
  while (frame->Scheduler().Mode() != ELinkMode::Polling && clock.NowMs() < 60000) {
    clock.Advance(16);
    frame->OnTimer();
  }
  ASSERT_EQ(frame->Scheduler().Mode(), ELinkMode::Polling);
  EXPECT_TRUE(view->UnitInitialised()) << "taken into service in the same tick";
  EXPECT_TRUE(frame->CaptureUnit().IsLive());
  EXPECT_EQ(waiter.calls, 0);
}

TEST_F(MainFrameTest, RemovalRunsDeviceLossTellsTheViewAndAsksForAnUpdate) {
  StartUp();
  ASSERT_TRUE(TickUntilInitialised());
  port.Unplug();
  // The removal acts at once, with no tick: the link forgets the unit, the view hears "gone", and
  // one device update is posted to the frame.
  frame->OnDeviceEvent(false);
  EXPECT_FALSE(frame->Link().link.unitReady);
  EXPECT_FALSE(frame->Link().link.unitMatched);
  EXPECT_EQ(view->calls.back(), "gone");
  EXPECT_EQ(poster.Count(FrameTarget(), ID_APM_UPD_USBDEVICE), 1);
  DeliverFramePosts();
  // Once the update is routed, one tick leaves the scheduler Idle.
  Tick(1);
  EXPECT_EQ(frame->Scheduler().Mode(), ELinkMode::Idle);

  // Plugged in again: arrival asks for the update, which starts initialisation afresh.
  port.Plug();
  // Arrival posts a second update. Routing it enters UnitInit with no tick, and the second
  // initialisation ends in a second notice.
  frame->OnDeviceEvent(true);
  EXPECT_EQ(poster.Count(FrameTarget(), ID_APM_UPD_USBDEVICE), 2);
  DeliverFramePosts();
  EXPECT_EQ(frame->Scheduler().Mode(), ELinkMode::UnitInit);
  ASSERT_TRUE(TickUntilInitialised());
  EXPECT_EQ(poster.Count(FrameTarget(), ID_APM_FIN_INIT_UNIT), 2);
}

TEST_F(MainFrameTest, AUnitLostWhileDrivingGetsTheWinchStopFirstWhenItIsBack) {
  struct SCase {
    const char* name;
    bool driving;
  };
  // Both cases share one fixture. After the first the unit is back in service, so the second
  // neither creates the frame again nor re-runs start-up.
  for (const SCase& c : {SCase{"driving", true}, SCase{"at rest", false}}) {
    SCOPED_TRACE(c.name);
    if (!view->UnitInitialised()) {
      StartUp();
      ASSERT_TRUE(TickUntilInitialised());
    }
    if (c.driving) {
      SMotionCommand lower;
      lower.subCommand = SMotionCommand::kRunWinch;
      lower.direction = SMotionCommand::kDirLower;
      lower.speed = 550;
      ASSERT_TRUE(frame->ParameterUnit().SendMotionCommand(lower));
    }
    Tick(5);  // status records show the winch as it is
    ASSERT_EQ(unit.MotorDriven(), c.driving);
    port.Unplug();
    frame->OnDeviceEvent(false);
    DeliverFramePosts();
    Tick(3);
    EXPECT_EQ(unit.MotorDriven(), c.driving) << "nothing reaches an unplugged unit";

    port.Plug();
    frame->OnDeviceEvent(true);
    // The log is cleared after the arrival but before its update is routed, so it holds only what
    // the new initialisation sends.
    requestLog.requests.clear();
    requestLog.blocks.clear();
    DeliverFramePosts();
    ASSERT_TRUE(TickUntilInitialised());
    EXPECT_FALSE(unit.MotorDriven());
    const auto first89 = std::find(requestLog.requests.begin(), requestLog.requests.end(), 0x89);
    const auto first82 = std::find(requestLog.requests.begin(), requestLog.requests.end(), 0x82);
    if (c.driving) {
      ASSERT_NE(first89, requestLog.requests.end());
      EXPECT_LT(first89, first82) << "the stop before anything else of the service start";
      const CSimCommand& sent = *unit.LastCommand(0x89);
      // In 0x89's data, byte 3 is the sub-command and byte 11 the direction.
      EXPECT_EQ(sent.data[3], SMotionCommand::kRunWinch);
      EXPECT_EQ(sent.data[11], SMotionCommand::kDirStop);
    } else {
      EXPECT_EQ(first89, requestLog.requests.end()) << "no stop for a winch at rest";
    }
  }
}

// The unit in service answers: an arrival is another device of its kind or news repeated.
TEST_F(MainFrameTest, AnArrivalDuringARunLeavesTheUnitInServiceUntouched) {
  StartUp();
  ASSERT_TRUE(TickUntilInitialised());
  // Live capture is stopped first. RequestMode returns 1 here, and the scheduler runs in Run with
  // the winch lowering at 550.
  frame->CaptureUnit().StopLiveCapture();
  ASSERT_EQ(frame->Scheduler().RequestMode(ELinkMode::Run), 1);
  SMotionCommand lower;
  lower.subCommand = SMotionCommand::kRunWinch;
  lower.direction = SMotionCommand::kDirLower;
  lower.speed = 550;
  ASSERT_TRUE(frame->ParameterUnit().SendMotionCommand(lower));
  Tick(10);
  ASSERT_TRUE(unit.MotorDriven());
  requestLog.requests.clear();
  // The update count before the arrival, to show the arrival adds none.
  const int updates = poster.Count(FrameTarget(), ID_APM_UPD_USBDEVICE);

  frame->OnDeviceEvent(true);
  DeliverFramePosts();
  Tick(10);
  EXPECT_EQ(frame->Scheduler().Mode(), ELinkMode::Run);
  EXPECT_EQ(poster.Count(FrameTarget(), ID_APM_UPD_USBDEVICE), updates) << "no device update";
  EXPECT_EQ(requestLog.Count(0x12), 0) << "no new initialisation";
  EXPECT_GT(requestLog.Count(0x1A), 0) << "the run's status reads go on";
  EXPECT_TRUE(view->UnitInitialised());
  EXPECT_TRUE(frame->Link().link.unitReady);
  // The run still commands the winch.
  SMotionCommand stop = lower;
  stop.direction = SMotionCommand::kDirStop;
  stop.speed = 0;
  ASSERT_TRUE(frame->ParameterUnit().SendMotionCommand(stop));
  Tick(2);
  EXPECT_FALSE(unit.MotorDriven());
}

// Open but no longer answering: it left without a removal seen, and the arrival is its return.
TEST_F(MainFrameTest, AnArrivalWhileTheOpenUnitIsSilentEndsItsServiceAndOpensItAgain) {
  StartUp();
  ASSERT_TRUE(TickUntilInitialised());
  // The frozen heartbeat makes the link stale. It is thawed before the arrival, so the unit can
  // answer the new initialisation.
  unit.Faults().frozenHeartbeat = true;
  Tick(70);  // more than 1000 ms without a new heartbeat
  ASSERT_TRUE(frame->Link().link.linkStale);
  unit.Faults().frozenHeartbeat = false;
  requestLog.requests.clear();
  // The arrival acts at once: the view hears "gone" and is no longer initialised before any post
  // is delivered.
  frame->OnDeviceEvent(true);
  EXPECT_EQ(view->calls.back(), "gone");
  EXPECT_FALSE(view->UnitInitialised());
  DeliverFramePosts();
  ASSERT_TRUE(TickUntilInitialised());
  EXPECT_EQ(requestLog.Count(0x12), 1) << "initialised again";
}

TEST_F(MainFrameTest, ASuspendStopThatDidNotArriveIsTheFirstCommandOnceTheUnitIsBackInPollingMode) {
  StartUp();
  ASSERT_TRUE(TickUntilInitialised());
  SMotionCommand lower;
  lower.subCommand = SMotionCommand::kRunWinch;
  lower.direction = SMotionCommand::kDirLower;
  lower.speed = 550;
  ASSERT_TRUE(frame->ParameterUnit().SendMotionCommand(lower));
  Tick(5);
  ASSERT_TRUE(unit.MotorDriven());
  // Every 0x89 is refused its acknowledgement, so the suspend's stop does not take and the winch
  // keeps running.
  unit.Faults().refuseAckRequest = 0x89;
  unit.Faults().refuseAck.Always();
  frame->OnSuspend();
  ASSERT_TRUE(unit.MotorDriven()) << "the unit did not take the stop";
  EXPECT_EQ(view->calls.back(), "gone");

  // Asleep, then awake with the unit answering again.
  clock.Advance(60000);
  // The refusal ends and the logs are emptied before the resume, so they hold only the new service
  // start.
  unit.Faults().refuseAck.Clear();
  requestLog.requests.clear();
  requestLog.blocks.clear();
  frame->OnResume();
  DeliverFramePosts();
  ASSERT_TRUE(TickUntilInitialised());
  EXPECT_FALSE(unit.MotorDriven());
  // The initialisation (link check, identity, prepare, measurement reset, depth), then the stop.
  ASSERT_GE(requestLog.requests.size(), 6u);
  EXPECT_EQ(std::vector<std::uint8_t>(requestLog.requests.begin(), requestLog.requests.begin() + 6),
            (std::vector<std::uint8_t>{0x12, 0x10, 0x1C, 0x88, 0x81, 0x89}));
  // The stop block is found by its 16-byte size and byte 3. It carries the same bytes as the
  // suspend stop in the next test.
  const auto stop = std::find_if(requestLog.blocks.begin(), requestLog.blocks.end(),
                                 [](const std::vector<std::uint8_t>& b) { return b.size() == 16 && b[3] == 5; });
  ASSERT_NE(stop, requestLog.blocks.end());
  EXPECT_EQ(*stop, (std::vector<std::uint8_t>{0, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(requestLog.Count(0x89), 1) << "delivered once";
}

TEST_F(MainFrameTest, SuspendStopsTheMotorOfAnInitialisedUnit) {
  StartUp();
  port.SetObserver(&requestLog);
  // Before the unit is initialised, the suspend sends no 0x89.
  frame->OnSuspend();
  EXPECT_EQ(requestLog.Count(0x89), 0) << "nothing to stop before initialisation";

  ASSERT_TRUE(TickUntilInitialised());
  // Once initialised, the suspend sends one 0x89 whose first 16 bytes are this block, and the view
  // hears "gone".
  frame->OnSuspend();
  ASSERT_EQ(requestLog.Count(0x89), 1);
  const CSimCommand& sent = *unit.LastCommand(0x89);
  const std::vector<std::uint8_t> expected = {0, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(sent.data.begin(), sent.data.begin() + 16), expected);
  EXPECT_EQ(view->calls.back(), "gone");
}

TEST_F(MainFrameTest, APowerChangePostsABatteryUpdate) {
  StartUp();
  // The first check finds mains online at 80%, as the fixture wrote, and posts nothing. 80 to 79
  // posts one update, mains going offline another, and an unchanged repeat none: two in all.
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
  // A spontaneous close, as from the window system, is refused while the caption is hidden, and
  // the tick goes on.
  QSpontaneKeyEvent::setSpontaneous(&fromWindowSystem);
  qApp->notify(frame.get(), &fromWindowSystem);  // keeps the event spontaneous
  EXPECT_FALSE(fromWindowSystem.isAccepted());
  EXPECT_TRUE(frame->TickRunning());

  // With the caption shown the same close is accepted; the tick stops and the frame holds no
  // device.
  frame->RouteCommand(ID_APM_TOGGLE_CAPTION);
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
  ASSERT_TRUE(TickUntilInitialised());
  ASSERT_TRUE(frame->CaptionHidden());
  ASSERT_TRUE(port.IsOpen());
  // The frame's own close() is not spontaneous and goes through even with the caption hidden,
  // closing the port too.
  EXPECT_TRUE(frame->close());
  EXPECT_FALSE(frame->isVisible());
  EXPECT_FALSE(frame->TickRunning());
  EXPECT_EQ(frame->DeviceHolder(), nullptr);
  EXPECT_FALSE(port.IsOpen()) << "the unit is closed with the window";
}

TEST_F(MainFrameTest, TheViewAsksForTheCaptionToggleByPostingIt) {
  StartUp();
  ASSERT_TRUE(frame->CaptionHidden());
  PostCommand(frame.get(), ID_APM_TOGGLE_CAPTION);  // what the view's request does
  // Posted commands wait in Qt's queue until delivered here.
  QCoreApplication::sendPostedEvents(frame.get());
  EXPECT_FALSE(frame->CaptionHidden());
}

TEST_F(MainFrameTest, CaptionToggleGoesBothWays) {
  StartUp();
  // Each toggle flips CaptionHidden and the frameless flag together.
  frame->ToggleCaption();
  EXPECT_FALSE(frame->CaptionHidden());
  EXPECT_FALSE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
  frame->ToggleCaption();
  EXPECT_TRUE(frame->CaptionHidden());
  EXPECT_TRUE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
}

// The recommendation names what the display offers, not only the mode in use (a virtual
// screen offers only its own size, so the display is given here).
TEST(MainFrameDisplay, TheRecommendationNamesAModeTheDisplayOffers) {
  struct SCase {
    const char* name;
    DisplayMetrics metrics;
    std::vector<DisplayMode> offered;
    CMainFrame::EMessage kind;
    const char* recommendation;
  };
  // Traced: 1280 x 1024 and 1440 x 900 are under 1600 wide, so an Ok box. Of 1680 x 1050 and 2560
  // x 1440, 1680 x 1050 is nearer 1920 x 1080. 3840 x 2160 at 96 dpi draws the YesNo
  // recommendation. With no list, the mode in use is named at 100%.
  const SCase cases[] = {
      {"too small, 1080p offered", {1280, 1024, 96}, {{1280, 1024}, {1680, 1050}, {1920, 1080}},
       CMainFrame::EMessage::Ok, "推奨設定：解像度 1920 x 1080 (拡大/縮小 100%)"},
      {"too small, the closest offered", {1440, 900, 96}, {{1440, 900}, {1680, 1050}, {2560, 1440}},
       CMainFrame::EMessage::Ok, "推奨設定：解像度 1680 x 1050 (拡大/縮小 100%)"},
      {"wide, 1080p offered", {3840, 2160, 96}, {{3840, 2160}, {2560, 1440}, {1920, 1080}},
       CMainFrame::EMessage::YesNo, "推奨設定：解像度 1920 x 1080 (拡大/縮小 100%)"},
      {"no list: the mode in use", {1920, 1080, 120}, {}, CMainFrame::EMessage::Ok,
       "推奨設定：解像度 1920 x 1080 (拡大/縮小 100%)"},
  };
  // Each case builds its own clock, unit, port and frame, and Create must show exactly one box.
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFakeClock clock;
    CSimUnit unit(clock);
    CSimUsbPort port(unit);
    CMainFrame::SPlatform platform;
    platform.port = &port;
    platform.clock = &clock;
    platform.display = [&c] { return CMainFrame::SDisplay{c.metrics, c.offered}; };
    std::vector<std::pair<CMainFrame::EMessage, std::string>> boxes;
    platform.message = [&boxes](QWidget*, CMainFrame::EMessage kind, const QString& text) {
      boxes.emplace_back(kind, text.toStdString());
      return false;
    };
    CMainFrame frame(nullptr, platform);
    ASSERT_TRUE(frame.Create());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, c.kind);
    EXPECT_NE(boxes[0].second.find(c.recommendation), std::string::npos) << boxes[0].second;
  }
}

TEST(MainFrameInstance, ASecondFrameOfTheSameUserIsRefusedAndWakesTheFirst) {
  CFakeClock clock;
  CSimUnit unit(clock);
  CSimUsbPort port(unit);
  CMainFrame::SPlatform platform;
  platform.port = &port;
  platform.clock = &clock;
  // A fresh name for each run, so no frame from elsewhere holds the same instance.
  platform.instanceName = "karvo-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
  CTempDir folder;
  platform.instanceFolder = QString::fromStdString(folder.Folder());
  int boxes = 0;
  platform.message = [&boxes](QWidget*, CMainFrame::EMessage, const QString&) { return ++boxes, false; };
  CMainFrame first(nullptr, platform);
  ASSERT_TRUE(first.Create());
  QSignalSpy woken(&first, &CMainFrame::Woken);
  CMainFrame second(nullptr, platform);
  // The second Create fails and wakes the first. If Woken was not emitted at once, the spy runs
  // the event loop for up to 5000 ms waiting for it.
  EXPECT_FALSE(second.Create());
  EXPECT_TRUE(woken.count() > 0 || woken.wait(5000));
  EXPECT_TRUE(second.GaveWayToRunningInstance());
  EXPECT_EQ(boxes, 0) << "the normal second start ends without a box";
}

TEST(MainFrameInstance, AStartThatCannotRunSaysWhyInABoxAndOnStderr) {
  CFakeClock clock;
  CSimUnit unit(clock);
  CSimUsbPort port(unit);
  CMainFrame::SPlatform platform;
  platform.port = &port;
  platform.clock = &clock;
  platform.instanceName = QStringLiteral("K");
  CTempDir folder;
  // A folder others may write to makes Create fail. The box names the folder, and the same text
  // goes to stderr.
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);  // others may write here
  platform.instanceFolder = QString::fromStdString(folder.Folder());
  QStringList boxes;
  platform.message = [&boxes](QWidget*, CMainFrame::EMessage, const QString& text) { return boxes << text, false; };
  CMainFrame frame(nullptr, platform);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(frame.Create());
  const std::string stderrText = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(frame.GaveWayToRunningInstance());
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains(platform.instanceFolder)) << boxes[0].toStdString();
  EXPECT_NE(stderrText.find(boxes[0].toStdString()), std::string::npos) << stderrText;
}

}  // namespace

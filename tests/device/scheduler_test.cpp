// The polling scheduler with spy units: modes, rotation, notifications,
// budget, the busy rule and the two run-now entry points.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/link_context.h"
#include "device/unit_usb_ctl.h"
#include "device/usb_polling_proc.h"
#include "device/sys_usb.h"
#include "link_fixture.h"

namespace {

// Logs each call into a journal shared by all spies, so one string shows the order across units: N
// plus name plus old and new mode numbers for a notification, P plus name for a poll, R plus name
// for a run step.
class CSpyUnit final : public CUnitUsbCtl {
 public:
  CSpyUnit(CLinkContext& ctx, IUnitTransfers& transfers, char name, std::string& journal)
      : CUnitUsbCtl(ctx, transfers), m_name(name), m_journal(journal) {}
  void Notify(std::uint64_t now, std::uint32_t parameter, ELinkMode oldMode, ELinkMode newMode) override {
    m_journal += std::string("N") + m_name + std::to_string(static_cast<int>(oldMode)) +
                 std::to_string(static_cast<int>(newMode));
    // Starts at 99 so a test can tell that 0 was really passed.
    lastParameter = parameter;
  }
  void ResetLink() override { ++linkResets; }
  int Poll(std::uint64_t now, ELinkMode mode) override {
    m_journal += std::string("P") + m_name;
    lastPollTime = now;
    if (onPoll) onPoll();
    // Handed back to the scheduler; in UnitInit mode, a 1 from the parameter unit moves the link
    // on to Polling mode.
    return pollResult;
  }
  void RunStep(std::uint64_t now, std::uint32_t budgetMs) override {
    m_journal += std::string("R") + m_name;
    budgets.push_back(budgetMs);
    if (onRunStep) onRunStep();
  }
  int pollResult = 0;
  int linkResets = 0;
  std::uint32_t lastParameter = 99;
  std::uint64_t lastPollTime = 0;
  std::vector<std::uint32_t> budgets;
  std::function<void()> onPoll;
  std::function<void()> onRunStep;

 private:
  char m_name;
  std::string& m_journal;
};

class SchedulerTest : public ::testing::Test {
 protected:
  // Notification order and rotation in the tests below follow these three slots.
  SchedulerTest() {
    scheduler.BindUnit(CUsbPollingProc::kParameterSlot, p);
    scheduler.BindUnit(CUsbPollingProc::kMeasurementSlot, m);
    scheduler.BindUnit(CUsbPollingProc::kCaptureSlot, c);
  }
  void Tick() {
    // Each tick moves the fake clock 16 ms, then runs one step.
    clock.Advance(16);
    scheduler.Step();
  }
  // Goes to Polling mode through UnitInit mode.
  void ToMode2() {
    // With p answering 1, the step run inside RequestMode goes straight on to Polling mode. The
    // journal is then cleared so tests see only their own steps.
    p.pollResult = 1;
    scheduler.RequestMode(ELinkMode::UnitInit);
    p.pollResult = 0;
    journal.clear();
  }

  CFakeClock clock{5000};
  CSimUnit unit{clock};
  CSimUsbPort port{unit};
  CRecordingPoster poster{clock};
  CClockWaiter waiter{clock};
  CLinkContext ctx{port, clock, poster, waiter};
  CUsbPollingProc scheduler{ctx};
  CSysUSB holder{ctx, scheduler};
  std::string journal;
  CSpyUnit p{ctx, holder, 'p', journal};
  CSpyUnit m{ctx, holder, 'm', journal};
  CSpyUnit c{ctx, holder, 'c', journal};
};

TEST_F(SchedulerTest, BindingPutsUnitsInTheirSlotsAndResetsTheLinkFlags) {
  // A separate context with known flag values, so the reset done by BindUnit can be seen.
  CLinkContext fresh{port, clock, poster, waiter};
  fresh.link.unitReady = true;
  fresh.link.unitMatched = true;
  fresh.link.linkStale = false;
  fresh.link.viewFlags = 0;
  CUsbPollingProc other{fresh};
  other.BindUnit(CUsbPollingProc::kCaptureSlot, p);
  EXPECT_EQ(other.Unit(CUsbPollingProc::kCaptureSlot), &p);
  EXPECT_EQ(other.Unit(CUsbPollingProc::kParameterSlot), nullptr);
  EXPECT_FALSE(fresh.link.unitReady);
  EXPECT_FALSE(fresh.link.unitMatched);
  EXPECT_TRUE(fresh.link.linkStale);
  // Binding one unit clears unitReady and unitMatched, sets linkStale and viewFlags 3, and leaves
  // the other slots empty.
  EXPECT_EQ(fresh.link.viewFlags, 3);
}

TEST_F(SchedulerTest, ModeZeroDoesNothing) {
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(journal, "");
  EXPECT_EQ(scheduler.Mode(), ELinkMode::Idle);
}

TEST_F(SchedulerTest, ModeChangeNotifiesAllUnitsInTableOrderWithParameterZero) {
  // RequestMode returns 1 because its step ran; "Np01" means p was told of the change from mode 0
  // to mode 1.
  EXPECT_EQ(scheduler.RequestMode(ELinkMode::UnitInit), 1);
  EXPECT_EQ(journal, "Np01Nm01Nc01Pp");  // the step applies the change, then polls in UnitInit mode
  EXPECT_EQ(p.lastParameter, 0u);
  EXPECT_EQ(scheduler.Mode(), ELinkMode::UnitInit);
  EXPECT_FALSE(scheduler.IsChangePending());
}

TEST_F(SchedulerTest, ModeOneStaysWhileTheParameterUnitReturnsZero) {
  scheduler.RequestMode(ELinkMode::UnitInit);
  for (int i = 0; i < 20; ++i) Tick();
  EXPECT_EQ(scheduler.Mode(), ELinkMode::UnitInit);
  journal.clear();
  p.pollResult = 1;
  Tick();
  // The change to Polling mode is applied in the same step.
  EXPECT_EQ(journal, "PpNp12Nm12Nc12");
  EXPECT_EQ(scheduler.Mode(), ELinkMode::Polling);
}

TEST_F(SchedulerTest, ModeTwoRotationStartsAtTheParameterUnit) {
  ToMode2();
  for (int i = 0; i < 4; ++i) Tick();
  // A step starting at p is expected to poll p and m and the next one c, so four ticks give two
  // full rounds.
  EXPECT_EQ(journal, "PpPmPcPpPmPc");
  Tick();  // index now at the capture unit
  journal.clear();
  scheduler.RequestMode(ELinkMode::Polling);  // a change back to Polling mode restarts the rotation
  // Requesting the current mode still notifies every unit with 2 to 2 and restarts the rotation at
  // p.
  EXPECT_EQ(journal, "Np22Nm22Nc22PpPm");
}

TEST_F(SchedulerTest, ModeThreeRunsEveryUnitWithTheCaptureBudgetMeasuredBeforeItsCall) {
  ToMode2();
  scheduler.RequestMode(ELinkMode::Run);
  m.onRunStep = [&] { clock.Advance(7); };  // the other units used 7 ms
  journal.clear();
  p.budgets.clear();
  c.budgets.clear();
  Tick();
  EXPECT_EQ(journal, "RpRmRc");
  // With m using 7 ms of the step, p is handed 0 and c 8 ms.
  EXPECT_EQ(p.budgets, std::vector<std::uint32_t>{0});
  EXPECT_EQ(c.budgets, std::vector<std::uint32_t>{8});
}

TEST_F(SchedulerTest, ARequestWhilePendingIsIgnored) {
  ToMode2();
  p.onPoll = [&] {
    // Inside a step: the step that would apply it cannot run, so it stays pending.
    EXPECT_EQ(scheduler.RequestMode(ELinkMode::Run), 0);
    EXPECT_TRUE(scheduler.IsChangePending());
    // This second request also returns 0 and is dropped: the next tick applies Run, not Idle.
    EXPECT_EQ(scheduler.RequestMode(ELinkMode::Idle), 0);
  };
  Tick();
  p.onPoll = nullptr;
  Tick();
  EXPECT_EQ(scheduler.Mode(), ELinkMode::Run);
}

TEST_F(SchedulerTest, LeavingIdleResetsTheStatusReadTimer) {
  ctx.link.lastStatusReadTime = 0;
  clock.Set(77777);
  scheduler.RequestMode(ELinkMode::UnitInit);
  // Leaving Idle stamps the status read time with the clock's current value.
  EXPECT_EQ(ctx.link.lastStatusReadTime, 77777u);
}

TEST_F(SchedulerTest, ResettingTheUnitLinksReachesEveryBoundUnit) {
  scheduler.ResetUnitLinks();
  EXPECT_EQ(p.linkResets, 1);
  EXPECT_EQ(m.linkResets, 1);
  EXPECT_EQ(c.linkResets, 1);
}

// Nothing can clear the busy flag while the UI thread waits for it, so a
// re-entrant call is refused at once: no time passes, no wait is asked for.
TEST_F(SchedulerTest, EveryEntryPointRefusesAtOnceWhileAUnitOperationRuns) {
  ToMode2();
  int stepResult = -1, captureResult = -1, parameterResult = -1;
  std::uint64_t waitedMs = 0;
  p.onPoll = [&] {
    // Called from inside p's poll, while a unit operation is still running.
    stepResult = scheduler.Step();
    captureResult = scheduler.RunCapturePollNow();
    const std::uint64_t before = clock.NowMs();
    parameterResult = scheduler.RunParameterPollNow();
    waitedMs = clock.NowMs() - before;
  };
  Tick();
  EXPECT_EQ(stepResult, 0);
  EXPECT_EQ(captureResult, 0);
  EXPECT_EQ(parameterResult, 0);
  // All three calls return 0 with no clock movement and no waiter call, and the outer step still
  // ends with only p and m polled.
  EXPECT_EQ(waitedMs, 0u);
  EXPECT_EQ(waiter.calls, 0);
  EXPECT_EQ(journal, "PpPm");  // nothing else ran
  EXPECT_FALSE(scheduler.IsBusy());
}

TEST_F(SchedulerTest, RunNowEntryPointsWorkOnlyInModeTwo) {
  struct Case {
    int mode;
    int capture;
    int parameter;
  };
  // Only Polling mode (2) accepts the run-now calls. Each returns 1 and polls just its own unit,
  // so capture then parameter gives "PcPp".
  for (const Case& k : {Case{0, 0, 0}, Case{1, 0, 0}, Case{2, 1, 1}, Case{3, 0, 0}}) {
    SCOPED_TRACE(k.mode);
    // A fresh clock, context, scheduler and spies per case keep each mode's set-up apart; only p
    // and c are bound.
    CFakeClock localClock{1000};
    CClockWaiter localWaiter{localClock};
    CLinkContext local{port, localClock, poster, localWaiter};
    CUsbPollingProc s{local};
    CSysUSB localHolder{local, s};
    std::string j;
    CSpyUnit lp{local, localHolder, 'p', j};
    CSpyUnit lc{local, localHolder, 'c', j};
    s.BindUnit(CUsbPollingProc::kParameterSlot, lp);
    s.BindUnit(CUsbPollingProc::kCaptureSlot, lc);
    if (k.mode >= 1) s.RequestMode(ELinkMode::UnitInit);
    if (k.mode >= 2) {
      lp.pollResult = 1;
      // One step with lp answering 1 moves the scheduler from UnitInit to Polling mode.
      s.Step();
      lp.pollResult = 0;
    }
    if (k.mode == 3) s.RequestMode(ELinkMode::Run);
    ASSERT_EQ(static_cast<int>(s.Mode()), k.mode);
    j.clear();
    const std::uint64_t before = localClock.NowMs();
    EXPECT_EQ(s.RunCapturePollNow(), k.capture);
    EXPECT_EQ(s.RunParameterPollNow(), k.parameter);
    EXPECT_EQ(localClock.NowMs(), before);  // refused at once, no waiting
    EXPECT_EQ(j, k.capture ? "PcPp" : "");
  }
}

TEST_F(SchedulerTest, RunNowPassesTheLastStepTime) {
  ToMode2();
  Tick();
  const std::uint64_t stepTime = scheduler.StepTime();
  clock.Advance(9);
  scheduler.RunParameterPollNow();
  // The poll receives StepTime from the last step, not the clock value 9 ms later.
  EXPECT_EQ(p.lastPollTime, stepTime);
}

}  // namespace

// The polling scheduler with spy units: modes, rotation, notifications,
// budget, the busy rule and the two run-now entry points.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/link_context.h"
#include "device/unit_usb_ctl.h"
#include "device/usb_polling_proc.h"
#include "link_fixture.h"

namespace {

class CSpyUnit final : public CUnitUsbCtl {
 public:
  CSpyUnit(CLinkContext& ctx, CUsbPollingProc::Slot slot, char name, std::string& journal)
      : CUnitUsbCtl(ctx), m_slot(slot), m_name(name), m_journal(journal) {}
  void Attach(CUsbPollingProc& scheduler) override { scheduler.SetUnit(m_slot, this); }
  void Notify(std::uint64_t now, std::uint32_t parameter, int oldMode, int newMode) override {
    m_journal += std::string("N") + m_name + std::to_string(oldMode) + std::to_string(newMode);
    lastParameter = parameter;
  }
  int Poll(std::uint64_t now, int mode) override {
    m_journal += std::string("P") + m_name;
    lastPollTime = now;
    if (onPoll) onPoll();
    return pollResult;
  }
  void RunStep(std::uint64_t now, std::uint32_t budgetMs) override {
    m_journal += std::string("R") + m_name;
    budgets.push_back(budgetMs);
    if (onRunStep) onRunStep();
  }
  int pollResult = 0;
  std::uint32_t lastParameter = 99;
  std::uint64_t lastPollTime = 0;
  std::vector<std::uint32_t> budgets;
  std::function<void()> onPoll;
  std::function<void()> onRunStep;

 private:
  CUsbPollingProc::Slot m_slot;
  char m_name;
  std::string& m_journal;
};

class SchedulerTest : public ::testing::Test {
 protected:
  SchedulerTest() {
    scheduler.BindUnit(p);
    scheduler.BindUnit(m);
    scheduler.BindUnit(c);
  }
  void Tick() {
    clock.Advance(16);
    scheduler.Step();
  }
  // Goes to mode 2 through mode 1.
  void ToMode2() {
    p.pollResult = 1;
    scheduler.RequestMode(1);
    p.pollResult = 0;
    journal.clear();
  }

  CFakeClock clock{5000};
  CSimUnit unit{clock};
  CSimUsbPort port{unit};
  CRecordingPoster poster;
  CClockWaiter waiter{clock};
  CLinkContext ctx{port, clock, poster, waiter};
  CUsbPollingProc scheduler{ctx};
  std::string journal;
  CSpyUnit p{ctx, CUsbPollingProc::kParameterSlot, 'p', journal};
  CSpyUnit m{ctx, CUsbPollingProc::kMeasurementSlot, 'm', journal};
  CSpyUnit c{ctx, CUsbPollingProc::kCaptureSlot, 'c', journal};
};

TEST_F(SchedulerTest, BindingRegistersTheSchedulerAndResetsTheLinkFlags) {
  CLinkContext fresh{port, clock, poster, waiter};
  fresh.link.unitReady = true;
  fresh.link.unitMatched = true;
  fresh.link.linkStale = false;
  fresh.link.viewFlags = 0;
  CUsbPollingProc other{fresh};
  other.BindUnit(p);
  EXPECT_EQ(fresh.scheduler, &other);
  EXPECT_FALSE(fresh.link.unitReady);
  EXPECT_FALSE(fresh.link.unitMatched);
  EXPECT_TRUE(fresh.link.linkStale);
  EXPECT_EQ(fresh.link.viewFlags, 3);
}

TEST_F(SchedulerTest, ModeZeroDoesNothing) {
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(journal, "");
  EXPECT_EQ(scheduler.Mode(), 0);
}

TEST_F(SchedulerTest, ModeChangeNotifiesAllUnitsInTableOrderWithParameterZero) {
  EXPECT_EQ(scheduler.RequestMode(1), 1);
  EXPECT_EQ(journal, "Np01Nm01Nc01Pp");  // the step applies the change, then polls in mode 1
  EXPECT_EQ(p.lastParameter, 0u);
  EXPECT_EQ(scheduler.Mode(), 1);
  EXPECT_FALSE(scheduler.IsChangePending());
}

TEST_F(SchedulerTest, ModeOneStaysWhileTheParameterUnitReturnsZero) {
  scheduler.RequestMode(1);
  for (int i = 0; i < 20; ++i) Tick();
  EXPECT_EQ(scheduler.Mode(), 1);
  journal.clear();
  p.pollResult = 1;
  Tick();
  // The change to mode 2 is applied in the same step.
  EXPECT_EQ(journal, "PpNp12Nm12Nc12");
  EXPECT_EQ(scheduler.Mode(), 2);
}

TEST_F(SchedulerTest, ModeTwoRotationStartsAtTheParameterUnit) {
  ToMode2();
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(journal, "PpPmPcPpPmPc");
  Tick();  // index now at the capture unit
  journal.clear();
  scheduler.RequestMode(2);  // a change back to mode 2 restarts the rotation
  EXPECT_EQ(journal, "Np22Nm22Nc22PpPm");
}

TEST_F(SchedulerTest, ModeThreeRunsEveryUnitWithTheCaptureBudgetMeasuredBeforeItsCall) {
  ToMode2();
  scheduler.RequestMode(3);
  m.onRunStep = [&] { clock.Advance(7); };  // the other units used 7 ms
  journal.clear();
  p.budgets.clear();
  c.budgets.clear();
  Tick();
  EXPECT_EQ(journal, "RpRmRc");
  EXPECT_EQ(p.budgets, std::vector<std::uint32_t>{0});
  EXPECT_EQ(c.budgets, std::vector<std::uint32_t>{8});
}

TEST_F(SchedulerTest, ARequestWhilePendingIsIgnored) {
  ToMode2();
  p.onPoll = [&] {
    // Inside a step: the step that would apply it cannot run, so it stays pending.
    EXPECT_EQ(scheduler.RequestMode(3), 0);
    EXPECT_TRUE(scheduler.IsChangePending());
    EXPECT_EQ(scheduler.RequestMode(0), 0);
  };
  Tick();
  p.onPoll = nullptr;
  Tick();
  EXPECT_EQ(scheduler.Mode(), 3);
}

TEST_F(SchedulerTest, LeavingIdleResetsTheStatusReadTimer) {
  ctx.link.lastStatusReadTime = 0;
  clock.Set(77777);
  scheduler.RequestMode(1);
  EXPECT_EQ(ctx.link.lastStatusReadTime, 77777u);
}

TEST_F(SchedulerTest, EveryEntryPointRefusesWhileAUnitOperationRuns) {
  ToMode2();
  int stepResult = -1, captureResult = -1, parameterResult = -1;
  std::uint64_t waitedMs = 0;
  p.onPoll = [&] {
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
  EXPECT_GE(waitedMs, CUsbPollingProc::kParameterPollGiveUpMs);
  EXPECT_LT(waitedMs, CUsbPollingProc::kParameterPollGiveUpMs + 5);
  EXPECT_EQ(journal, "PpPm");  // nothing else ran
  EXPECT_FALSE(scheduler.IsBusy());
}

TEST_F(SchedulerTest, RunNowEntryPointsWorkOnlyInModeTwo) {
  struct Case {
    int mode;
    int capture;
    int parameter;
  };
  for (const Case& k : {Case{0, 0, 0}, Case{1, 0, 0}, Case{2, 1, 1}, Case{3, 0, 0}}) {
    SCOPED_TRACE(k.mode);
    CFakeClock localClock{1000};
    CClockWaiter localWaiter{localClock};
    CLinkContext local{port, localClock, poster, localWaiter};
    CUsbPollingProc s{local};
    std::string j;
    CSpyUnit lp{local, CUsbPollingProc::kParameterSlot, 'p', j};
    CSpyUnit lc{local, CUsbPollingProc::kCaptureSlot, 'c', j};
    s.BindUnit(lp);
    s.BindUnit(lc);
    if (k.mode >= 1) s.RequestMode(1);
    if (k.mode >= 2) {
      lp.pollResult = 1;
      s.Step();
      lp.pollResult = 0;
    }
    if (k.mode == 3) s.RequestMode(3);
    ASSERT_EQ(s.Mode(), k.mode);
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
  EXPECT_EQ(p.lastPollTime, stepTime);
}

}  // namespace

// The measurement unit: start and stop of the unit's measurement with their
// retries and give-up, the run routine, stop before start, a stale stop.
#include <gtest/gtest.h>

#include <functional>

#include "device/byte_order.h"
#include "link_fixture.h"

namespace {

class MeasureTest : public LinkFixture {
 protected:
  // Every test starts in Polling mode. CountRun is a static trampoline because SetRunRoutine is
  // given a function plus this as its context.
  void SetUp() override {
    BringIntoService();
    msr.SetRunRoutine(&MeasureTest::CountRun, this);
  }
  static void CountRun(void* self) { ++static_cast<MeasureTest*>(self)->routineCalls; }
  // Run words of the 0x88 blocks that reached the unit, in order.
  std::vector<std::uint16_t> RunWordsSent() const {
    // Reads bytes 10–11 of each 0x88 block big-endian. A runWord of 0x0011 lands there as 0x00,
    // 0x11.
    std::vector<std::uint16_t> words;
    for (std::size_t i = 0; i < unit.HistoryCount(); ++i) {
      const CSimCommand& c = unit.History(i);
      if (c.code == 0x88 && c.hasData) words.push_back(byte_order::LoadBe16(&c.data[10]));
    }
    return words;
  }
  // A negative count refuses every ack to request 0x88; otherwise only the next times acks are
  // refused.
  void RefuseMeasurementControl(int times) {
    unit.Faults().refuseAckRequest = 0x88;
    if (times < 0) unit.Faults().refuseAck.Always(); else unit.Faults().refuseAck.Next(times);
  }
  int routineCalls = 0;
};

TEST_F(MeasureTest, StartSendsTheSavedRunWordThenCallsTheRoutineEveryStep) {
  SMsrCtlBlock block;
  block.word2 = 0x01020304;
  block.runWord = 0x0011;
  block.word12 = 9;
  msr.SetUpRun(block);
  unit.ClearHistory();
  ASSERT_EQ(scheduler.RequestMode(ELinkMode::Run), 1);  // the step that enters Run mode sends the start
  EXPECT_EQ(msr.State(), CUnitUsbMsr::kRunning);
  EXPECT_TRUE(unit.MeasurementRunning());
  const CSimCommand* sent = unit.LastCommand(0x88);
  ASSERT_NE(sent, nullptr);
  // word2 0x01020304 fills bytes 2–5 big-endian, runWord 0x0011 fills bytes 10–11 and word12 9
  // fills bytes 12–13. Every other byte is zero.
  const std::uint8_t wire[14] = {0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0x11, 0, 9};
  EXPECT_EQ(0, std::memcmp(sent->data.data(), wire, 14));

  Tick();  // the 5 ms pause after the start
  EXPECT_EQ(routineCalls, 0);
  // After the pause, each tick calls the run routine once: 10 ticks, 10 calls.
  Tick(10);
  EXPECT_EQ(routineCalls, 10);
}

TEST_F(MeasureTest, StartGivesUpAfterFiveFailuresTenMsApart) {
  RefuseMeasurementControl(-1);
  unit.ClearHistory();
  log.Clear();
  EnterRun();
  Tick(30);
  // With every ack refused, the start is tried exactly five times before the measurement is given
  // up.
  EXPECT_EQ(log.CountRequests(0x88), 5);
  EXPECT_EQ(msr.State(), CUnitUsbMsr::kFinished);
  EXPECT_EQ(routineCalls, 0);
  std::vector<std::uint64_t> times;
  for (const auto& e : log.entries)
    if (e.op == ESimOp::Control && e.code == 0x88) times.push_back(e.timeMs);
  // Consecutive tries are expected 32 ms apart on the log's clock.
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 32u);
}

TEST_F(MeasureTest, StartAcceptedAtTheThirdTry) {
  // Two refused acks; the third try is taken within 6 ticks.
  RefuseMeasurementControl(2);
  EnterRun();
  Tick(6);
  EXPECT_EQ(msr.State(), CUnitUsbMsr::kRunning);
  EXPECT_GT(routineCalls, 0);
}

TEST_F(MeasureTest, StopSendsRunWordZeroAndTheNextStartUsesTheSavedWord) {
  EnterRun(7);
  Tick(3);
  msr.RequestStop();
  Tick();
  EXPECT_EQ(msr.State(), CUnitUsbMsr::kFinished);
  EXPECT_FALSE(msr.IsStopPending());
  EXPECT_TRUE(msr.CompletionSignalled());
  EXPECT_FALSE(unit.MeasurementRunning());
  const int calls = routineCalls;
  Tick(5);
  EXPECT_EQ(routineCalls, calls);  // routine no longer called
  // The control block's run word reads 0 after the stop, yet the restart below still sends 7. The
  // set-up word is therefore kept apart from the block.
  EXPECT_EQ(msr.ControlBlock().runWord, 0);

  scheduler.RequestMode(ELinkMode::Polling);
  scheduler.RequestMode(ELinkMode::Run);  // a new run with the same set-up
  EXPECT_EQ(RunWordsSent().back(), 7);
  EXPECT_EQ(msr.State(), CUnitUsbMsr::kRunning);
}

TEST_F(MeasureTest, StopBeforeTheStartWasAcceptedPreventsTheRun) {
  RefuseMeasurementControl(1);
  EnterRun();
  // One refusal keeps the start pending, so the stop arrives before any run began.
  ASSERT_EQ(msr.State(), CUnitUsbMsr::kStartPending);
  msr.RequestStop();
  Tick(4);
  EXPECT_EQ(msr.State(), CUnitUsbMsr::kFinished);
  EXPECT_FALSE(msr.IsStopPending());
  // The last 0x88 block carried run word 0, so the stop went out rather than the start.
  EXPECT_EQ(RunWordsSent().back(), 0);
  Tick(10);
  EXPECT_EQ(routineCalls, 0);
  EXPECT_FALSE(unit.MeasurementRunning());
}

TEST_F(MeasureTest, FailingStopIsRetriedUntilItGoesThroughAlsoInModeTwo) {
  EnterRun();
  Tick(3);
  RefuseMeasurementControl(-1);
  msr.RequestStop();
  log.Clear();
  Tick(20);
  // Five tries ten ms apart give up the run, but the stop stays pending.
  EXPECT_EQ(msr.State(), CUnitUsbMsr::kFinished);
  EXPECT_TRUE(msr.IsStopPending());
  EXPECT_GE(log.CountRequests(0x88), 6);
  // Back in Polling mode, the pending stop keeps being retried from the rotation.
  scheduler.RequestMode(ELinkMode::Polling);
  log.Clear();
  Tick(8);
  EXPECT_EQ(log.CountRequests(0x88), 4);  // every second tick in the rotation
  // Once acks are taken again, the next try delivers the stop within two ticks.
  unit.Faults().refuseAck.Clear();
  Tick(2);
  EXPECT_FALSE(msr.IsStopPending());
  EXPECT_FALSE(unit.MeasurementRunning());
}

TEST_F(MeasureTest, EnteringModeThreeClearsAStaleStop) {
  EnterRun();
  Tick(3);
  RefuseMeasurementControl(-1);
  msr.RequestStop();
  scheduler.RequestMode(ELinkMode::Polling);
  ASSERT_TRUE(msr.IsStopPending());
  unit.Faults().refuseAck.Clear();
  unit.Faults().refuseAckRequest = 0;
  // The immediately called lambda builds a fresh block whose run word is 3.
  msr.SetUpRun([] { SMsrCtlBlock b; b.runWord = 3; return b; }());
  scheduler.RequestMode(ELinkMode::Run);
  // Entering Run drops the stop left pending, and the new start carries word 3.
  EXPECT_FALSE(msr.IsStopPending());
  EXPECT_EQ(msr.State(), CUnitUsbMsr::kRunning);
  EXPECT_EQ(RunWordsSent().back(), 3);
}

TEST_F(MeasureTest, ShortReplyOrTimeOutCountsAsAFailedSend) {
  struct Case {
    const char* name;
    std::function<void()> arm;
  };
  const Case cases[] = {
      {"short reply", [&] { unit.Faults().in81.shortTransfer.Next(1); }},
      {"reply time-out", [&] { unit.Faults().in81.timeout.Next(1); }},
      {"data time-out", [&] { unit.Faults().out01.timeout.Next(1); }},
      {"reply refused", [&] { unit.Faults().refuseReplyRequest = 0x88; unit.Faults().refuseReply.Next(1); }},
  };
  // Each case arms one fault for a single transfer. The start is still pending after EnterRun and
  // is running within three ticks, so the failed send was retried. Polling is requested first, and
  // the faults are reset at the end, so the cases do not affect each other.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scheduler.RequestMode(ELinkMode::Polling);
    c.arm();
    EnterRun();
    EXPECT_EQ(msr.State(), CUnitUsbMsr::kStartPending);
    Tick(3);
    EXPECT_EQ(msr.State(), CUnitUsbMsr::kRunning);
    unit.Faults() = CSimFaults{};
  }
}

TEST_F(MeasureTest, NothingWithoutTheUnitReady) {
  EnterRun();
  Tick(3);
  port.Unplug();
  holder.OnHandleRemoved();
  log.Clear();
  msr.RequestStop();
  Tick(10);
  // With the handle removed, the stop request puts no transfer on the wire.
  EXPECT_EQ(log.entries.size(), 0u);
}

}  // namespace

// The parameter unit's initialisation sequence (UnitInit mode) against the
// simulated unit: order, waits, retries, restarts and skipped steps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "device/byte_order.h"
#include "platform/command_ids.h"
#include "link_fixture.h"

namespace {

class InitTest : public LinkFixture {
 protected:
  // Control requests of the initialisation, in order (status reads left out).
  std::vector<std::uint8_t> InitRequests() const {
    std::vector<std::uint8_t> codes;
    for (std::uint8_t code : log.Requests())
      if (code != 0x1A && code != 0x1B) codes.push_back(code);
    return codes;
  }
};

TEST_F(InitTest, RunsTheFiveStepsInOrderAndEntersPollingMode) {
  ASSERT_TRUE(holder.DeviceUpdate());
  EXPECT_EQ(scheduler.Mode(), ELinkMode::UnitInit);
  EXPECT_TRUE(ctx.link.unitMatched);
  EXPECT_FALSE(ctx.link.unitReady);

  // Nothing goes out during the first 500 ms.
  const std::uint64_t start = clock.NowMs();
  while (log.entries.empty() && clock.NowMs() - start < 1000) Tick();
  EXPECT_GE(clock.NowMs() - start, 500u);
  EXPECT_LT(clock.NowMs() - start, 500u + 2 * 16 + 1);

  ASSERT_TRUE(TickUntilMode(ELinkMode::Polling, 50));
  EXPECT_EQ(InitRequests(), (std::vector<std::uint8_t>{0x12, 0x10, 0x1C, 0x88, 0x81}));
  EXPECT_TRUE(ctx.link.unitReady);
  EXPECT_TRUE(ctx.link.statusReadingEnabled);
  EXPECT_TRUE(prm.InitialisationComplete());
  EXPECT_EQ(ctx.link.identity[1], 0x0768);
  EXPECT_EQ(poster.Count(&frameWindow, ID_APM_FIN_INIT_UNIT), 1);

  // The measurement reset sends the block with run word 0; the depth setting the initial
  // depth block with flags 15 and the encoder step.
  const CSimCommand* e = unit.LastCommand(0x88);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->hasData);
  EXPECT_EQ(e->length, 14);
  EXPECT_EQ(byte_order::LoadBe16(&e->data[10]), 0);
  const CSimCommand* f = unit.LastCommand(0x81);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->hasData);
  const std::uint8_t expected[14] = {0, 0, 0, 15, 0, 0, 0, 0, 0, 250, 0, 2, 0, 0};
  EXPECT_EQ(0, std::memcmp(f->data.data(), expected, 14));
  EXPECT_EQ(prm.initialDepthBlock.flags, 0);  // 15 only while sending
  EXPECT_EQ(unit.ProtocolErrors(), 0u) << unit.LastProtocolError();
}

TEST_F(InitTest, StepsAreSpacedByTheFiveMsWait) {
  ASSERT_TRUE(holder.DeviceUpdate());
  ASSERT_TRUE(TickUntilMode(ELinkMode::Polling, 60));
  std::vector<std::uint64_t> times;
  for (const auto& e : log.entries)
    if (e.op == ESimOp::Control && e.code != 0x1A) times.push_back(e.timeMs);
  ASSERT_EQ(times.size(), 5u);
  for (std::size_t i = 1; i < times.size(); ++i) {
    // One tick for the step, one for the wait.
    EXPECT_EQ(times[i] - times[i - 1], 32u) << i;
  }
}

TEST_F(InitTest, LinkCheckIsRetriedForEverEveryTenMsPlusTheStep) {
  unit.Faults().refuseReplyRequest = 0x12;
  unit.Faults().refuseReply.Always();
  ASSERT_TRUE(holder.DeviceUpdate());
  Tick(200);
  EXPECT_EQ(scheduler.Mode(), ELinkMode::UnitInit);
  EXPECT_FALSE(ctx.link.unitReady);
  const int attempts = log.CountRequests(0x12);
  // 500 ms wait, then every second tick (the 10 ms wait takes one tick).
  EXPECT_NEAR(attempts, (200 * 16 - 500) / 32, 2);
  EXPECT_EQ(log.CountRequests(0x10), 0);

  unit.Faults().refuseReply.Clear();
  EXPECT_TRUE(TickUntilMode(ELinkMode::Polling, 30));
}

TEST_F(InitTest, WrongModelCodeRestartsEvery500MsAndNeverBecomesReady) {
  unit.Faults().wrongModel = true;
  ASSERT_TRUE(holder.DeviceUpdate());
  Tick(200);
  EXPECT_EQ(scheduler.Mode(), ELinkMode::UnitInit);
  EXPECT_FALSE(ctx.link.unitReady);
  std::vector<std::uint64_t> identityTimes;
  for (const auto& e : log.entries)
    if (e.op == ESimOp::Control && e.code == 0x10) identityTimes.push_back(e.timeMs);
  ASSERT_GE(identityTimes.size(), 4u);
  for (std::size_t i = 1; i < identityTimes.size(); ++i) {
    const auto gap = identityTimes[i] - identityTimes[i - 1];
    EXPECT_GE(gap, 500u + 32u);  // 500 ms wait, then link check and its 5 ms wait
    EXPECT_LE(gap, 500u + 32u + 32u);
  }
  EXPECT_EQ(log.CountRequests(0x1C), 0);
  // Nothing else is ever sent to it.
  EXPECT_EQ(prm.SendMotionCommand(SMotionCommand{}), false);
  EXPECT_EQ(cap.StartLiveCapture(), 0);
}

TEST_F(InitTest, IdentityFailingThreeTimesRestartsTheSequence) {
  struct Case {
    const char* name;
    std::function<void(CSimFaults&)> arm;  // makes the next identity exchange fail
  };
  const Case cases[] = {
      {"refused acknowledge", [](CSimFaults& f) { f.refuseAckRequest = 0x10; f.refuseAck.Next(1); }},
      {"request time-out", [](CSimFaults& f) { f.control.timeout.Next(1); }},
      {"reply time-out", [](CSimFaults& f) { f.in81.timeout.Next(1); }},
      {"short reply", [](CSimFaults& f) { f.in81.shortTransfer.Next(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    ASSERT_TRUE(holder.DeviceUpdate());
    while (log.CountRequests(0x12) == 0) Tick();
    // Three failed identity exchanges, ten ms apart.
    for (int attempt = 1; attempt <= 3; ++attempt) {
      c.arm(unit.Faults());
      const int before = static_cast<int>(log.entries.size());
      while (static_cast<int>(log.entries.size()) == before) Tick();
      EXPECT_FALSE(ctx.link.unitReady);
    }
    EXPECT_EQ(log.CountRequests(0x10), 3);
    // Restarted: the next transfer is a link check, 500 ms later.
    const std::uint64_t failedAt = clock.NowMs();
    const std::size_t before = log.entries.size();
    while (log.entries.size() == before) Tick();
    EXPECT_EQ(log.entries[before].op, ESimOp::Control);
    EXPECT_EQ(log.entries[before].code, 0x12);
    EXPECT_GE(clock.NowMs() - failedAt, 500u);
    EXPECT_TRUE(TickUntilMode(ELinkMode::Polling, 60));
    EXPECT_EQ(log.CountRequests(0x10), 4);
    unit.Faults() = CSimFaults{};
  }
}

TEST_F(InitTest, OptionalStepsAreSkippedAfterThreeFailures) {
  struct Case {
    const char* name;
    std::uint8_t code;
    bool refuseReply;  // else refuse the acknowledge
  };
  const Case cases[] = {
      {"prepare refused", 0x1C, false},
      {"measurement reset refused", 0x88, false},
      {"measurement reset reply refused", 0x88, true},
      {"depth setting refused", 0x81, false},
      {"depth setting reply refused", 0x81, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSimLinkRig local{1000};
    CSimUnit& localUnit = local.unit;
    CTransferLog localLog;
    local.port.SetObserver(&localLog);
    if (c.refuseReply) {
      localUnit.Faults().refuseReplyRequest = c.code;
      localUnit.Faults().refuseReply.Always();
    } else {
      localUnit.Faults().refuseAckRequest = c.code;
      localUnit.Faults().refuseAck.Always();
    }
    EXPECT_TRUE(local.link.BringIntoService(80));
    EXPECT_TRUE(local.link.ctx.link.statusReadingEnabled);
    EXPECT_EQ(localLog.CountRequests(c.code), 3);
    // The other optional steps still ran once each.
    for (std::uint8_t other : {0x1C, 0x88, 0x81}) {
      if (other != c.code) {
        EXPECT_EQ(localLog.CountRequests(other), 1) << int(other);
      }
    }
  }
}

TEST_F(InitTest, RefusedAcknowledgeSendsNoData) {
  unit.Faults().refuseAckRequest = 0x88;
  unit.Faults().refuseAck.Always();
  ASSERT_TRUE(holder.DeviceUpdate());
  ASSERT_TRUE(TickUntilMode(ELinkMode::Polling, 80));
  const CSimCommand* e = unit.LastCommand(0x88);
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->hasData);
  EXPECT_EQ(unit.ProtocolErrors(), 0u) << unit.LastProtocolError();
}

}  // namespace

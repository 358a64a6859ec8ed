// Stops in the run's command queue: every kind of stop goes to the front and
// is taken even when the queue is full, the queue never outlives the run
// mode, and the suspend's motor stop is waited for until it reached the unit.
#include <gtest/gtest.h>

#include <cstring>

#include "device/ctl_cmd_cue.h"
#include "device/link_fixture.h"

namespace {

// Builds one motion command from its three fields; only the motor-speed sub-command also gets
// flag2 set to 1.
SMotionCommand Motion(std::uint8_t sub, std::uint8_t direction, std::uint16_t speed) {
  SMotionCommand c;
  c.subCommand = sub;
  c.direction = direction;
  c.speed = speed;
  if (sub == SMotionCommand::kSetMotorSpeed) c.flag2 = 1;
  return c;
}

// One kind of motion command per row, with whether IsStop should say it is a stop.
struct SStopCase {
  const char* name;
  std::uint8_t sub, direction;
  std::uint16_t speed;
  bool stop;
};

class StopKindTest : public ::testing::TestWithParam<SStopCase> {};

TEST_P(StopKindTest, AStopReplacesAFullQueue) {
  const SStopCase& c = GetParam();
  CCtlCmdCue queue;
  const SMotionCommand drive = Motion(SMotionCommand::kRunWinch, SMotionCommand::kDirLower, 170);
  // Fills the queue to exactly its capacity with lowering drives.
  for (int i = 0; i < CCtlCmdCue::kCapacity; ++i) ASSERT_TRUE(queue.EnqueueMotion(drive));
  const SMotionCommand command = Motion(c.sub, c.direction, c.speed);
  std::uint8_t wire[16];
  command.ToWire(wire);
  EXPECT_EQ(command.IsStop(), c.stop);
  // A full queue accepts only a stop; any other command is refused and the queue keeps its count.
  EXPECT_EQ(queue.EnqueueMotion(command), c.stop);  // a full queue refuses anything else
  if (c.stop) {
    // An accepted stop replaces everything queued: it is then the only entry, and its bytes match
    // the command's own wire form.
    ASSERT_EQ(queue.Count(), 1);
    EXPECT_EQ(0, std::memcmp(queue.Front()->data, wire, 16));
  } else {
    EXPECT_EQ(queue.Count(), CCtlCmdCue::kCapacity);
  }
}

// A speed of zero makes the motor-speed command a stop; with speed 40 it is a plain speed change,
// and lowering or raising at 170 is a drive.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StopKindTest,
    ::testing::Values(SStopCase{"WinchStop", 8, 1, 0, true}, SStopCase{"PreciseMoveStop", 1, 0, 0, true},
                      SStopCase{"MotorSpeedZero", 5, 0, 0, true}, SStopCase{"MotorSpeed", 5, 0, 40, false},
                      SStopCase{"Lower", 8, 3, 170, false}, SStopCase{"Raise", 8, 4, 170, false}),
    [](const auto& info) { return std::string(info.param.name); });

class StopDeliveryTest : public LinkFixture {
 protected:
  // Each test starts with the unit already in service.
  void SetUp() override { BringIntoService(); }
};

TEST_F(StopDeliveryTest, TheStopIsTheNextCommandOnTheWireAndIsTracked) {
  EnterRun();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(prm.SendMotionCommand(Motion(8, 3, 170)));
  ASSERT_TRUE(prm.SendMotionCommand(Motion(8, 1, 0)));
  // Five drives are queued behind it, yet the stop is only reported as queued until a tick sends
  // it.
  EXPECT_EQ(prm.StopDelivery(), CUnitUsbPrm::EStopDelivery::Queued);
  unit.ClearHistory();
  // One tick sends the stop first and drops the drives, so the queue is empty after it.
  Tick();
  const CSimCommand* sent = unit.LastCommand(0x89);
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->data[11], 1);
  EXPECT_EQ(prm.StopDelivery(), CUnitUsbPrm::EStopDelivery::Delivered);
  EXPECT_EQ(prm.Queue().Count(), 0);
}

TEST_F(StopDeliveryTest, AStopThatFailedOnTheWireIsNotCountedAsDelivered) {
  EnterRun();
  ASSERT_TRUE(prm.SendMotionCommand(Motion(8, 1, 0)));
  // The unit refuses the acknowledgement of the next request of this type once, so the stop fails
  // on the wire.
  unit.Faults().refuseAckRequest = 0x89;
  unit.Faults().refuseAck.Next(1);
  Tick();
  EXPECT_EQ(prm.StopDelivery(), CUnitUsbPrm::EStopDelivery::Failed);
  // A failed stop still counts as outstanding.
  EXPECT_TRUE(prm.StopOutstanding());
}

TEST_F(StopDeliveryTest, LeavingOrEnteringTheRunModeEmptiesTheQueue) {
  EnterRun();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(prm.SendMotionCommand(Motion(8, 3, 170)));
  // Switching to polling empties the three drives left in the queue.
  ASSERT_EQ(scheduler.RequestMode(ELinkMode::Polling), 1);
  EXPECT_EQ(prm.Queue().Count(), 0);
}

TEST_F(StopDeliveryTest, TheSuspendMotorStopIsWaitedForInTheRunMode) {
  EnterRun();
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(prm.SendMotionCommand(Motion(8, 3, 170)));
  unit.ClearHistory();
  const std::uint64_t before = clock.NowMs();
  // The wait limit is 200 ms; the stop is answered well within it.
  EXPECT_TRUE(prm.SendStopAndWait(Motion(5, 0, 0), 200));
  // At most 32 ms passed on the simulated clock, far below the limit.
  EXPECT_LE(clock.NowMs() - before, 32u);
  const CSimCommand* sent = unit.LastCommand(0x89);
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->data[3], 5);
  // Only one request of this type went out during the wait: the stop itself, with none of the
  // eight queued drives.
  EXPECT_EQ(unit.RequestCount(0x89), 1u);  // none of the queued drives went before it
}

TEST_F(StopDeliveryTest, TheSuspendWaitEndsAtItsLimitWhenTheUnitDoesNotAnswer) {
  EnterRun();
  unit.Faults().refuseAckRequest = 0x89;
  unit.Faults().refuseAck.Always();
  const std::uint64_t before = clock.NowMs();
  EXPECT_FALSE(prm.SendStopAndWait(Motion(5, 0, 0), 200));
  // The wait gives up close to its 200 ms limit; the bound allows 16 ms over it.
  EXPECT_LE(clock.NowMs() - before, 216u);
}

}  // namespace

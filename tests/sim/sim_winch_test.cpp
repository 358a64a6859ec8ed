// Winch physics of the simulated unit: rpm to rod speed through the encoder
// step, run, stop, direction, set-speed, move by distance, distance measurement.
#include <gtest/gtest.h>

#include "sim_host.h"
#include "device/byte_order.h"

using byte_order::LoadBe16;
using byte_order::LoadBe32;
using byte_order::StoreBe16;
using byte_order::StoreBe32;


namespace {

class SimWinch : public ::testing::Test {
 protected:
  void SetUp() override { unit.Winch().SetRampRpmPerMs(0.0); }  // instant speed changes
  void Wait(std::uint64_t ms) {
    clock.Advance(ms);
    unit.Advance();
  }
  std::vector<std::uint8_t> Status() { return SimStatus(unit); }

  CFakeClock clock{0};
  CSimUnit unit{clock};
};

TEST_F(SimWinch, RodSpeedFollowsRpmThroughTheEncoderStep) {
  // 360 pulses per 50 revolutions: 550 rpm give 66 pulses per second.
  ASSERT_EQ(SimMotion(unit, MotionBlock(8, 550, 3)), 0);
  Wait(1000);
  EXPECT_EQ(unit.EncoderCounter(), 66);
  EXPECT_EQ(unit.DepthUm(), 66 * 250);
  EXPECT_EQ(unit.SpeedUmPerS(), 16500);
  std::vector<std::uint8_t> s = Status();
  EXPECT_EQ(static_cast<std::int32_t>(LoadBe32(&s[6])), 16500);
  EXPECT_EQ(static_cast<std::int32_t>(LoadBe32(&s[10])), 16500);
  EXPECT_EQ(s[26], 0xC0);                      // running, lowering
  EXPECT_EQ(LoadBe16(&s[28]), 550);               // drive value
  EXPECT_EQ(static_cast<std::int16_t>(LoadBe16(&s[42])), 550);
  EXPECT_EQ((LoadBe16(&s[22]) >> 10) & 3, 2);     // lowering

  // A coarser encoder step makes the same rpm a faster rod.
  ASSERT_EQ(SimCommand(unit, 0x86, {0, 1, 0x01, 0xF4}, 2).Word(), 0);  // 500 um
  EXPECT_EQ(unit.SpeedUmPerS(), 33000);
  const std::int32_t before = unit.DepthUm();
  Wait(1000);
  EXPECT_EQ(unit.DepthUm() - before, 66 * 500);
}

TEST_F(SimWinch, RaiseStopAndTheStatusBits) {
  ASSERT_EQ(SimMotion(unit, MotionBlock(8, 1100, 4)), 0);
  Wait(500);
  EXPECT_EQ(unit.DepthUm(), -66 * 250);
  EXPECT_LT(unit.SpeedUmPerS(), 0);
  std::vector<std::uint8_t> s = Status();
  EXPECT_EQ(s[26], 0x80);  // running, raising
  EXPECT_EQ((LoadBe16(&s[22]) >> 10) & 3, 1);
  EXPECT_EQ(static_cast<std::int16_t>(LoadBe16(&s[42])), -1100);

  ASSERT_EQ(SimMotion(unit, MotionBlock(8, 0, 1)), 0);
  Wait(16);
  s = Status();
  EXPECT_EQ(s[26], 0x00);
  EXPECT_EQ(LoadBe16(&s[28]), 0);
  EXPECT_EQ(LoadBe16(&s[42]), 0);
  EXPECT_EQ((LoadBe16(&s[22]) >> 10) & 3, 0);
  const std::int32_t depth = unit.DepthUm();
  Wait(1000);
  EXPECT_EQ(unit.DepthUm(), depth);
}

TEST_F(SimWinch, MotorRampsWhenTold) {
  unit.Winch().SetRampRpmPerMs(4.0);
  ASSERT_EQ(SimMotion(unit, MotionBlock(8, 1100, 3)), 0);
  Wait(100);
  EXPECT_EQ(unit.MotorRpm(), 400);
  Wait(500);
  EXPECT_EQ(unit.MotorRpm(), 1100);
  SimMotion(unit, MotionBlock(1));
  Wait(100);
  EXPECT_EQ(unit.MotorRpm(), 700);
  EXPECT_FALSE(unit.MotorDriven());
  Wait(1000);
  EXPECT_EQ(unit.MotorRpm(), 0);
  EXPECT_EQ(unit.Winch().Motion(), CSimWinch::kStopped);
}

TEST_F(SimWinch, DirectionIsChosenOnlyAtRest) {
  EXPECT_EQ(SimMotion(unit, MotionBlock(3)), 0);
  EXPECT_TRUE(unit.DirectionLowering());
  EXPECT_EQ(SimMotion(unit, MotionBlock(4)), 0);
  EXPECT_FALSE(unit.DirectionLowering());
  SimMotion(unit, MotionBlock(8, 80, 3));
  EXPECT_EQ(SimMotion(unit, MotionBlock(4)), 1);
  EXPECT_TRUE(unit.DirectionLowering());
}

TEST_F(SimWinch, DirectControlWithSetSpeed) {
  // As the motor test does it: direction, direct control, set speed; 0 stops.
  SimMotion(unit, MotionBlock(3));
  SimMotion(unit, MotionBlock(5, 300));  // not driven yet: only the setting
  EXPECT_FALSE(unit.MotorDriven());
  SimMotion(unit, MotionBlock(2));
  ASSERT_EQ(SimMotion(unit, MotionBlock(5, 300)), 0);
  EXPECT_TRUE(unit.MotorDriven());
  Wait(10);
  EXPECT_EQ(unit.MotorRpm(), 300);
  SimMotion(unit, MotionBlock(5, 0));
  Wait(10);
  EXPECT_FALSE(unit.MotorDriven());
  EXPECT_EQ(unit.MotorRpm(), 0);

  // While the winch runs, set-speed changes its speed.
  SimMotion(unit, MotionBlock(8, 550, 4));
  SimMotion(unit, MotionBlock(5, 170));
  Wait(10);
  EXPECT_EQ(unit.MotorRpm(), -170);
}

TEST_F(SimWinch, MoveByDistanceStopsOnTheTarget) {
  struct Case {
    std::int32_t mm;
    std::int32_t depthChange;
  };
  for (const Case c : {Case{10, 10000}, Case{-25, -25000}, Case{5, 5000}}) {
    SCOPED_TRACE(c.mm);
    const std::int32_t start = unit.DepthUm();
    ASSERT_EQ(SimMotion(unit, MotionBlock(16, 0, 0, c.mm)), 0);
    Wait(16);
    EXPECT_NE(unit.Winch().Motion(), CSimWinch::kStopped);
    Wait(30000);
    EXPECT_EQ(unit.DepthUm() - start, c.depthChange);
    EXPECT_EQ(unit.Winch().Motion(), CSimWinch::kStopped);
    EXPECT_FALSE(unit.MotorDriven());
  }
  EXPECT_EQ(SimMotion(unit, MotionBlock(16, 0, 0, 0)), 1);
}

TEST_F(SimWinch, StopCancelsAMove) {
  SimMotion(unit, MotionBlock(16, 0, 0, 100));
  Wait(1000);
  SimMotion(unit, MotionBlock(1));
  const std::int32_t depth = unit.DepthUm();
  Wait(60000);
  EXPECT_EQ(unit.DepthUm(), depth);
  EXPECT_LT(depth, 100000);
}

TEST_F(SimWinch, DistanceMeasurementCountsEncoderPulsesOfTheGivenPrecision) {
  // 100 mm at a precision of 250 um: 400 pulses; the rod really moves 400 true pulses.
  unit.Winch().SetTruePulseUm(251.0);
  std::vector<std::uint8_t> block(14, 0);
  StoreBe16(&block[6], 250);
  block[8] = 3;
  StoreBe16(&block[10], 220);
  StoreBe16(&block[12], 100);
  ASSERT_EQ(SimCommand(unit, 0x8C, block, 2).Word(), 0);
  Wait(100);
  EXPECT_EQ(unit.Winch().Motion(), CSimWinch::kLowering);
  Wait(60000);
  EXPECT_EQ(unit.Winch().Motion(), CSimWinch::kStopped);
  EXPECT_EQ(unit.EncoderCounter(), 400);
  EXPECT_DOUBLE_EQ(unit.Winch().PositionUm(), 400 * 251.0);

  // The encoder state block reports it.
  SimReply state = SimCommand(unit, 0x37, {}, 18);
  ASSERT_EQ(state.reply.size(), 18u);
  EXPECT_EQ(static_cast<std::int32_t>(LoadBe32(&state.reply[2])), 100000);
  EXPECT_EQ(LoadBe32(&state.reply[10]), 400u);
  EXPECT_EQ(state.reply[15], 0);

  // Counter reset zeroes counter and depth.
  ASSERT_EQ(SimCommand(unit, 0x8B, std::vector<std::uint8_t>(6, 0), 2).Word(), 0);
  EXPECT_EQ(unit.EncoderCounter(), 0);
  EXPECT_EQ(unit.DepthUm(), 0);
}

TEST_F(SimWinch, StoredPrecisionIsReadBackAndAnnouncedInTheStatus) {
  const std::uint16_t stamp = LoadBe16(&Status()[48]);
  ASSERT_EQ(SimCommand(unit, 0x86, {0, 1, 0, 249}, 2).Word(), 0);
  SimReply precision = SimCommand(unit, 0x36, {}, 18);
  ASSERT_EQ(precision.reply.size(), 18u);
  EXPECT_EQ(LoadBe16(&precision.reply[2]), 249);
  std::vector<std::uint8_t> s = Status();
  EXPECT_NE(LoadBe16(&s[48]), stamp);
  EXPECT_EQ(LoadBe16(&s[56]), 249);
  EXPECT_EQ(SimCommand(unit, 0x86, {0, 1, 0, 0}, 2).Word(), 1);
}

// Request 0x81: flags, depth, encoder step at bytes 8-9.
std::vector<std::uint8_t> DepthBlock(std::uint16_t flags, std::int32_t depthUm, std::uint16_t stepUm) {
  std::vector<std::uint8_t> b(14, 0);
  StoreBe16(&b[2], flags);
  StoreBe32(&b[4], static_cast<std::uint32_t>(depthUm));
  StoreBe16(&b[8], stepUm);
  StoreBe16(&b[10], 1);
  return b;
}

TEST_F(SimWinch, TheDepthBlocksEncoderStepIsWhatTheUnitCountsWith) {
  struct SCase {
    const char* name;
    std::uint16_t flags;
    std::uint16_t step;
    std::uint16_t reply;
    std::uint16_t countsWith;  // the unit's step afterwards
  };
  const SCase cases[] = {
      {"the step of a depth preset", 1, 200, 0, 200},
      {"a tenfold wrong step", 1, 25, 0, 25},
      {"the initial setting", 15, 300, 0, 300},
      {"no step given", 1, 0, 0, 250},
      {"a step no encoder has", 1, 10001, 1, 250},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFakeClock clock{0};
    CSimUnit unit{clock};
    unit.Winch().SetRampRpmPerMs(0.0);
    const std::uint16_t stamp = LoadBe16(&SimStatus(unit)[48]);
    ASSERT_EQ(SimCommand(unit, 0x81, DepthBlock(c.flags, 1000000, c.step), 2).Word(), c.reply);
    EXPECT_EQ(unit.EncoderStepUm(), c.countsWith);
    // A changed step is announced, so the host takes it over (status words 48 and 56).
    std::vector<std::uint8_t> s = SimStatus(unit);
    EXPECT_EQ(LoadBe16(&s[56]), c.countsWith);
    EXPECT_EQ(LoadBe16(&s[48]) != stamp, c.countsWith != 250);
    // A refused block leaves the depth alone; an accepted preset holds while the step changes.
    const std::int32_t start = c.reply == 0 ? 1000000 : 0;
    EXPECT_EQ(unit.DepthUm(), start);

    // The probe goes down by the rod's true 250 um a pulse; the depth counts the step sent.
    ASSERT_EQ(SimMotion(unit, MotionBlock(8, 550, 3)), 0);
    clock.Advance(1000);
    unit.Advance();
    EXPECT_EQ(unit.EncoderCounter(), 66);
    EXPECT_EQ(unit.DepthUm() - start, 66 * c.countsWith);
    EXPECT_NEAR(unit.Winch().PositionUm(), 66 * 250.0, 1.0);
  }
}

TEST_F(SimWinch, IdleUnitSkipsLongClockJumps) {
  Wait(24ull * 3600 * 1000);
  EXPECT_EQ(unit.DepthUm(), 0);
  EXPECT_EQ(unit.ElapsedMs(), 24ull * 3600 * 1000);
}

}  // namespace

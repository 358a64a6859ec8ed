/*
 * Tests the rod_speed helpers and CRodSpeed. The helpers convert micrometres per second to
 * millimetres per minute, form percentages, clamp bar table lengths and motor percentages, and
 * print texts that turn to asterisks when they overflow. CRodSpeed, fed by a fake clock, must
 * saturate its speed rather than wrap at the extremes of the depth range.
 */
#include <gtest/gtest.h>

#include "widgets/rod_speed.h"

namespace {

using namespace rod_speed;

TEST(RodSpeedScale, TextsAndPercentagesSaturateInsteadOfOverflowing) {
  // 20000 um/s x 60 / 1000 = 1200 mm/min; at INT32_MAX the result truncates from 128849018.8.
  EXPECT_EQ(MmPerMin(20000), 1200);
  EXPECT_EQ(MmPerMin(INT32_MAX), 128849018);  // x 60 needs 64 bits
  EXPECT_EQ(Percent(1200, 2400), 50);
  EXPECT_EQ(Percent(128849018, 1), INT32_MAX);  // x 100 needs 64 bits
  // A zero or negative full scale gives 0 rather than a division.
  EXPECT_EQ(Percent(1200, 0), 0);
  EXPECT_EQ(Percent(1200, -5), 0);
  EXPECT_EQ(Magnitude(INT32_MIN), INT32_MAX);
  EXPECT_EQ(Magnitude(-7), 7);
  EXPECT_EQ(SpeedText(1200), "1.20 m/min");
  // 99994 still prints as 99.99, but 100000 would need three integer digits, so it prints
  // asterisks.
  EXPECT_EQ(SpeedText(99994), "99.99 m/min");
  EXPECT_EQ(SpeedText(100000), "**.** m/min");
  EXPECT_EQ(PercentText(999), "999 %");
  EXPECT_EQ(PercentText(1000), "*** %");
}

TEST(RodSpeedScale, BarTableIndexIsClamped) {
  // 237 pixels wide: entry k = 236 * k / 100.
  EXPECT_EQ(BarLength(237, 0), 0);
  EXPECT_EQ(BarLength(237, 50), 118);
  EXPECT_EQ(BarLength(237, 99), 233);
  // 100 gives the same 233 as 99, so the index is held at 99, the last entry.
  EXPECT_EQ(BarLength(237, 100), 233);
  EXPECT_EQ(BarLength(237, -40), 0);
  EXPECT_EQ(BarLength(237, INT32_MAX), 233);
}

TEST(RodSpeedScale, MotorPercentOfElevenHundred) {
  struct Case {
    std::int16_t rpm;
    std::int32_t percent;
  };
  // The last two rows show the magnitude truncated: 32768 x 100 / 1100 = 2978.9 gives 2978, and
  // 32767 gives 2978 as well.
  for (const Case& c : {Case{0, 0}, Case{5, 1}, Case{-5, 0}, Case{11, 1}, Case{550, 50}, Case{-550, 50},
                        Case{1100, 100}, Case{INT16_MIN, 2978}, Case{INT16_MAX, 2978}}) {
    EXPECT_EQ(MotorPercent(c.rpm), c.percent) << c.rpm;
  }
}

TEST(RodSpeed, SpeedOverADepthJumpSaturates) {
  CFakeClock clock(0);
  CRodSpeed rod(clock);
  // Restart takes the magnitude of the speed it is given, so -5 reads back as 5.
  rod.Restart(INT32_MIN, -5);
  EXPECT_EQ(rod.LastSpeed(), 5);
  clock.Advance(500);
  ASSERT_TRUE(rod.Sample(INT32_MAX));
  EXPECT_EQ(rod.LastSpeed(), INT32_MAX);  // 8.6e9 um/s does not fit
  clock.Advance(1000000);
  ASSERT_TRUE(rod.Sample(INT32_MAX - 1000000));  // differs from two samples back
  // The depth moves by 1000000 um in 1000000 ms, which is 1000 s, so the speed is 1000 um/s.
  EXPECT_EQ(rod.LastSpeed(), 1000);
}

}  // namespace

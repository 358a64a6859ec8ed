// The conventions that turn a trace into dip and dip direction.
#include <gtest/gtest.h>

#include <cmath>

#include "picking/false_alarms.h"
#include "picking/pick_orientation.h"

namespace {

TEST(PickOrientation, DipIsTheAngleWhoseTangentIsHeightOverDiameter) {
  const CPickOrientation o(66.0, 0.0, 'M', -90.0);
  struct Case {
    double heightMm, dipDeg;
  };
  for (const Case c : {Case{0, 0}, Case{66, 45}, Case{66 * std::sqrt(3.0), 60}, Case{66 / std::sqrt(3.0), 30}}) {
    EXPECT_NEAR(o.DipDeg(c.heightMm), c.dipDeg, 1e-9) << c.heightMm;
    EXPECT_NEAR(o.HeightMm(c.dipDeg), c.heightMm, 1e-9) << c.dipDeg;
  }
  EXPECT_TRUE(std::isnan(CPickOrientation(0.0, 0.0, 'M', -90).DipDeg(10.0)));
}

TEST(PickOrientation, DipDirectionIsTheDeepestPointsUnitAnglePlusTheReference) {
  // Prepared lines start half a turn from the unit's zero direction, turned on by the
  // rotation angle (whole degrees); the reference angle turns the bearing.
  struct Case {
    double rotation;
    char mode;
    double reference;
    double phase;
    double expected;
  };
  const Case cases[] = {
      {0, 'M', -90, 0, 90},       // first pixel at unit 180, reference -90
      {0, 'G', 0, 0, 180},        // 'G' runs write reference 0
      {0, 'G', 0, 200, 20},       // wraps past 360
      {-90, 'G', 0, 10, 100},     // rotation -90: the first pixel is at unit 90
      {200.7, 'G', 0, 0, 20},     // fractions of the rotation are dropped, as the line preparation does
      {0, 'M', NAN, 0, 90},       // no usable reference: the mode letter's own
      {0, 'G', NAN, 0, 180},
      {0, 'M', 30.5, 359.5, 210}, // any reference the header holds
  };
  for (const Case& c : cases) {
    const CPickOrientation o(66, c.rotation, c.mode, c.reference);
    EXPECT_NEAR(o.DipDirectionDeg(c.phase), c.expected, 1e-9)
        << c.rotation << " " << c.mode << " " << c.reference << " " << c.phase;
  }
}

TEST(FalseAlarms, BinomialTailMatchesDirectSums) {
  // P[Bin(10, 0.5) >= 8] = (45 + 10 + 1) / 1024.
  EXPECT_NEAR(false_alarms::Log10BinomialTail(10, 8, 0.5), std::log10(56.0 / 1024.0), 1e-9);
  EXPECT_DOUBLE_EQ(false_alarms::Log10BinomialTail(10, 0, 0.3), 0.0);
  EXPECT_TRUE(std::isinf(false_alarms::Log10BinomialTail(10, 11, 0.3)));
  // Half of 180 columns by chance at p = 0.1: far below one in 10^30.
  EXPECT_LT(false_alarms::Log10BinomialTail(180, 90, 0.1), -30.0);
  // Taller traces and finer tolerance mean more tests.
  EXPECT_GT(false_alarms::Log10TestsPerMetre(1.0, 374), false_alarms::Log10TestsPerMetre(1.5, 374));
  EXPECT_GT(false_alarms::Log10TestsPerMetre(1.5, 374), false_alarms::Log10TestsPerMetre(1.5, 100));
}

}  // namespace

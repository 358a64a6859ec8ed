// Planes found in developed lines, against the planes the lines were drawn from.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "picking_fixture.h"

namespace {

using picktest::AngleApart;
using picktest::PickRun;
using picktest::SPlane;

// Every test here shares this setup: 720 pixels go with 0.25 mm lines and 360 with 0.5 mm, sign +1
// runs deeper and -1 raised, and the 66 mm diameter is the same 66 that SinglePlane uses to turn a
// dip into a trace height.
SPickerSetup RunSetup(int pixels, int sign) {
  SPickerSetup s;
  s.pixelsPerLine = pixels;
  s.lineStepUm = pixels == 720 ? 250 : 500;
  s.directionSign = sign;
  s.holeDiameterMm = 66.0;
  s.modeLetter = 'M';
  // Direction undoes this reference by adding 90, so a plane drawn with phase 317 should be picked
  // with dip direction 47.
  s.referenceDeg = -90.0;
  return s;
}

// Dip direction of a plane drawn with its deepest point at image angle phase
// (rotation 0, reference -90).
double Direction(double phaseDeg) { return std::fmod(phaseDeg + 90.0, 360.0); }

// One table row: the true dip, the image angle of the deepest point, the line width, the run
// direction, and whether the plane is drawn as a dark band or as a step between rocks.
struct SingleCase {
  double dipDeg;
  double phaseDeg;
  int pixels;
  int sign;
  bool fracture;
};

class SinglePlane : public ::testing::TestWithParam<SingleCase> {};

TEST_P(SinglePlane, IsFoundOnceWithinTheGoals) {
  const SingleCase c = GetParam();
  const SPickerSetup setup = RunSetup(c.pixels, c.sign);
  // The trace height is diameter × tan(dip): 45° gives 66 mm and 80° gives about 374 mm.
  const double height = 66.0 * std::tan(c.dipDeg * picktest::kPi / 180);
  // The centre lies height/2 + 40 mm below the run's start and the run ends height + 80 mm below
  // it, so the whole trace is inside with 40 mm of plain rock on each side; at 45° that is a
  // centre at 1073 mm in a run from 1000 to 1146 mm.
  const SPlane plane{1000.0 + height / 2 + 40, height, c.phaseDeg, c.fracture};
  const std::vector<SPlanePick> picks = PickRun({plane}, setup, 1000.0, 1000.0 + height + 80);
  ASSERT_EQ(picks.size(), 1u) << picks[0].depthUm << " " << picks[0].heightMm << " " << picks[0].phaseDeg << " / "
                              << picks[1].depthUm << " " << picks[1].heightMm << " " << picks[1].phaseDeg;
  const SPlanePick& p = picks[0];
  EXPECT_NEAR(p.depthUm / 1000, plane.centreMm, 1.0);
  EXPECT_NEAR(p.dipDeg, c.dipDeg, 1.0);
  EXPECT_NEAR(p.heightMm, height, 1.5);
  // Only the 5° rows get the 6° allowance, because every other dip in the table is 10 or more.
  EXPECT_LE(AngleApart(p.dipDirectionDeg, Direction(c.phaseDeg)), c.dipDeg >= 10 ? 2.0 : 6.0);
  EXPECT_EQ(p.kind, c.fracture ? EPlaneKind::Fracture : EPlaneKind::Boundary);
  EXPECT_GT(p.coverage, 0.9);
  EXPECT_GT(p.confidence, 0.3);
  EXPECT_LT(p.log10Nfa, -2.0);
}

// 8 dips × 4 phases × 2 widths × 2 directions give 128 cases. k counts 0 to 15 within each dip, so
// the kind alternates from row to row and odd dips start on the other kind: dip 5, phase 30, 720,
// down is a boundary, and the same row raised is a fracture.
std::vector<SingleCase> SingleCases() {
  std::vector<SingleCase> cases;
  for (double dip : {5.0, 10.0, 20.0, 30.0, 45.0, 60.0, 70.0, 80.0}) {
    int k = 0;
    for (double phase : {30.0, 125.0, 222.0, 317.0}) {  // one in each quadrant
      for (int pixels : {720, 360}) {
        for (int sign : {1, -1}) {
          cases.push_back({dip, phase, pixels, sign, (k++ + static_cast<int>(dip)) % 2 == 0});
        }
      }
    }
  }
  return cases;
}

// Names come out like dip5_phase30_720_down_boundary; each combination of dip, phase, width and
// direction occurs only once, so no two names clash.
std::string CaseName(const ::testing::TestParamInfo<SingleCase>& info) {
  const SingleCase& c = info.param;
  return "dip" + std::to_string(static_cast<int>(c.dipDeg)) + "_phase" + std::to_string(static_cast<int>(c.phaseDeg)) +
         "_" + std::to_string(c.pixels) + (c.sign > 0 ? "_down" : "_up") + (c.fracture ? "_fracture" : "_boundary");
}

INSTANTIATE_TEST_SUITE_P(Table, SinglePlane, ::testing::ValuesIn(SingleCases()), CaseName);

TEST(PlanePicker, TwoCrossingPlanesAreBothFound) {
  for (int pixels : {720, 360}) {
    SCOPED_TRACE(pixels);
    // The fracture's trace spans 1170 to 1230 mm and the boundary's spans 1191.5 to 1216.5 mm. At
    // image angle 40 the fracture lies below the boundary and at 220 it lies above it, so the two
    // curves cross.
    const std::vector<SPlane> planes = {{1200.0, 60.0, 40.0, true}, {1204.0, 25.0, 230.0, false}};
    const std::vector<SPlanePick> picks = PickRun(planes, RunSetup(pixels, 1), 1100.0, 1300.0);
    ASSERT_EQ(picks.size(), 2u);
    for (const SPlane& plane : planes) {
      bool found = false;
      // A plane counts as found when any pick lies within 1.5 mm in depth, 2 mm in height and 3°
      // in direction; picks are not paired one to one.
      for (const SPlanePick& p : picks)
        found |= std::abs(p.depthUm / 1000 - plane.centreMm) < 1.5 && std::abs(p.heightMm - plane.heightMm) < 2.0 &&
                 AngleApart(p.dipDirectionDeg, Direction(plane.phaseDeg)) < 3.0;
      EXPECT_TRUE(found) << plane.centreMm;
    }
  }
}

TEST(PlanePicker, ClosePlanesAreKeptApart) {
  // Two parallel-ish fractures 8 mm apart and a boundary 8 mm below them.
  const std::vector<SPlane> planes = {
      {1200.0, 20.0, 90.0, true}, {1208.0, 24.0, 100.0, true}, {1216.0, 22.0, 300.0, false}};
  const std::vector<SPlanePick> picks = PickRun(planes, RunSetup(720, 1), 1150.0, 1280.0);
  ASSERT_EQ(picks.size(), 3u);
  // Picks are paired with planes by index, so this relies on them coming back in depth order,
  // shallowest first.
  for (std::size_t i = 0; i < planes.size(); ++i) {
    EXPECT_NEAR(picks[i].depthUm / 1000, planes[i].centreMm, 1.0);
    EXPECT_NEAR(picks[i].heightMm, planes[i].heightMm, 1.5);
  }
}

TEST(PlanePicker, PlanesCutByTheRunsStartAndEndAreFoundFromWhatWasSeen) {
  // Each trace is seen on about 70 % of the circumference.
  const double height = 80.0;
  // The run starts 12 mm below the first centre, which cuts off the upper 28 mm of its 80 mm
  // trace, and ends 12 mm above the second centre, which cuts off its lower 28 mm.
  const std::vector<SPlane> planes = {{1012.0, height, 70.0, true}, {1188.0, height, 250.0, false}};
  for (int sign : {1, -1}) {
    SCOPED_TRACE(sign);
    const std::vector<SPlanePick> picks = PickRun(planes, RunSetup(720, sign), 1000.0, 1200.0);
    ASSERT_EQ(picks.size(), 2u);
    for (const SPlane& plane : planes) {
      bool found = false;
      for (const SPlanePick& p : picks) {
        if (std::abs(p.depthUm / 1000 - plane.centreMm) > 3.0) continue;
        found = true;
        EXPECT_NEAR(p.heightMm, height, 3.0);
        EXPECT_LE(AngleApart(p.dipDirectionDeg, Direction(plane.phaseDeg)), 3.0);
        EXPECT_LT(p.coverage, 0.85);
        EXPECT_GE(p.coverage, 0.5);
      }
      EXPECT_TRUE(found) << plane.centreMm;
    }
  }
}

TEST(PlanePicker, LessThanHalfTheCircumferenceIsNoPick) {
  // Centre 20 mm above the run's start: the part below the start is a third of the turn.
  const std::vector<SPlanePick> picks = PickRun({{980.0, 80.0, 70.0, true}}, RunSetup(720, 1), 1000.0, 1150.0);
  EXPECT_TRUE(picks.empty());
}

TEST(PlanePicker, NoiseAloneGivesNoPick) {
  for (int pixels : {720, 360}) {
    for (double noise : {0.0, 25.0}) {
      SCOPED_TRACE(testing::Message() << pixels << " px, noise " << noise);
      // Grain alone, then grain with noise of sigma 25, over 4001 lines at 720 pixels or 2001
      // lines at 360.
      const std::vector<SPlanePick> picks = PickRun({}, RunSetup(pixels, 1), 0.0, 1000.0, noise);
      EXPECT_TRUE(picks.empty()) << picks.size() << " picks, first at " << picks[0].depthUm;
    }
  }
}

TEST(PlanePicker, GivesPicksOutWhileTheRunGoesOnAndKeepsItsMemory) {
  const SPickerSetup setup = RunSetup(720, 1);
  CPlanePicker picker(setup);
  std::vector<std::uint8_t> line(720 * 3);
  std::vector<SPlane> planes;
  // Twenty planes 90 mm apart from 100 to 1810 mm, with heights cycling from 20 to 60 mm; the last
  // one ends at 1840 mm, inside the 2000 mm run.
  for (int k = 0; k < 20; ++k) planes.push_back({100.0 + 90.0 * k, 20.0 + k % 5 * 10, 37.0 * k, k % 2 == 0});
  std::size_t early = 0, afterHalfAMetre = 0;
  int seenBeforeEnd = 0;
  for (int i = 0; i < 8000; ++i) {  // 2 m
    const double depth = i * 0.25;
    picktest::DrawLine(planes, 720, depth, 0, line.data());
    picker.AddLine(static_cast<std::int32_t>(depth * 1000), line.data());
    // TakePicks drains whatever the picker has settled so far; the final total of 20 shows that a
    // pick given out during the run is never given out again.
    seenBeforeEnd += static_cast<int>(picker.TakePicks().size());
    if (i == 400) early = picker.WorkingBytes();
    if (i == 2000) afterHalfAMetre = picker.WorkingBytes();
  }
  EXPECT_GE(seenBeforeEnd, 18);  // all but the last ones before the run ends
  EXPECT_GT(early, 0u);
  // Memory after 2 m is what it was after half a metre (the window of edges is full by then).
  EXPECT_LE(picker.WorkingBytes(), afterHalfAMetre * 5 / 4);
  picker.Finish();
  EXPECT_EQ(seenBeforeEnd + static_cast<int>(picker.TakePicks().size()), 20);
}

TEST(PlanePicker, LinesThatRepeatOrSkipKeepTheDepths) {
  // Every tenth line is delivered twice and lines are missing now and then:
  // a repeated depth is ignored, a gap is bridged with the last line.
  const SPickerSetup setup = RunSetup(720, 1);
  CPlanePicker picker(setup);
  std::vector<std::uint8_t> line(720 * 3);
  const std::vector<SPlane> planes = {{1100.0, 30.0, 100.0, true}, {1200.0, 50.0, 300.0, false}};
  for (int i = 0; i < 1200; ++i) {
    // Of the 1200 indices, 33 are dropped (5, 42, 79, ...), each leaving a 0.5 mm jump. An index
    // that is both dropped and due for a repeat, such as 190, is not sent at all.
    if (i % 37 == 5) continue;
    const double depth = 1000.0 + i * 0.25;
    picktest::DrawLine(planes, 720, depth, 0, line.data());
    picker.AddLine(static_cast<std::int32_t>(depth * 1000), line.data());
    if (i % 10 == 0) picker.AddLine(static_cast<std::int32_t>(depth * 1000), line.data());
  }
  picker.Finish();
  const std::vector<SPlanePick> picks = picker.TakePicks();
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_NEAR(picks[0].depthUm / 1000, 1100.0, 1.0);
  EXPECT_NEAR(picks[1].depthUm / 1000, 1200.0, 1.0);
}

}  // namespace

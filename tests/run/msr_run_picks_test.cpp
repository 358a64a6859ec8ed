// Planes found during a run on the simulated unit and handed to the screen,
// only when live picking is switched on.
#include <gtest/gtest.h>

#include <cmath>

#include "picking/record_picks.h"
#include "run_fixture.h"
#include "sim/sim_pick_score.h"
#include "sim/sim_wall.h"

namespace {

class MsrRunPicksTest : public RunFixture {
 protected:
  // A lowered run of 360-pixel lines (the faster measuring speed) for `ms` of the fake clock.
  void Run(bool live, int ms, bool record = false) {
    params.msr = 0x0000;
    run.SetLivePicking(live);
    ConfirmSetup();
    start = unit.DepthUm();
    StartRun(record, false);
    RunFor(ms);
    run.Stop();
    ASSERT_TRUE(RunUntilIdle());
    end = unit.DepthUm();
  }
  std::int32_t start = 0, end = 0;
};

TEST_F(MsrRunPicksTest, NothingIsPickedWhileLivePickingIsOff) {
  Run(false, 20000);
  EXPECT_GT(end - start, 100000);
  EXPECT_TRUE(screen.traces.empty());
}

TEST_F(MsrRunPicksTest, PlanesOfTheWallShowOnTheStripWithLivePicking) {
  Run(true, 30000);
  // Every trace shown is a plane of the wall the unit's camera looks at, and
  // each plane well inside the run is shown.
  const CSimWall wall;
  const std::vector<SSimPlane> planes = wall.Planes(start / CSimWall::kRowUm - 2000, end / CSimWall::kRowUm + 2000);
  int inside = 0;
  for (const SSimPlane& p : planes) {
    const double margin = std::max(5000.0, 0.2 * p.heightMm * 1000);
    inside += p.centreUm > start + margin && p.centreUm < end - margin ? 1 : 0;
  }
  ASSERT_GE(inside, 2) << start << " .. " << end;
  EXPECT_GE(static_cast<int>(screen.traces.size()), inside);
  for (const auto& t : screen.traces) {
    bool known = false;
    for (const SSimPlane& p : planes)
      known |= std::abs(p.centreUm - t[0]) < 5000 && std::abs(p.heightMm - t[1]) < 3.0;
    EXPECT_TRUE(known) << t[0] << " um, " << t[1] << " mm";
  }
}

// The planes of a run recorded through the whole device link, as vorlx picks reads them.
TEST_F(MsrRunPicksTest, ARecordedRunIsPickedWithinTheGoals) {
  Run(false, 30000, true);
  exporter.End();
  CVorlFile file;
  ASSERT_TRUE(file.Open(dir.Folder() + "000.vorlx")) << file.FailureText();
  std::vector<SPlanePick> picks;
  std::string reason;
  ASSERT_TRUE(PickRecordFile(file, picks, reason)) << reason;
  const SPickerSetup setup = PickerSetupFor(file);
  const CPickOrientation orientation(setup.holeDiameterMm, setup.rotationDeg, setup.modeLetter, setup.referenceDeg);
  const CSimWall wall;
  const SSimPickScore score = ScoreSimPicks(wall, file.StartUm(), file.EndUm(), picks, orientation);
  ASSERT_GE(score.planes, 2) << file.StartUm() << " .. " << file.EndUm();
  EXPECT_EQ(score.Recall(), 1.0);
  EXPECT_EQ(score.Precision(), 1.0);
  EXPECT_LE(score.maxDipError, 2.0);
  EXPECT_LE(score.maxDirectionError, 5.0);
  EXPECT_LE(score.maxDepthErrorMm, 5.0);
}

}  // namespace

/*
 * Checks three things. First, how snapshot file names of one run are read into depths in
 * micrometres. Second, how those snapshots are found beside a record file and sorted by depth.
 * Third, how CViewScale turns a zoom into horizontal and vertical factors, a line decimation and
 * azimuths.
 */
#include "viewer/run_snapshots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "viewer/view_scale.h"

namespace {

// One name to parse: whether it belongs to run "012", and the depth in micrometres expected when
// it does.
struct SNameCase {
  const char* name;
  bool run;
  std::int64_t depthUm;
};

TEST(RunSnapshots, NamesOfTheRunAndTheirDepths) {
  // Accepted names carry a depth with exactly three decimals, possibly negative, and may have a
  // dash and one or more digits before ".jpg" that leave the depth alone. Any other run, count of
  // decimals, suffix or extension is refused.
  const SNameCase cases[] = {
      {"012_0.250.jpg", true, 250000},      {"012_12.345.jpg", true, 12345000},
      {"012_-0.012.jpg", true, -12000},     {"012_1.500-1.jpg", true, 1500000},
      {"012_1.500-12.jpg", true, 1500000},  {"013_1.500.jpg", false, 0},
      {"012.jpg", false, 0},                {"012_part01.jpg", false, 0},
      {"012_1.50.jpg", false, 0},           {"012_1.500-.jpg", false, 0},
      {"012_1.500x.jpg", false, 0},         {"012_1.500.png", false, 0},
      {"0120_1.500.jpg", false, 0},         {"012_a.500.jpg", false, 0},
  };
  for (const SNameCase& c : cases) {
    std::int64_t depth = 0;
    // The depth is checked only for accepted names, because a refused name gives no depth to
    // compare.
    EXPECT_EQ(SnapshotDepthOf(c.name, "012", &depth), c.run) << c.name;
    if (c.run) {
      EXPECT_EQ(depth, c.depthUm) << c.name;
    }
  }
}

TEST(RunSnapshots, FoundBesideTheRecordFileInDepthOrder) {
  CTempDir dir;
  for (const char* name : {"012_2.000.jpg", "012_0.500.jpg", "012_0.500-1.jpg", "011_1.000.jpg", "012.jpg"})
    std::ofstream(dir.Path() / name) << "x";
  // A directory that is named like a snapshot must still be skipped.
  std::filesystem::create_directory(dir.Path() / "012_1.000.jpg");  // a folder is no snapshot
  // The record file itself need not exist: its folder and its stem "012" are what the search uses.
  const auto found = FindViewerSnapshots((dir.Path() / "012.vorlx").string());
  // Three files are found: 0.500-1, 0.500 and 2.000. Run 011, the bare "012.jpg" and the folder
  // are left out.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(std::filesystem::path(found[0].path).filename(), "012_0.500-1.jpg");
  EXPECT_EQ(std::filesystem::path(found[1].path).filename(), "012_0.500.jpg");
  EXPECT_EQ(found[2].depthUm, 2000000);
  // A folder that does not exist gives an empty list rather than an error.
  EXPECT_TRUE(FindViewerSnapshots((dir.Path() / "gone" / "012.vorlx").string()).empty());
}

TEST(ViewScale, ZoomsAndTheirDecimation) {
  // 720 pixels fitted into 360 gives 0.5 both ways, so only every second line is drawn.
  const SViewScale fit = CViewScale::For(EViewZoom::kFitWidth, 720, 360, 250);
  EXPECT_DOUBLE_EQ(fit.x, 0.5);
  EXPECT_DOUBLE_EQ(fit.y, 0.5);
  EXPECT_EQ(fit.every, 2);
  // Two-to-one doubles the pixels whatever the width and draws every line.
  const SViewScale two = CViewScale::For(EViewZoom::kTwoToOne, 360, 1000, 500);
  EXPECT_DOUBLE_EQ(two.x, 2.0);
  EXPECT_EQ(two.every, 1);
  // Compressed: 2 mm of depth per screen row, whatever the line step.
  EXPECT_EQ(CViewScale::For(EViewZoom::kDepthCompressed, 720, 720, 250).every, 8);
  // At 500 um a line, 2 mm is 4 lines; at 250 um a line it is 8.
  EXPECT_EQ(CViewScale::For(EViewZoom::kDepthCompressed, 360, 720, 500).every, 4);
  EXPECT_DOUBLE_EQ(CViewScale::For(EViewZoom::kDepthCompressed, 360, 720, 500).x, 2.0);
}

TEST(ViewScale, AzimuthStartsAtTheReferenceAngleAndWraps) {
  // Column 180 of 720 is a quarter turn, 90 degrees.
  EXPECT_DOUBLE_EQ(CViewScale::FromLeftEdge(180, 720), 90.0);
  // The reference angle is added and the sum is wrapped into 0 to 360. Column 0 with -90 gives
  // 270, column 180 of 720 gives 0, and 360 of 360 plus 45 wraps to 45.
  EXPECT_DOUBLE_EQ(CViewScale::Azimuth(0, 720, -90.0), 270.0);
  EXPECT_DOUBLE_EQ(CViewScale::Azimuth(180, 720, -90.0), 0.0);
  EXPECT_DOUBLE_EQ(CViewScale::Azimuth(90, 360, 0.0), 90.0);
  EXPECT_DOUBLE_EQ(CViewScale::Azimuth(360, 360, 45.0), 45.0);
}

}  // namespace

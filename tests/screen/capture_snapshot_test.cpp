// Snapshot names, their uniqueness, the run's numbering and the result text,
// written into a temporary record folder.
#include "screen/capture_snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "imaging/frame_to_ring_bitmap.h"
#include "imaging/vw_capture.h"
#include "jpeg_test_decode.h"
#include "support/temp_dir.h"

namespace {

class SnapshotTest : public ::testing::Test {
 protected:
  SnapshotTest() {
    SmplCirParam circle;  // centre of the frame, diameter 400
    EXPECT_TRUE(ring.Init(106, 124, circle, 12));  // red circle
    // A mid-grey frame, so a red circle would stand out in the file.
    std::vector<std::uint8_t> frame(kFrameBufferBytes, 0x80);
    EXPECT_TRUE(ring.ConvertFrame(frame));
    ring.Circle().SetThickness(7, true);  // wide enough to survive the JPEG
    ring.SetCircleVisible(true);
    snapshot.SetFolder(dir.Folder());
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir.Path() / name); }

  CTempDir dir;
  CVwCapture ring;
  std::vector<std::string> texts;
  SLocalTime now{2026, 3, 4, 5, 6, 7};
  CCaptureSnapshot snapshot{ring, [this](const std::string& t) { texts.push_back(t); },
                            [this] { return now; }};
};

TEST_F(SnapshotTest, OutsideARunNamesCarryDateTimeAndDepthAndRepeatsGetANumber) {
  EXPECT_TRUE(snapshot.Take(1.234));
  EXPECT_TRUE(snapshot.Take(1.234));
  EXPECT_TRUE(snapshot.Take(1.234));
  EXPECT_TRUE(Exists("20260304-050607_1.234.jpg"));
  EXPECT_TRUE(Exists("20260304-050607_1.234-1.jpg"));
  EXPECT_TRUE(Exists("20260304-050607_1.234-2.jpg"));
  EXPECT_EQ(texts, (std::vector<std::string>{"OK", "OK", "OK"}));
}

TEST_F(SnapshotTest, NamesFromDepthAndRunNumber) {
  struct Case { bool inRun; int run; double depth; const char* name; };
  const Case cases[] = {
      {false, 0, -0.012, "20260304-050607_-0.012"},
      {false, 0, 0.0, "20260304-050607_0.000"},
      {true, 7, 0.25, "007_0.250"},
      {true, 12, 1.234, "012_1.234"},
      {true, 1000, 2.0, "1000_2.000"},
  };
  for (const Case& c : cases) {
    if (c.inRun) snapshot.StartRun(c.run); else snapshot.StopRun();
    EXPECT_EQ(snapshot.BaseName(c.depth), c.name);
  }
}

TEST_F(SnapshotTest, DuringARunTheTextCountsAndTheCountRestartsWithTheNextRun) {
  snapshot.StartRun(7);
  EXPECT_TRUE(snapshot.Take(0.25));
  EXPECT_TRUE(snapshot.Take(0.25));
  EXPECT_TRUE(Exists("007_0.250.jpg"));
  EXPECT_TRUE(Exists("007_0.250-1.jpg"));
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2"}));
  snapshot.StopRun();
  snapshot.StartRun(8);
  EXPECT_EQ(snapshot.Count(), 0);
}

TEST_F(SnapshotTest, AFailedWriteSaysNgOutsideARunAndNothingDuringOne) {
  snapshot.SetFolder((dir.Path() / "gone").string());
  EXPECT_FALSE(snapshot.Take(1.0));
  EXPECT_EQ(texts, (std::vector<std::string>{"NG"}));
  snapshot.StartRun(3);
  EXPECT_FALSE(snapshot.Take(1.0));
  EXPECT_EQ(texts.size(), 1u);
  EXPECT_EQ(snapshot.Count(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(SnapshotTest, ATakenNameIsNeverOverwrittenNotEvenThroughADanglingLink) {
  std::ofstream(dir.Path() / "20260304-050607_1.000.jpg") << "keep";
  std::filesystem::create_symlink(dir.Path() / "nowhere", dir.Path() / "20260304-050607_1.000-1.jpg");
  EXPECT_EQ(snapshot.MakeUniquePath("20260304-050607_1.000"), dir.Folder() + "20260304-050607_1.000-2.jpg");
  EXPECT_TRUE(snapshot.Take(1.0));
  std::ifstream kept(dir.Path() / "20260304-050607_1.000.jpg");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "keep");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "nowhere"));
}

TEST_F(SnapshotTest, OutsideARunTheFileNeverShowsTheCircleAndTheViewKeepsIt) {
  ASSERT_TRUE(snapshot.Take(1.0));
  EXPECT_TRUE(ring.CircleVisible());
  const DecodedJpeg jpeg = DecodeJpegFile((dir.Path() / "20260304-050607_1.000.jpg").string());
  ASSERT_TRUE(jpeg.ok);
  ASSERT_EQ(jpeg.width, 482);
  // The circle's leftmost point: square column 41, row 241.
  const std::uint8_t* px = jpeg.At(41, 241);
  EXPECT_NEAR(px[0], 0x80, 12);
  EXPECT_NEAR(px[1], 0x80, 12);
  // During a run the flag is left as it is: the view hides the circle itself.
  snapshot.StartRun(1);
  ASSERT_TRUE(snapshot.Take(1.0));
  const DecodedJpeg withCircle = DecodeJpegFile((dir.Path() / "001_1.000.jpg").string());
  ASSERT_TRUE(withCircle.ok);
  EXPECT_GT(withCircle.At(41, 241)[0], 0xC0);
  EXPECT_LT(withCircle.At(41, 241)[1], 0x60);
}

}  // namespace

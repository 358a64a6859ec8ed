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
  std::vector<bool> countsOfARun;  // per text: it counts a run's snapshots (the view keeps it)
  SLocalTime now{2026, 3, 4, 5, 6, 7};
  CCaptureSnapshot snapshot{ring,
                            [this](const std::string& t, bool inRun) {
                              texts.push_back(t);
                              countsOfARun.push_back(inRun);
                            },
                            [this] { return now; }};
};

// The three are queued before the first is written: a name still to be written counts as taken.
TEST_F(SnapshotTest, OutsideARunNamesCarryDateTimeAndDepthAndRepeatsGetANumber) {
  EXPECT_TRUE(snapshot.Take(1.234));
  EXPECT_TRUE(snapshot.Take(1.234));
  EXPECT_TRUE(snapshot.Take(1.234));
  snapshot.Flush();
  EXPECT_TRUE(Exists("20260304-050607_1.234.jpg"));
  EXPECT_TRUE(Exists("20260304-050607_1.234-1.jpg"));
  EXPECT_TRUE(Exists("20260304-050607_1.234-2.jpg"));
  EXPECT_EQ(texts, (std::vector<std::string>{"OK", "OK", "OK"}));
  EXPECT_EQ(countsOfARun, (std::vector<bool>{false, false, false}));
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
  snapshot.Flush();
  EXPECT_TRUE(Exists("007_0.250.jpg"));
  EXPECT_TRUE(Exists("007_0.250-1.jpg"));
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(countsOfARun, (std::vector<bool>{true, true}));
  snapshot.StopRun();
  snapshot.StartRun(8);
  EXPECT_EQ(snapshot.Count(), 0);
}

TEST_F(SnapshotTest, AFailedWriteSaysNgOutsideARunAndNothingDuringOne) {
  snapshot.SetFolder((dir.Path() / "gone").string());
  EXPECT_TRUE(snapshot.Take(1.0));
  snapshot.Flush();
  EXPECT_EQ(texts, (std::vector<std::string>{"NG"}));
  snapshot.StartRun(3);
  EXPECT_TRUE(snapshot.Take(1.0));
  snapshot.Flush();
  EXPECT_EQ(texts.size(), 1u);
  EXPECT_EQ(snapshot.Count(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(SnapshotTest, ATakenNameIsNeverOverwrittenNotEvenThroughADanglingLink) {
  std::ofstream(dir.Path() / "20260304-050607_1.000.jpg") << "keep";
  std::filesystem::create_symlink(dir.Path() / "nowhere", dir.Path() / "20260304-050607_1.000-1.jpg");
  EXPECT_EQ(snapshot.MakeUniquePath("20260304-050607_1.000"), dir.Folder() + "20260304-050607_1.000-2.jpg");
  EXPECT_TRUE(snapshot.Take(1.0));
  snapshot.Flush();
  std::ifstream kept(dir.Path() / "20260304-050607_1.000.jpg");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "keep");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "nowhere"));
}

TEST_F(SnapshotTest, OutsideARunTheFileNeverShowsTheCircleAndTheViewKeepsIt) {
  ASSERT_TRUE(snapshot.Take(1.0));
  EXPECT_TRUE(ring.CircleVisible());
  snapshot.Flush();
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
  snapshot.Flush();
  const DecodedJpeg withCircle = DecodeJpegFile((dir.Path() / "001_1.000.jpg").string());
  ASSERT_TRUE(withCircle.ok);
  EXPECT_GT(withCircle.At(41, 241)[0], 0xC0);
  EXPECT_LT(withCircle.At(41, 241)[1], 0x60);
}

// The file is written behind the caller's back: the ring may change at once, and
// a result that comes after its run has ended counts for that run, never the next.
TEST_F(SnapshotTest, TheFileHoldsThePictureOfThePressAndLateResultsStayWithTheirRun) {
  snapshot.StartRun(4);
  ASSERT_TRUE(snapshot.Take(2.0));
  std::vector<std::uint8_t> white(kFrameBufferBytes, 0xFF);
  ASSERT_TRUE(ring.ConvertFrame(white));  // the next frame, before the file is written
  snapshot.StopRun();
  snapshot.Flush();
  EXPECT_EQ(texts, (std::vector<std::string>{"1"}));
  const DecodedJpeg jpeg = DecodeJpegFile((dir.Path() / "004_2.000.jpg").string());
  ASSERT_TRUE(jpeg.ok);
  EXPECT_NEAR(jpeg.At(241, 300)[1], 0x80, 12);  // the grey of the press, not the white after it

  snapshot.StartRun(5);
  ASSERT_TRUE(snapshot.Take(2.0));
  snapshot.StartRun(6);  // the next run starts before run 5's file is collected
  snapshot.Flush();
  EXPECT_EQ(snapshot.Count(), 0);
  EXPECT_EQ(texts.size(), 1u);
  EXPECT_TRUE(Exists("005_2.000.jpg"));
}

// The end of the program: what is still queued is written, not dropped.
TEST_F(SnapshotTest, QueuedFilesAreWrittenWhenTheSnapshotsEnd) {
  {
    CCaptureSnapshot last{ring, [](const std::string&, bool) {}, [this] { return now; }};
    last.SetFolder(dir.Folder());
    last.StartRun(9);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(last.Take(3.0));
  }
  for (const char* name : {"009_3.000.jpg", "009_3.000-1.jpg", "009_3.000-2.jpg", "009_3.000-3.jpg", "009_3.000-4.jpg"})
    EXPECT_TRUE(DecodeJpegFile((dir.Path() / name).string()).ok) << name;
}

TEST(SnapshotWithoutImage, SaysNgAtOnceOutsideARun) {
  CVwCapture ring;  // never initialised: nothing to copy
  std::vector<std::string> texts;
  CCaptureSnapshot snapshot{ring, [&](const std::string& t, bool) { texts.push_back(t); }};
  EXPECT_FALSE(snapshot.Take(1.0));
  EXPECT_EQ(texts, (std::vector<std::string>{"NG"}));
}

}  // namespace

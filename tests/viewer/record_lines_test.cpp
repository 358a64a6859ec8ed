/*
 * Checks CRecordLines against record files written by WriteViewerRun and AppendViewerRecords, or
 * assembled from vorltest blocks. The tests cover how rows map to records and depths in each pixel
 * mode and direction, strided reads, following a growing file, a file that disappears, truncated
 * and corrupted files, lost-line counting and older header versions. Rows always stop at whole
 * millimetres; with 250 um lines that means a multiple of four lines.
 */
#include "viewer/record_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "support/temp_dir.h"
#include "vorl_test_files.h"
#include "viewer_runs.h"

namespace fs = std::filesystem;

namespace {

struct SLayoutCase {
  const char* name;
  int pixels;
  int countsPerLine;
  char direction;
};

class RecordLinesLayoutTest : public testing::TestWithParam<SLayoutCase> {
 protected:
  // Each parameter gets its own temporary folder, so every case writes a fresh 007.vorlx.
  CTempDir dir;
};

// Every pixel mode and direction: row 0 is the shallowest line, depth grows with the row, and
// the row shows the record the export puts there.
TEST_P(RecordLinesLayoutTest, RowsRunFromTheShallowestLineDownward) {
  const SLayoutCase& c = GetParam();
  SViewerRun run;
  run.pixels = c.pixels;
  run.countsPerLine = c.countsPerLine;
  run.direction = c.direction;
  run.startDepthM = 3.0;
  run.lines = 1003;
  const std::string path = (dir.Path() / "007.vorlx").string();
  ASSERT_TRUE(WriteViewerRun(path, run));

  CRecordLines lines;
  ASSERT_TRUE(lines.Open(path)) << lines.ErrorText();
  const int step = ViewerRunStepUm(run);
  const int perMm = 1000 / step;
  // Only whole millimetres become rows: at 250 um, perMm is 4, and 1003 lines give 1003 - 3 = 1000
  // rows.
  const int rows = 1003 - 1003 % perMm;
  ASSERT_EQ(lines.Rows(), rows);
  EXPECT_EQ(lines.Pixels(), c.pixels);
  EXPECT_EQ(lines.StepUm(), step);
  EXPECT_EQ(lines.Shallower(), c.direction == 'U');
  // A raised run ends at its start depth, so its upper edge lies above it, for example 3000000 -
  // 1000 * 250 = 2750000 um.
  const std::int64_t upper = c.direction == 'U' ? 3000000 - std::int64_t{rows} * step : 3000000;
  EXPECT_EQ(lines.UpperUm(), upper);
  EXPECT_EQ(lines.DepthOfRow(0), upper);
  EXPECT_EQ(lines.DepthOfRow(10), upper + 10 * step);
  EXPECT_DOUBLE_EQ(lines.RowOfDepth(upper + 25 * step), 25.0);

  // The first row of a raised run shows its last whole-millimetre record, the deepest row its first.
  std::vector<std::uint32_t> pixels(c.pixels);
  for (const int row : {0, 1, rows / 2, rows - 1}) {
    const int record = lines.RecordOfRow(row);
    // In a raised run the order is reversed: with 1000 rows, row 0 shows record 999 and row 999
    // shows record 0.
    EXPECT_EQ(record, c.direction == 'U' ? rows - 1 - row : row);
    ASSERT_TRUE(lines.ReadRecords(record, 1, 1, pixels.data(), c.pixels));
    // The fixture encodes each record's number in its pixel colour, so this checks that the
    // requested record was the one read.
    EXPECT_EQ(FixtureRecordOfRgb(pixels[0]), record);
    EXPECT_EQ(pixels[0] >> 24, 0xFFu) << "opaque";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RecordLinesLayoutTest,
                         testing::Values(SLayoutCase{"lowered_720", 720, 1, 'D'},
                                         SLayoutCase{"raised_720", 720, 1, 'U'},
                                         SLayoutCase{"lowered_360", 360, 2, 'D'},
                                         SLayoutCase{"raised_360", 360, 2, 'U'}),
                         [](const auto& info) { return std::string(info.param.name); });

class RecordLinesTest : public testing::Test {
 protected:
  std::string Write(const SViewerRun& run, const char* name = "012.vorlx") {
    const std::string path = (dir.Path() / name).string();
    EXPECT_TRUE(WriteViewerRun(path, run));
    return path;
  }
  CTempDir dir;
};

TEST_F(RecordLinesTest, SpreadReadsTakeEveryNthRecordInOrder) {
  SViewerRun run;
  run.lines = 400;
  CRecordLines lines;
  ASSERT_TRUE(lines.Open(Write(run)));
  std::vector<std::uint32_t> pixels(720 * 10);
  // Reads 10 records starting at record 20, taking every 8th one, so the records are 20, 28, ...,
  // 92, each into its own 720-pixel slice.
  ASSERT_TRUE(lines.ReadRecords(20, 10, 8, pixels.data(), 720));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(FixtureRecordOfRgb(pixels[i * 720 + 5]), 20 + i * 8);
  // Red carries the column: the line is not mirrored or shifted.
  EXPECT_EQ((pixels[719] >> 16) & 0xFF, 719u * 255 / 720);
  // 400 lines give 400 rows, ending at row 399; two records 8 apart from 395 would need record
  // 403.
  EXPECT_FALSE(lines.ReadRecords(395, 2, 8, pixels.data(), 720)) << "past the last row";
  EXPECT_FALSE(lines.ReadRecords(-1, 1, 1, pixels.data(), 720));
}

TEST_F(RecordLinesTest, RefreshFollowsAGrowingFile) {
  SViewerRun run;
  run.lines = 100;
  const std::string path = Write(run);
  CRecordLines lines;
  ASSERT_TRUE(lines.Open(path));
  EXPECT_EQ(lines.Rows(), 100);
  // Refresh returns true only when the file has changed since the last look.
  EXPECT_FALSE(lines.Refresh()) << "nothing new";
  ASSERT_TRUE(AppendViewerRecords(path, run, 100, 50));
  EXPECT_TRUE(lines.Refresh());
  // 150 % 4 = 2, so 150 - 2 = 148.
  EXPECT_EQ(lines.Rows(), 148) << "whole millimetres of 150 lines at 250 um";
  std::vector<std::uint32_t> pixels(720);
  ASSERT_TRUE(lines.ReadRecords(147, 1, 1, pixels.data(), 720));
  EXPECT_EQ(FixtureRecordOfRgb(pixels[0]), 147);
}

TEST_F(RecordLinesTest, AFileThatVanishesKeepsWhatWasShownAndSaysWhy) {
  SViewerRun run;
  run.lines = 100;
  const std::string path = Write(run);
  CRecordLines lines;
  ASSERT_TRUE(lines.Open(path));
  fs::remove(path);
  EXPECT_FALSE(lines.Refresh());
  // The rows already read stay available after the file is gone; only ErrorText changes.
  EXPECT_EQ(lines.Rows(), 100);
  EXPECT_NE(lines.ErrorText().find("cannot open"), std::string::npos) << lines.ErrorText();
}

TEST_F(RecordLinesTest, TruncatedFileShowsItsWholeRecordsAndCountsTheRest) {
  SViewerRun run;
  run.lines = 40;
  const std::string path = Write(run);
  // 512 bytes of header followed by records of 2164 bytes each, so the resize leaves 37 whole
  // records and 1000 further bytes.
  fs::resize_file(path, 512 + 2164 * 37 + 1000);  // 37 whole records and part of the 38th
  CRecordLines lines;
  ASSERT_TRUE(lines.Open(path)) << lines.ErrorText();
  // 37 records make 9 whole millimetres, 36 rows, and one record past the last millimetre is
  // counted separately from the 1000 loose bytes.
  EXPECT_EQ(lines.Rows(), 36);
  EXPECT_EQ(lines.TrailingBytes(), 1000);
  EXPECT_EQ(lines.RecordsPastLastMm(), 1);
  EXPECT_EQ(lines.LostLines(), 0);
}

TEST_F(RecordLinesTest, LostLinesComeFromTheLastDepthTag) {
  SViewerRun run;
  run.lines = 20;
  const std::string path = Write(run);
  // The last record says it is line 25 (counted from 0): 26 lines were meant, 20 are in the file.
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  // Seeks to the start of record 19, which is the last of the 20.
  f.seekp(512 + 2164 * 19);
  const std::uint32_t tag = 25 * 25;
  // The tag is written big-endian: 625 fills the two low bytes, and the two high bytes are zero.
  const char bytes[4] = {0, 0, static_cast<char>(tag >> 8), static_cast<char>(tag & 0xFF)};
  f.write(bytes, 4);
  f.close();
  CRecordLines lines;
  ASSERT_TRUE(lines.Open(path));
  EXPECT_EQ(lines.LostLines(), 6);
}

struct SBadCase {
  const char* name;
  std::size_t bytes;      // of the file
  const char* reason;     // part of the reader's text
};

class RecordLinesBadTest : public testing::TestWithParam<SBadCase> {
 protected:
  CTempDir dir;
};

TEST_P(RecordLinesBadTest, RefusesWithTheReadersReason) {
  const SBadCase& c = GetParam();
  const std::string path = (dir.Path() / "bad.vorlx").string();
  // A file made only of 'x' bytes: 100 bytes cannot hold a header, and 2000 bytes hold one that is
  // not recognised.
  std::ofstream(path, std::ios::binary) << std::string(c.bytes, 'x');
  CRecordLines lines;
  EXPECT_FALSE(lines.Open(path));
  EXPECT_FALSE(lines.IsOpen());
  // A refused Open leaves the reader closed, with no rows.
  EXPECT_EQ(lines.Rows(), 0);
  EXPECT_NE(lines.ErrorText().find(c.reason), std::string::npos) << lines.ErrorText();
}

INSTANTIATE_TEST_SUITE_P(Files, RecordLinesBadTest,
                         testing::Values(SBadCase{"short", 100, "shorter than the 512-byte header"},
                                         SBadCase{"garbage_header", 2000, "header not recognised"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordLinesMissing, MissingFileAndFolderAreRefused) {
  CTempDir dir;
  CRecordLines lines;
  EXPECT_FALSE(lines.Open((dir.Path() / "none.vorlx").string()));
  EXPECT_NE(lines.ErrorText().find("cannot open"), std::string::npos);
  // Passing the folder itself reaches a different refusal from the missing file above.
  EXPECT_FALSE(lines.Open(dir.Path().string()));
  EXPECT_NE(lines.ErrorText().find("not a regular file"), std::string::npos);
}

}  // namespace

namespace {

struct SVersionCase {
  const char* name;
  vorltest::Block header;
  int version;
  double startM;
};

// Files of the family's older versions read as the reader knows them: the lines under their start
// depth, 360 pixels, 500 um apart (2 counts of 0.25 mm in these headers).
TEST(RecordLinesVersions, EveryVersionTheReaderKnowsIsShown) {
  // The 500 and 715 headers are Header600 with only the fields at offsets 128 and 260 changed, yet
  // each must be read as its own version.
  vorltest::Block v715 = vorltest::Header600();
  vorltest::Put(v715, 128, "BHC-X1  ");
  vorltest::Put(v715, 260, "V7.15");
  vorltest::Block v500 = vorltest::Header600();
  vorltest::Put(v500, 128, "BHC-500 ");
  const SVersionCase cases[] = {
      {"600", vorltest::Header600(), 600, 1.0},
      {"500", v500, 500, 1.0},
      {"715", v715, 715, 1.0},
      {"legacy_100", vorltest::LegacyHeader('A'), 100, 12.5},
      {"legacy_200", vorltest::LegacyHeader('C'), 200, 12.5},
  };
  CTempDir dir;
  for (const SVersionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir.Path() / (std::string(c.name) + ".vorlx");
    ASSERT_TRUE(vorltest::WriteFile(path, c.header, vorltest::Records(10, 1084, 50)));
    CRecordLines lines;
    ASSERT_TRUE(lines.Open(path.string())) << lines.ErrorText();
    EXPECT_EQ(lines.Header().m_formatVersion, c.version);
    EXPECT_EQ(lines.Pixels(), 360);
    EXPECT_EQ(lines.Rows(), 10);
    // 12.5 m for the legacy headers gives 12500000 um.
    EXPECT_EQ(lines.UpperUm(), static_cast<std::int64_t>(c.startM * 1e6));
    std::vector<std::uint32_t> pixels(360 * 10);
    EXPECT_TRUE(lines.ReadRecords(0, 10, 1, pixels.data(), 360));
    EXPECT_EQ(lines.LostLines(), 0);
  }
}

}  // namespace

/*
 * Exercises CheckVorlFile on files written into a temporary directory from the hand-laid
 * format-600 header and generated records. A sound file gives status Sound with no findings. A
 * trailing partial record, depth-tag gaps or an unrecognised header give Problem with findings. A
 * missing path or a directory gives Unreadable. Runs of records with identical pixels only add
 * warnings and leave the status Sound. Each test builds its own file, so none depends on another's
 * order.
 */
#include "record/vorl_check.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/temp_dir.h"
#include "vorl_test_files.h"

namespace {

using Status = VorlCheckResult::Status;

TEST(VorlCheck, SoundFileHasNoFindings) {
  CTempDir dir;
  const auto path = dir.Path() / "000.vorlx";
  // Records(300, 1084, 50) gives 300 records of 1084 bytes whose depth tags run 0, 50, 100, ...,
  // so every tag is the previous one plus the step.
  vorltest::WriteFile(path, vorltest::Header600(), vorltest::Records(300, 1084, 50));
  const VorlCheckResult result = CheckVorlFile(path.string());
  EXPECT_EQ(result.status, Status::Sound);
  EXPECT_TRUE(result.findings.empty());
}

TEST(VorlCheck, TrailingPartialRecordIsReportedWithItsSize) {
  CTempDir dir;
  const auto path = dir.Path() / "001.vorlx";
  // The 700 extra bytes are fewer than one 1084-byte record, so they form a partial record after
  // the three whole ones.
  vorltest::WriteFile(path, vorltest::Header600(), vorltest::Records(3, 1084, 50), 700);
  const VorlCheckResult result = CheckVorlFile(path.string());
  EXPECT_EQ(result.status, Status::Problem);
  EXPECT_EQ(result.trailingBytes, 700);
  ASSERT_EQ(result.findings.size(), 1u);
  EXPECT_NE(result.findings[0].find("700 bytes"), std::string::npos);
}

TEST(VorlCheck, DepthTagGapsAreCountedFromTheFirst) {
  CTempDir dir;
  const auto path = dir.Path() / "002.vorlx";
  vorltest::Block data = vorltest::Records(600, 1084, 50);
  // Record i starts at byte 1084 × i and its depth tag sits at that start, so these offsets
  // address records 0, 300 and 599.
  vorltest::PutTag(data, 0, 10);           // does not start at 0
  vorltest::PutTag(data, 1084 * 300, 1);   // breaks the rule at 300 and 301
  vorltest::PutTag(data, 1084 * 599, 0);   // and at the last record
  vorltest::WriteFile(path, vorltest::Header600(), data);
  const VorlCheckResult result = CheckVorlFile(path.string());
  EXPECT_EQ(result.status, Status::Problem);
  EXPECT_EQ(result.firstTag, 10);
  EXPECT_EQ(result.firstGapIndex, 1);  // 10 + 50 != 50
  // Four breaks in all: record 1 (60 expected after 10), record 300 (1 after 299 × 50), record 301
  // (300 × 50 after 1) and record 599 (0 after 598 × 50).
  EXPECT_EQ(result.gapCount, 4);
  EXPECT_EQ(result.findings.size(), 2u);
}

TEST(VorlCheck, UnrecognisedHeaderIsAProblemAndAMissingFileUnreadable) {
  CTempDir dir;
  const auto bad = dir.Path() / "bad.vorlx";
  // 512 bytes of one repeated value match no known header layout, so the check gets no further
  // than the header.
  vorltest::WriteFile(bad, vorltest::Block(512, 0x41));
  const VorlCheckResult result = CheckVorlFile(bad.string());
  EXPECT_EQ(result.status, Status::Problem);
  ASSERT_EQ(result.findings.size(), 1u);
  EXPECT_NE(result.findings[0].find("not recognised"), std::string::npos);

  EXPECT_EQ(CheckVorlFile((dir.Path() / "none.vorlx").string()).status, Status::Unreadable);
  // A directory is Unreadable like a missing file, not a Problem, because no header bytes can be
  // read from it.
  EXPECT_EQ(CheckVorlFile(dir.Path().string()).status, Status::Unreadable);
}

// Runs of identical records across the seam of two bands of reading and at the file's end are
// whole; records without pixels (the depth tag alone) never count as a possible fill.
TEST(VorlCheck, RepeatedRecordsAcrossBandsAndAtTheEnd) {
  CTempDir dir;
  vorltest::Block header = vorltest::Header600();
  // With 10 pixels a record is the 4-byte depth tag plus 10 × 3 pixel bytes, which is 34, just as
  // 360 pixels give 4 + 1080 = 1084.
  vorltest::Put(header, 108, "0010");  // 10 pixels: 34-byte records
  vorltest::Block data = vorltest::Records(5000, 34, 50);
  // Copying the 30 pixel bytes of record 4096 into records 4094, 4095 and 4097 makes 4094 to 4097
  // one run of four that straddles the step from 4095 to 4096.
  for (int i : {4094, 4095, 4097}) std::memcpy(&data[i * 34 + 4], &data[4096 * 34 + 4], 30);
  // The last two records then match as well, which tests a run that is still open when the file
  // ends.
  std::memcpy(&data[4999 * 34 + 4], &data[4998 * 34 + 4], 30);
  const auto path = dir.Path() / "000.vorlx";
  vorltest::WriteFile(path, header, data);
  const VorlCheckResult result = CheckVorlFile(path.string());
  EXPECT_EQ(result.status, Status::Sound);
  EXPECT_EQ(result.repeatedRuns, 2);
  // A run of n records counts n − 1 repeated lines: 3 for the four-record run and 1 for the
  // closing pair, 4 in all.
  EXPECT_EQ(result.repeatedLines, 4);
  ASSERT_EQ(result.warnings.size(), 2u);
  EXPECT_EQ(result.warnings[0], "records 4094 to 4097 have identical pixels: suspected fill of 3 lines");
  EXPECT_EQ(result.warnings[1], "records 4998 to 4999 have identical pixels: suspected fill of 1 line");

  // Zero pixels leave 4-byte records holding only the tag; their empty pixel parts all compare
  // equal, yet they must give no run and no warning.
  vorltest::Put(header, 108, "0000");
  const auto bare = dir.Path() / "001.vorlx";
  vorltest::WriteFile(bare, header, vorltest::Records(50, 4, 50));
  const VorlCheckResult tagsOnly = CheckVorlFile(bare.string());
  EXPECT_EQ(tagsOnly.repeatedRuns, 0);
  EXPECT_TRUE(tagsOnly.warnings.empty());
}

}  // namespace

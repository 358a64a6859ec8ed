#include "record/vorl_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "support/temp_dir.h"
#include "vorl_test_files.h"

namespace {

using vorltest::Block;

class VorlFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const Block& header, const Block& data = {},
                    std::size_t extra = 0) {
    const auto path = m_dir.Path() / name;
    vorltest::WriteFile(path, header, data, extra);
    return path.string();
  }
  CTempDir m_dir;
};

// Header edits and file sizes against every derived value, literal: the
// header's record size, step and record counts and the reader's depths.
struct DerivedCase {
  const char* name;
  bool legacy;  // the older header instead of the format-600 one
  std::vector<std::pair<std::size_t, const char*>> edits;
  int records;
  int recordSize;  // of the records written (the header may say otherwise)
  std::size_t extra;
  // expected
  int size, step001mm, stored, usable, wholeMm;
  std::int32_t startUm, endUm, lastUm, upperUm, lowerUm;
  int sign;
  bool rgb;
};

void PrintTo(const DerivedCase& c, std::ostream* os) { *os << c.name; }

class VorlFileDerived : public VorlFileTest, public ::testing::WithParamInterface<DerivedCase> {};

TEST_P(VorlFileDerived, FollowFromTheHeaderAndTheFileSize) {
  const DerivedCase& c = GetParam();
  Block header = c.legacy ? vorltest::LegacyHeader('C') : vorltest::Header600();
  for (const auto& [offset, text] : c.edits) vorltest::Put(header, offset, text);
  const std::string path = Write(std::string(c.name) + ".vorlx", header,
                                 vorltest::Records(c.records, c.recordSize, c.step001mm), c.extra);
  CVorlFile file;
  ASSERT_TRUE(file.Open(path)) << file.FailureText();
  EXPECT_EQ(file.RecordSize(), c.size);
  EXPECT_EQ(file.Header().m_recordSize, c.size);
  EXPECT_EQ(file.Header().m_step001mm, c.step001mm);
  EXPECT_EQ(file.StepUm(), c.step001mm * 10);
  EXPECT_EQ(file.StoredRecords(), c.stored);
  EXPECT_EQ(file.UsableLines(), c.usable);
  EXPECT_EQ(file.ReadLimit(), c.usable);
  EXPECT_EQ(file.WholeMmLines(), c.wholeMm);
  EXPECT_EQ(file.StartUm(), c.startUm);
  EXPECT_EQ(file.FirstUm(), c.startUm);
  EXPECT_EQ(file.EndUm(), c.endUm);
  EXPECT_EQ(file.LastUm(), c.lastUm);
  EXPECT_EQ(file.UpperUm(), c.upperUm);
  EXPECT_EQ(file.LowerUm(), c.lowerUm);
  EXPECT_EQ(file.DirectionSign(), c.sign);
  EXPECT_EQ(file.RgbOrder(), c.rgb);
  EXPECT_EQ(file.TrailingBytes(), static_cast<std::int64_t>(c.extra));
  // Asked for every stored record, a read gives the usable ones.
  std::vector<std::uint8_t> all(static_cast<std::size_t>(c.size) * (c.stored + 1));
  EXPECT_EQ(file.ReadRecords(0, c.stored, all.data()), c.stored > 0 ? c.usable : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VorlFileDerived,
    ::testing::Values(
        // 1000 lines of 0.5 mm lowered from 1 m: 1.0 m to 1.5 m.
        DerivedCase{"v360_down", false, {}, 1000, 1084, 0,
                    1084, 50, 1000, 1000, 1000, 1000000, 1500000, 1500000, 1000000, 1500000, 1, false},
        // Raised from 2 m: 1001 x 0.5 mm is not a whole millimetre, 1000 lines are.
        DerivedCase{"v360_up", false, {{55, "U"}, {87, "+0002.000"}}, 1001, 1084, 0,
                    1084, 50, 1001, 1000, 1000, 2000000, 1500000, 1500000, 1500000, 2000000, -1, false},
        // 3 lines of 0.25 mm: (25 x 3 / 100 x 100) / 25 = 0 usable.
        DerivedCase{"v720_3_lines", false, {{108, "0720"}, {47, "001"}, {112, "RGB"}}, 3, 2164, 0,
                    2164, 25, 3, 0, 0, 1000000, 1000000, 1000000, 1000000, 1000000, 1, true},
        // 10 lines of 0.25 mm: 8 cover 2 mm; a partial record after them is ignored.
        DerivedCase{"v720_10_lines", false, {{108, "0720"}, {47, "001"}}, 10, 2164, 100,
                    2164, 25, 10, 8, 8, 1000000, 1002000, 1002000, 1000000, 1002000, 1, false},
        // Step 0.99 mm: 1000 / 990 = 1, every usable line is a whole-millimetre one.
        DerivedCase{"step_99", false, {{47, "003"}, {51, "0.33"}}, 205, 1084, 0,
                    1084, 99, 205, 204, 204, 1000000, 1201960, 1201960, 1000000, 1201960, 1, false},
        // Step 0.3 mm: 10 lines cover 3 mm, the whole-millimetre count drops 10 mod 3.
        DerivedCase{"step_30", false, {{47, "003"}, {51, "0.10"}}, 10, 1084, 0,
                    1084, 30, 10, 10, 9, 1000000, 1003000, 1002700, 1000000, 1002700, 1, false},
        // One byte short of a record: none at all.
        DerivedCase{"one_byte_short", false, {}, 0, 1084, 1083,
                    1084, 50, 0, 0, 0, 1000000, 1000000, 1000000, 1000000, 1000000, 1, false},
        DerivedCase{"header_only", false, {}, 0, 1084, 0,
                    1084, 50, 0, 0, 0, 1000000, 1000000, 1000000, 1000000, 1000000, 1, false},
        // An older header: start depth 12.5 m from its legacy field, always lowered.
        DerivedCase{"legacy_200", true, {}, 20, 1084, 0,
                    1084, 50, 20, 20, 20, 12500000, 12510000, 12510000, 12500000, 12510000, 1, false},
        // A start depth beyond 32 bits saturates instead of overflowing.
        DerivedCase{"huge_start_depth", false, {{87, "+9e99    "}}, 10, 1084, 0,
                    1084, 50, 10, 10, 10, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VorlFileTest, ReadsRecordsInBands) {
  const std::string path = Write("b.vorlx", vorltest::Header600(), vorltest::Records(40, 1084, 50), 17);
  CVorlFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.TrailingBytes(), 17);
  std::vector<std::uint8_t> band(1084 * 16);
  EXPECT_EQ(file.ReadRecords(16, band.data()), 16);
  EXPECT_EQ(CVorlFile::DepthTag(band.data() + 1084 * 15), 15 * 50);
  EXPECT_EQ(file.ReadRecords(32, 16, band.data()), 8);  // only 8 left
  EXPECT_EQ(CVorlFile::DepthTag(band.data()), 32 * 50);
  EXPECT_EQ(band[1084 * 7 + 4], 39);
  EXPECT_EQ(file.ReadRecords(40, 1, band.data()), 0);
  EXPECT_EQ(file.ReadRecords(-1, 1, band.data()), 0);
  EXPECT_EQ(file.ReadRecords(0, 0, band.data()), 0);

  int read = 0;
  const std::uint8_t* loaded = file.LoadRecords(38, 5, &read);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(read, 2);
  EXPECT_EQ(CVorlFile::DepthTag(loaded + 1084), 39 * 50);
}

TEST_F(VorlFileTest, AFailedOpenKeepsTheFileOpenBefore) {
  const std::string good = Write("g.vorlx", vorltest::Header600(), vorltest::Records(10, 1084, 50));
  CVorlFile file;
  ASSERT_TRUE(file.Open(good));
  EXPECT_FALSE(file.Open((m_dir.Path() / "missing.vorlx").string()));
  EXPECT_EQ(file.ErrorCode(), 0);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.UsableLines(), 10);
  std::vector<std::uint8_t> record(1084);
  EXPECT_EQ(file.ReadRecords(9, 1, record.data()), 1);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.ReadRecords(0, 1, record.data()), 0);
}

TEST_F(VorlFileTest, WhatIsNotAFileCannotBeOpened) {
  CVorlFile file;
  EXPECT_FALSE(file.Open(m_dir.Path().string()));
  EXPECT_EQ(file.ErrorCode(), 0);
  EXPECT_EQ(file.Failure(), VorlOpenFailure::NotARegularFile);

  // A FIFO must not hang the open.
  const auto fifo = m_dir.Path() / "pipe.vorlx";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(file.Open(fifo.string()));
  EXPECT_EQ(file.ErrorCode(), 0);

  EXPECT_FALSE(file.Open((m_dir.Path() / "none" / "x.vorlx").string()));
  EXPECT_EQ(file.Failure(), VorlOpenFailure::CannotOpen);
  EXPECT_EQ(file.ErrorCode(), 0);
}

}  // namespace

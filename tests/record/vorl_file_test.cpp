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

TEST_F(VorlFileTest, Derivations360PixelsDownwards) {
  const std::string path = Write("a.vorlx", vorltest::Header600(), vorltest::Records(1000, 1084, 50));
  CVorlFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.RecordSize(), 1084);
  EXPECT_EQ(file.StepUm(), 500);
  EXPECT_EQ(file.UsableLines(), 1000);
  EXPECT_EQ(file.StoredRecords(), 1000);
  EXPECT_EQ(file.DirectionSign(), 1);
  EXPECT_FALSE(file.RgbOrder());
  EXPECT_EQ(file.PixelsPerLine(), 360);
  EXPECT_EQ(file.StartUm(), 1000000);
  EXPECT_EQ(file.EndUm(), 1500000);
  EXPECT_EQ(file.WholeMmLines(), 1000);
  EXPECT_EQ(file.FirstUm(), 1000000);
  EXPECT_EQ(file.LastUm(), 1500000);
  EXPECT_EQ(file.UpperUm(), 1000000);
  EXPECT_EQ(file.LowerUm(), 1500000);
  EXPECT_EQ(file.ReadLimit(), 1000);
  EXPECT_EQ(file.TrailingBytes(), 0);
}

TEST_F(VorlFileTest, UpwardRunCoversTheRangeAboveItsStart) {
  Block header = vorltest::Header600();
  vorltest::Put(header, 55, "U");
  vorltest::Put(header, 87, "+0002.000");
  const std::string path = Write("u.vorlx", header, vorltest::Records(1001, 1084, 50));
  CVorlFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.DirectionSign(), -1);
  EXPECT_EQ(file.UsableLines(), 1000);  // 1001 x 0.5 mm is not a whole millimetre
  EXPECT_EQ(file.EndUm(), 1500000);
  EXPECT_EQ(file.UpperUm(), 1500000);
  EXPECT_EQ(file.LowerUm(), 2000000);
}

TEST_F(VorlFileTest, Derivations720Pixels) {
  Block header = vorltest::Header600();
  vorltest::Put(header, 108, "0720");
  vorltest::Put(header, 47, "001");
  vorltest::Put(header, 112, "RGB");
  const std::string three = Write("3.vorlx", header, vorltest::Records(3, 2164, 25));
  CVorlFile file;
  ASSERT_TRUE(file.Open(three));
  EXPECT_EQ(file.RecordSize(), 2164);
  EXPECT_EQ(file.StepUm(), 250);
  EXPECT_EQ(file.UsableLines(), 0);
  EXPECT_EQ(file.StoredRecords(), 3);
  EXPECT_TRUE(file.RgbOrder());
  std::vector<std::uint8_t> buffer(2164 * 3);
  EXPECT_EQ(file.ReadRecords(3, buffer.data()), 0);  // nothing usable

  // 10 lines of 0.25 mm: 8 cover 2 mm, the whole-millimetre count is 8.
  const std::string ten = Write("10.vorlx", header, vorltest::Records(10, 2164, 25));
  ASSERT_TRUE(file.Open(ten));
  EXPECT_EQ(file.UsableLines(), 8);
  EXPECT_EQ(file.WholeMmLines(), 8);
  EXPECT_EQ(file.EndUm(), 1000000 + 8 * 250);
}

TEST_F(VorlFileTest, WholeMillimetreCountFollowsTheStep) {
  Block header = vorltest::Header600();
  vorltest::Put(header, 47, "003");
  vorltest::Put(header, 51, "0.33");  // step 99 (0.01 mm), 990 um
  const std::string path = Write("s.vorlx", header, vorltest::Records(205, 1084, 99));
  CVorlFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.StepUm(), 990);
  EXPECT_EQ(file.UsableLines(), 204);   // (99*205/100*100)/99
  EXPECT_EQ(file.WholeMmLines(), 204);  // 1000/990 = 1: every line counts
  EXPECT_EQ(file.LastUm(), 1000000 + 204 * 990);
}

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

// Broken files, each named by its defect, and the error open must give.
struct BrokenCase {
  const char* name;
  int errorCode;
  VorlOpenFailure failure;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

Block BrokenHeader(const std::string& defect) {
  Block b = vorltest::Header600();
  if (defect == "empty") return {};
  if (defect == "header_shifted_by_one_byte") return Block(b.begin() + 1, b.end());
  if (defect == "zero_filled_header") return Block(512, 0);
  if (defect == "foreign_model_name") vorltest::Put(b, 128, "XYZ-600 ");
  if (defect == "unknown_version_320") {
    vorltest::Put(b, 128, "BHC-99  ");
    vorltest::Put(b, 260, "V3.20");
  }
  if (defect == "family_name_version_100") {
    vorltest::Put(b, 128, "BHC-99  ");
    vorltest::Put(b, 260, "V1.00");
  }
  if (defect == "bad_format_letter") vorltest::Put(b, 50, "Z");
  if (defect == "zero_counts_per_line") vorltest::Put(b, 47, "000");
  if (defect == "count_length_below_0_01") vorltest::Put(b, 51, "0.00");
  if (defect == "negative_counts_per_line") vorltest::Put(b, 47, "-02");
  return b;
}

class VorlFileBroken : public VorlFileTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(VorlFileBroken, IsRefusedWithTheRightError) {
  const BrokenCase& c = GetParam();
  const std::string path = Write(std::string(c.name) + ".vorlx", BrokenHeader(c.name), vorltest::Records(4, 1084, 50));
  CVorlFile file;
  EXPECT_FALSE(file.Open(path));
  EXPECT_EQ(file.ErrorCode(), c.errorCode);
  EXPECT_EQ(file.Failure(), c.failure);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.FailureText().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Defects, VorlFileBroken,
    ::testing::Values(BrokenCase{"empty", 1, VorlOpenFailure::NotRecognised},
                      BrokenCase{"header_shifted_by_one_byte", 1, VorlOpenFailure::NotRecognised},
                      BrokenCase{"zero_filled_header", 1, VorlOpenFailure::NotRecognised},
                      BrokenCase{"foreign_model_name", 1, VorlOpenFailure::NotRecognised},
                      BrokenCase{"unknown_version_320", 1, VorlOpenFailure::NotRecognised},
                      BrokenCase{"family_name_version_100", 1, VorlOpenFailure::NotRecognised},
                      BrokenCase{"bad_format_letter", 1, VorlOpenFailure::NotRecognised},
                      BrokenCase{"zero_counts_per_line", 1, VorlOpenFailure::ZeroStep},
                      BrokenCase{"count_length_below_0_01", 1, VorlOpenFailure::ZeroStep},
                      BrokenCase{"negative_counts_per_line", 1, VorlOpenFailure::ZeroStep}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VorlFileTest, ShortFilesAreTooShortNotUnrecognised) {
  // Header cut short with nothing after it: fewer than 512 bytes in all.
  const auto path = m_dir.Path() / "short.vorlx";
  Block b = vorltest::Header600();
  b.resize(100);
  vorltest::WriteFile(path, b);
  CVorlFile file;
  EXPECT_FALSE(file.Open(path.string()));
  EXPECT_EQ(file.ErrorCode(), 1);
  EXPECT_EQ(file.Failure(), VorlOpenFailure::TooShort);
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

TEST_F(VorlFileTest, OneByteShortOfARecordHasNone) {
  const std::string path = Write("1085.vorlx", vorltest::Header600(), {}, 573);
  CVorlFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.FileSize(), 1085);
  EXPECT_EQ(file.StoredRecords(), 0);
  EXPECT_EQ(file.UsableLines(), 0);
  EXPECT_EQ(file.TrailingBytes(), 573);
}

TEST_F(VorlFileTest, LegacyFileOpens) {
  const std::string path = Write("old.vorlx", vorltest::LegacyHeader('C'), vorltest::Records(20, 1084, 50));
  CVorlFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.Header().m_formatVersion, 200);
  EXPECT_EQ(file.StartUm(), 12500000);
  EXPECT_EQ(file.UsableLines(), 20);
  EXPECT_EQ(file.DirectionSign(), 1);
}

TEST_F(VorlFileTest, HugeDepthsSaturateInsteadOfOverflowing) {
  Block header = vorltest::Header600();
  vorltest::Put(header, 87, "+9e99    ");
  const std::string path = Write("h.vorlx", header, vorltest::Records(10, 1084, 50));
  CVorlFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.StartUm(), 2147483647);
  EXPECT_EQ(file.LastUm(), 2147483647);
}

}  // namespace

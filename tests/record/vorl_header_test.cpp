#include "record/vorl_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vorl_test_files.h"

namespace {

using vorltest::Block;

VorlHeaderBlock ToBlock(const Block& bytes) {
  VorlHeaderBlock block{};
  std::memcpy(block.data(), bytes.data(), block.size());
  return block;
}

std::string Field(const VorlHeaderBlock& b, std::size_t offset, std::size_t length) {
  return std::string(reinterpret_cast<const char*>(b.data() + offset), length);
}

CVorlHeader Parsed(const Block& bytes, std::int64_t fileSize = 512) {
  CVorlHeader header;
  EXPECT_EQ(header.Parse(ToBlock(bytes), fileSize), 1);
  return header;
}

void SetDate(CVorlHeader& h) {
  h.m_year = 2024;
  h.m_month = 5;
  h.m_day = 17;
  h.m_hour = 13;
  h.m_minute = 45;
  h.m_second = 9;
}

TEST(VorlHeader, DefaultsAreTheOnesNewRunsStartFrom) {
  CVorlHeader h;
  EXPECT_EQ(h.m_countsPerLine, 2);
  EXPECT_DOUBLE_EQ(h.m_countLengthMm, 0.25);
  EXPECT_EQ(h.m_direction, 'D');
  EXPECT_EQ(h.m_modeLetter, 'M');
  EXPECT_DOUBLE_EQ(h.m_referenceAngle, -90.0);
  EXPECT_EQ(h.m_pixelsPerLine, 360);
  EXPECT_DOUBLE_EQ(h.m_holeDiameterMm, 66.0);
  EXPECT_EQ(std::string(h.m_modelName.data(), 8), "BHC-600 ");
  EXPECT_EQ(h.m_formatVersion, 600);
  EXPECT_EQ(h.m_recordSize, 1084);
  EXPECT_EQ(h.m_step001mm, 50);

  h.m_pixelsPerLine = 720;
  h.m_jobName.SetUtf8("x");
  h.Reset();
  EXPECT_EQ(h.m_pixelsPerLine, 360);
  EXPECT_TRUE(h.m_jobName.IsEmpty());
}

// A default header with the run date and start depth of the hand-laid one
// must build to exactly the same 512 bytes.
TEST(VorlHeader, BuildMatchesTheLayoutByteForByte) {
  CVorlHeader h;
  SetDate(h);
  h.m_startDepthM = 1.0;
  h.Build();
  const VorlHeaderBlock expected = ToBlock(vorltest::Header600());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(h.RawBlock()[i], expected[i]) << "byte " << i;
}

TEST(VorlHeader, WrittenHeaderReadsBack) {
  CVorlHeader h;
  SetDate(h);
  h.m_startDepthM = -2.345;
  h.m_direction = 'U';
  h.m_modeLetter = 'G';
  h.m_referenceAngle = 0.0;
  h.m_countsPerLine = 10;
  h.m_countLengthMm = 0.025;
  h.m_pixelsPerLine = 720;
  h.m_holeDiameterMm = 42.5;
  h.m_rotationAngle = -7.5;
  ASSERT_TRUE(h.m_jobName.SetUtf8("第3工区 試験"));
  ASSERT_TRUE(h.m_holeNumber.SetUtf8("No.12-ｱ"));
  ASSERT_TRUE(h.m_operatorName.SetUtf8("山田太郎"));
  h.StampFromDateTime();
  h.Build();
  const VorlHeaderBlock& b = h.RawBlock();
  EXPECT_EQ(Field(b, 87, 9), "-0002.345");
  EXPECT_EQ(Field(b, 108, 4), "0720");
  EXPECT_EQ(Field(b, 115, 5), "-07.5");
  EXPECT_EQ(Field(b, 150, 6), "042.50");
  EXPECT_EQ(Field(b, 47, 3), "010");
  EXPECT_EQ(Field(b, 51, 4), "0.03");  // "%4.2f" of 0.025 (binary 0.025000000000000001)
  EXPECT_EQ(Field(b, 228, 5), "+00.0");
  EXPECT_EQ(b[158], 0);
  EXPECT_EQ(b[159], 0);

  CVorlHeader r;
  ASSERT_EQ(r.Parse(b, 512), 1);
  EXPECT_EQ(r.m_formatVersion, 600);
  EXPECT_FALSE(r.m_utf16);
  EXPECT_DOUBLE_EQ(r.m_startDepthM, -2.345);
  EXPECT_EQ(r.m_direction, 'U');
  EXPECT_EQ(r.m_modeLetter, 'G');
  EXPECT_EQ(r.m_countsPerLine, 10);
  EXPECT_DOUBLE_EQ(r.m_countLengthMm, 0.03);
  EXPECT_EQ(r.m_pixelsPerLine, 720);
  EXPECT_DOUBLE_EQ(r.m_holeDiameterMm, 42.5);
  EXPECT_DOUBLE_EQ(r.m_rotationAngle, -7.5);
  EXPECT_DOUBLE_EQ(r.m_referenceAngle, 0.0);
  EXPECT_EQ(r.m_jobName.Utf8(), "第3工区 試験");
  EXPECT_EQ(r.m_holeNumber.Utf8(), "No.12-ｱ");
  EXPECT_EQ(r.m_operatorName.Utf8(), "山田太郎");
  EXPECT_EQ(r.m_year, 2024);
  EXPECT_EQ(r.m_second, 9);
  EXPECT_EQ(r.m_stamp, h.m_stamp);
  EXPECT_EQ(r.m_marker, h.m_marker);
}

TEST(VorlHeader, JobNameOf96BytesFillsItsFieldWithoutTerminator) {
  for (const std::string& job : {std::string(96, 'J'), [] {
         std::string s;
         for (int i = 0; i < 48; ++i) s += "あ";
         return s;
       }()}) {
    CVorlHeader h;
    ASSERT_TRUE(h.m_jobName.SetUtf8(job));
    ASSERT_EQ(h.m_jobName.MbcLength(), 96u);
    h.Build();
    EXPECT_NE(h.RawBlock()[272 + 95], 0);
    EXPECT_EQ(h.RawBlock()[368], 0);  // the reserved bytes after it stay untouched
    CVorlHeader r;
    ASSERT_EQ(r.Parse(h.RawBlock(), 512), 1);
    EXPECT_EQ(r.m_jobName.Utf8(), job);
  }
}

TEST(VorlHeader, TextFieldsEndAtTheirFirstZeroAndLoseTrailingBlanks) {
  Block b = vorltest::Header600();
  vorltest::Put(b, 272, "ABC \t ");
  vorltest::Put(b, 160, std::string("H1\0XYZ", 6));
  CVorlHeader r = Parsed(b);
  EXPECT_EQ(r.m_jobName.Mbc(), "ABC");
  EXPECT_EQ(r.m_holeNumber.Mbc(), "H1");
}

void PutUtf16(Block& b, std::size_t offset, const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    b[offset + 2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    b[offset + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
}

TEST(VorlHeader, Utf16TextFieldsReadBack) {
  Block b = vorltest::Header600();
  vorltest::PutByte(b, 158, 0xFF);
  vorltest::PutByte(b, 159, 0xFE);
  PutUtf16(b, 272, u"試験ジョブ  ");
  PutUtf16(b, 160, u"孔-1");
  PutUtf16(b, 57, u"山田太郎子");  // 5 characters fill the 10 bytes
  CVorlHeader r = Parsed(b);
  EXPECT_TRUE(r.m_utf16);
  EXPECT_EQ(r.m_jobName.Utf8(), "試験ジョブ");
  EXPECT_EQ(r.m_holeNumber.Utf8(), "孔-1");
  EXPECT_EQ(r.m_operatorName.Utf8(), "山田太郎子");

  // Written again, the texts stay UTF-16 with the mark.
  r.Build();
  EXPECT_EQ(r.RawBlock()[158], 0xFF);
  EXPECT_EQ(r.RawBlock()[159], 0xFE);
  EXPECT_EQ(std::memcmp(r.RawBlock().data() + 160, b.data() + 160, 32), 0);
  EXPECT_EQ(std::memcmp(r.RawBlock().data() + 57, b.data() + 57, 10), 0);
}

// UTF-16 fields may hold what CP932 cannot: the text is shown as stored, only
// its CP932 form has '?' in place, and written again it keeps its code units.
TEST(VorlHeader, Utf16TextOutsideTheCodePageIsKept) {
  const struct {
    std::u16string stored;
    const char* shown;  // UTF-8
    const char* cp932;
  } cases[] = {
      {u"A\u20ACB\xD83D\xDE00" u"C", "A\u20ACB\U0001F600C", "A?B?C"},  // euro sign and an emoji
      {u"a\u00A5b\u203Ec", "a\u00A5b\u203Ec", "a\\b~c"},  // yen sign and overline: ASCII in CP932
      {u"\u00D8-\uD55C", "\u00D8-\uD55C", "?-?"},
  };
  for (const auto& c : cases) {
    Block b = vorltest::Header600();
    vorltest::PutByte(b, 158, 0xFF);
    vorltest::PutByte(b, 159, 0xFE);
    PutUtf16(b, 272, c.stored);
    CVorlHeader r = Parsed(b);
    EXPECT_EQ(r.m_jobName.Utf8(), c.shown);
    EXPECT_EQ(r.m_jobName.Mbc(), c.cp932);
    r.Build();
    EXPECT_EQ(std::memcmp(r.RawBlock().data() + 272, b.data() + 272, 96), 0);
  }
}

TEST(VorlHeader, Utf16LoneSurrogateShowsAsReplacementCharacter) {
  Block b = vorltest::Header600();
  vorltest::PutByte(b, 158, 0xFF);
  vorltest::PutByte(b, 159, 0xFE);
  PutUtf16(b, 57, u"ab\xD83D");  // the pair was cut by the field end
  CVorlHeader r = Parsed(b);
  EXPECT_EQ(r.m_operatorName.Utf8(), "ab\uFFFD");
  EXPECT_EQ(r.m_operatorName.Mbc(), "ab?");
}

TEST(VorlHeader, EncodingMarkCountsFromVersion600Only) {
  Block b = vorltest::Header600();
  vorltest::Put(b, 128, "BHC-500 ");
  vorltest::PutByte(b, 158, 0xFF);
  vorltest::PutByte(b, 159, 0xFE);
  vorltest::Put(b, 272, "JOB");
  CVorlHeader r = Parsed(b);
  EXPECT_EQ(r.m_formatVersion, 500);
  EXPECT_FALSE(r.m_utf16);
  EXPECT_EQ(r.m_jobName.Mbc(), "JOB");
}

struct VersionCase {
  const char* model;
  const char* versionText;  // at byte 260
  char formatLetter;
  int expected;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
  *os << '"' << c.model << "\" \"" << c.versionText << "\" '" << c.formatLetter << "'";
}

class VorlHeaderVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VorlHeaderVersion, IsDetectedFromModelNameAndVersionText) {
  const VersionCase& c = GetParam();
  Block b = vorltest::Header600();
  vorltest::Put(b, 128, c.model);
  std::fill(b.begin() + 260, b.begin() + 265, 0);
  vorltest::Put(b, 260, c.versionText);
  vorltest::PutByte(b, 50, static_cast<std::uint8_t>(c.formatLetter));
  VorlHeaderBlock block = ToBlock(b);
  EXPECT_EQ(CVorlHeader::DetectVersion(block), c.expected);
  CVorlHeader h;
  EXPECT_EQ(h.Parse(block, 512), c.expected != 0 ? 1 : 0);
  if (c.expected != 0) {
    EXPECT_EQ(h.m_formatVersion, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, VorlHeaderVersion,
    ::testing::Values(VersionCase{"BHC-600 ", "V6.00", 'A', 600}, VersionCase{"BHC-500 ", "", 'E', 500},
                      VersionCase{"BHC-300 ", "", 'N', 300}, VersionCase{"BHC-310 ", "", 'S', 310},
                      VersionCase{"BHC-360 ", "", 'W', 360}, VersionCase{"BHC-320 ", "", 'A', 320},
                      VersionCase{"BHC-340 ", "", 'A', 340}, VersionCase{"BHC-350 ", "", 'A', 350},
                      VersionCase{"BHC-400 ", "V4.00", 'A', 400}, VersionCase{"BHC-400 ", "", 'A', 330},
                      // Unknown names of the family: the version text decides.
                      VersionCase{"BHC-X1  ", "V7.15", 'A', 715}, VersionCase{"BHC-X1  ", "V3.30", 'A', 330},
                      VersionCase{"BHC-X1  ", "V9.99", 'A', 999}, VersionCase{"BHC-X1  ", "V3.20", 'A', 0},
                      VersionCase{"BHC-X1  ", "V1.00", 'A', 0}, VersionCase{"BHC-X1  ", "V7-15", 'A', 0},
                      VersionCase{"BHC-X1  ", "V7.1x", 'A', 0}, VersionCase{"BHC-X1  ", "", 'A', 0},
                      // A family name with a foreign format letter, another family.
                      VersionCase{"BHC-600 ", "V6.00", 'C', 0}, VersionCase{"XYZ-600 ", "V6.00", 'A', 0},
                      VersionCase{"bhc-600 ", "V6.00", 'A', 0}));

TEST(VorlHeader, LegacyHeaderTakesItsOldFields) {
  CVorlHeader r = Parsed(vorltest::LegacyHeader('C'), 512 + 3 * 1084);
  EXPECT_EQ(r.m_formatVersion, 200);
  EXPECT_DOUBLE_EQ(r.m_startDepthM, 12.5);
  EXPECT_DOUBLE_EQ(r.m_rotationAngle, 12.5);
  EXPECT_EQ(r.m_jobName.Mbc(), "JOB1");
  EXPECT_EQ(r.m_holeNumber.Mbc(), "H7");
  EXPECT_EQ(r.m_direction, 'D');
  EXPECT_EQ(r.m_modeLetter, 'M');
  EXPECT_EQ(r.m_pixelsPerLine, 360);
  EXPECT_EQ(r.m_bytesPerPixel, 3);
  EXPECT_EQ(r.m_pixelOrder, "BGR");
  EXPECT_DOUBLE_EQ(r.m_holeDiameterMm, 45.0);
  EXPECT_DOUBLE_EQ(r.m_referenceAngle, -90.0);
  EXPECT_EQ(r.m_year, 2024);
  EXPECT_EQ(r.m_month, 5);
  EXPECT_EQ(r.m_day, 17);
  EXPECT_EQ(r.m_minute, 45);
  EXPECT_EQ(r.m_stamp, VorlHeaderStamp(2024, 5, 17, 13, 45, 9));
  EXPECT_EQ(r.m_marker, VorlHeaderMarker(r.m_stamp));
  EXPECT_EQ(r.m_recordCount, 3);
  EXPECT_EQ(r.m_recordSize, 1084);

  EXPECT_EQ(Parsed(vorltest::LegacyHeader('X')).m_formatVersion, 100);
}

TEST(VorlHeader, LegacyShortYearAndDefaults) {
  Block b = vorltest::LegacyHeader('C');
  vorltest::Put(b, 0, "85/12/31");
  vorltest::Put(b, 68, "000");
  vorltest::Put(b, 74, "+05");
  CVorlHeader r = Parsed(b);
  EXPECT_EQ(r.m_year, 1985);
  EXPECT_DOUBLE_EQ(r.m_holeDiameterMm, 66.0);
  EXPECT_DOUBLE_EQ(r.m_referenceAngle, 5.0);

  vorltest::Put(b, 0, "79/01/02");
  EXPECT_EQ(Parsed(b).m_year, 2079);
}

TEST(VorlHeader, LegacyDetectionNeedsEveryMark) {
  const struct {
    std::size_t offset;
    std::uint8_t value;
  } breaks[] = {{2, '-'}, {5, '-'}, {10, '.'}, {13, '-'}, {37, ','}, {41, ','}, {34, ' '}};
  for (const auto& brk : breaks) {
    Block b = vorltest::LegacyHeader('C');
    vorltest::PutByte(b, brk.offset, brk.value);
    EXPECT_EQ(CVorlHeader::DetectVersion(ToBlock(b)), 0) << "byte " << brk.offset;
  }
  Block slashes = vorltest::LegacyHeader('C');
  vorltest::Put(slashes, 8, "13/45/09");  // byte 10 '/' with 13 '/' also passes
  EXPECT_EQ(CVorlHeader::DetectVersion(ToBlock(slashes)), 200);
}

TEST(VorlHeader, ValueAAndReferenceAngleComeFromTheFieldsOfTheirVersion) {
  Block b = vorltest::Header600();
  vorltest::Put(b, 71, "012");
  vorltest::Put(b, 74, "+05");
  vorltest::Put(b, 223, "033.5");
  vorltest::Put(b, 228, "+10.0");
  CVorlHeader v600 = Parsed(b);
  EXPECT_DOUBLE_EQ(v600.m_valueA, 33.5);
  EXPECT_DOUBLE_EQ(v600.m_referenceAngle, 10.0);
  vorltest::Put(b, 128, "BHC-500 ");
  CVorlHeader v500 = Parsed(b);
  EXPECT_DOUBLE_EQ(v500.m_valueA, 12.0);
  EXPECT_DOUBLE_EQ(v500.m_referenceAngle, 5.0);
  EXPECT_EQ(v500.m_year, 2024);  // from the short date below 600
}

TEST(VorlHeader, DsLetterReadsAsDOrS) {
  Block b = vorltest::Header600();
  EXPECT_EQ(Parsed(b).m_dsLetter, 'S');
  vorltest::PutByte(b, 156, 'D');
  EXPECT_EQ(Parsed(b).m_dsLetter, 'D');
}

struct DerivedCase {
  const char* pixels;
  const char* counts;
  const char* countLength;
  std::int64_t fileSize;
  int recordSize, step, records, usable;
};

void PrintTo(const DerivedCase& c, std::ostream* os) {
  *os << c.pixels << " px, " << c.counts << " x " << c.countLength << " mm, " << c.fileSize << " bytes";
}

class VorlHeaderDerived : public ::testing::TestWithParam<DerivedCase> {};

TEST_P(VorlHeaderDerived, RecordSizeStepAndUsableLines) {
  const DerivedCase& c = GetParam();
  Block b = vorltest::Header600();
  vorltest::Put(b, 108, c.pixels);
  vorltest::Put(b, 47, c.counts);
  vorltest::Put(b, 51, c.countLength);
  CVorlHeader r = Parsed(b, c.fileSize);
  EXPECT_EQ(r.m_recordSize, c.recordSize);
  EXPECT_EQ(r.m_step001mm, c.step);
  EXPECT_EQ(r.m_recordCount, c.records);
  EXPECT_EQ(r.m_usableLines, c.usable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VorlHeaderDerived,
    ::testing::Values(DerivedCase{"0360", "002", "0.25", 512 + 1000 * 1084, 1084, 50, 1000, 1000},
                      DerivedCase{"0720", "001", "0.25", 512 + 3 * 2164, 2164, 25, 3, 0},
                      DerivedCase{"0720", "001", "0.25", 512 + 4 * 2164 + 100, 2164, 25, 4, 4},
                      DerivedCase{"0360", "002", "0.25", 1085, 1084, 50, 0, 0},
                      DerivedCase{"0360", "002", "0.25", 512, 1084, 50, 0, 0},
                      DerivedCase{"0360", "003", "0.33", 512 + 7 * 1084, 1084, 99, 7, 6},
                      DerivedCase{"0360", "000", "0.25", 512 + 7 * 1084, 1084, 0, 7, 0},
                      DerivedCase{"0360", "002", "0.00", 512 + 7 * 1084, 1084, 0, 7, 0}));

TEST(VorlStamp, SecondsBelowAndDayNumberAbove) {
  const std::uint32_t stamp = VorlHeaderStamp(1980, 1, 1, 23, 59, 59);
  EXPECT_EQ(stamp, 86399u);
  EXPECT_EQ(VorlHeaderStamp(1980, 1, 2, 0, 0, 0), 1u << 17);
  EXPECT_EQ(VorlHeaderStamp(1981, 2, 1, 0, 0, 1), ((372u + 31u) << 17) | 1u);
}

TEST(VorlStamp, MarkerStartsInTheTableAtTheStampsTopBits) {
  const VorlMarker a = VorlHeaderMarker(0);
  const VorlMarker b = VorlHeaderMarker(1u << 24);  // one table entry further
  const VorlMarker c = VorlHeaderMarker(64u << 24); // wraps back to index 0
  EXPECT_EQ(a, c);
  EXPECT_NE(a, b);
  // Text "KARVO BOREHOLE IMAGE 06" plus table entry: byte 0 of index 0 is 'K' + 0x3A.
  EXPECT_EQ(a[0], static_cast<std::uint8_t>('K' + 0x3A));
  EXPECT_EQ(b[0], static_cast<std::uint8_t>('K' + 0x91));
}

}  // namespace

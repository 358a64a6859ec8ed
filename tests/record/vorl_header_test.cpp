/*
 * Exercises CVorlHeader and the free stamp and marker functions against the hand-laid headers from
 * vorl_test_files. Parse takes a 512-byte VorlHeaderBlock plus the file size and fills the m_
 * fields, choosing the field layout from the version DetectVersion finds. Build writes the fields
 * back into RawBlock, and some tests compare that block byte for byte with a hand-laid one. Other
 * tests cover text fields in CP932 and in UTF-16, the legacy header's fields and two-digit years,
 * version detection from the model name and version text, and how the stamp and the marker derive
 * from the run time.
 */
#include "record/vorl_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vorl_test_files.h"

namespace {

using vorltest::Block;

// Copies only the first block.size() bytes, so the Block passed in must be at least a header long.
VorlHeaderBlock HeaderBlockOf(const Block& bytes) {
  VorlHeaderBlock block{};
  std::memcpy(block.data(), bytes.data(), block.size());
  return block;
}

std::string Field(const VorlHeaderBlock& b, std::size_t offset, std::size_t length) {
  return std::string(reinterpret_cast<const char*>(b.data() + offset), length);
}

// The default file size of 512 is a header with no records. EXPECT rather than ASSERT lets a
// failed parse still hand back the header, so the caller's checks run and report too.
CVorlHeader Parsed(const Block& bytes, std::int64_t fileSize = 512) {
  CVorlHeader header;
  const VorlHeaderError error = header.Parse(HeaderBlockOf(bytes), fileSize);
  EXPECT_TRUE(error.Ok()) << error.Text();
  return header;
}

// Sets the fixed run time that kStamp20240517134509 and kMarker20240517134509 are worked out for;
// a test must call it before StampFromDateTime for those constants to apply.
void SetDate(CVorlHeader& h) {
  h.m_year = 2024;
  h.m_month = 5;
  h.m_day = 17;
  h.m_hour = 13;
  h.m_minute = 45;
  h.m_second = 9;
}

// Stamp and marker of 2024/05/17 13:45:09, worked out by hand: day number
// 44 x 372 + 4 x 31 + 16 = 16508, seconds 49509; marker index 0x80 & 63 = 0.
constexpr std::uint32_t kStamp20240517134509 = 0x80F8C165;
constexpr VorlMarker kMarker20240517134509 = {0x85, 0xD2, 0xAE, 0x5D, 0x31, 0x8B, 0x56, 0xFC, 0x9A, 0x38, 0x6E, 0xDE,
                                              0xBD, 0x51, 0xF5, 0xE3, 0xB0, 0x5F, 0xFE, 0x97, 0xE9, 0x65, 0xB6};

// Reset must bring back every default and also clear the text fields, which the job name set here
// and checked after Reset shows.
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
  // StampFromDateTime is not called, so the stamp and marker bytes stay as the hand-laid header
  // has them, and only the date and start depth need to match it.
  CVorlHeader h;
  SetDate(h);
  h.m_startDepthM = 1.0;
  h.Build();
  const VorlHeaderBlock expected = HeaderBlockOf(vorltest::Header600());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(h.RawBlock()[i], expected[i]) << "byte " << i;
}

// The same with the stamp and marker a run sets up from its date.
TEST(VorlHeader, BuildPutsStampAndMarkerWhereTheLayoutHasThem) {
  CVorlHeader h;
  SetDate(h);
  h.m_startDepthM = 1.0;
  // The stamp depends only on the date and time fields, so it must be derived after SetDate and
  // before Build writes the block.
  h.StampFromDateTime();
  EXPECT_EQ(h.m_stamp, kStamp20240517134509);
  h.Build();
  Block bytes = vorltest::Header600();
  std::copy(kMarker20240517134509.begin(), kMarker20240517134509.end(), bytes.begin() + 233);
  // The stamp lands at byte 256 with its most significant byte first: 0x80F8C165 becomes 80 F8 C1
  // 65.
  vorltest::Put(bytes, 256, "\x80\xF8\xC1\x65");
  const VorlHeaderBlock expected = HeaderBlockOf(bytes);
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(h.RawBlock()[i], expected[i]) << "byte " << i;
}

TEST(VorlHeader, WrittenHeaderReadsBack) {
  // Every field here differs from the default, so a value that Build drops or misplaces shows up
  // either in the raw bytes or after Parse.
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
  // Numbers are written as fixed-width text: −2.345 m becomes "-0002.345" in 9 bytes, and 720
  // pixels becomes "0720".
  EXPECT_EQ(Field(b, 87, 9), "-0002.345");
  EXPECT_EQ(Field(b, 108, 4), "0720");
  EXPECT_EQ(Field(b, 115, 5), "-07.5");
  EXPECT_EQ(Field(b, 150, 6), "042.50");
  EXPECT_EQ(Field(b, 47, 3), "010");
  EXPECT_EQ(Field(b, 51, 4), "0.03");  // "%4.2f" of 0.025 (binary 0.025000000000000001)
  EXPECT_EQ(Field(b, 228, 5), "+00.0");
  // Zero at bytes 158 and 159 means no UTF-16 mark, so the Japanese texts set through SetUtf8 were
  // written in CP932.
  EXPECT_EQ(b[158], 0);
  EXPECT_EQ(b[159], 0);

  CVorlHeader r;
  ASSERT_TRUE(r.Parse(b, 512).Ok());
  EXPECT_EQ(r.m_formatVersion, 600);
  EXPECT_FALSE(r.m_utf16);
  EXPECT_DOUBLE_EQ(r.m_startDepthM, -2.345);
  EXPECT_EQ(r.m_direction, 'U');
  EXPECT_EQ(r.m_modeLetter, 'G');
  EXPECT_EQ(r.m_countsPerLine, 10);
  // The read-back is 0.03, not the 0.025 that was set, because the 4-byte text field kept only two
  // decimals.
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

// What the writer does not write stays 0x00 whatever was read into it; the
// option fields appear only with an option code.
TEST(VorlHeader, FieldsTheWriterLeavesOutStayZero) {
  // Each Put fills a field that Build does not write, so Parse must read it and Build must then
  // zero it.
  Block b = vorltest::Header600();
  vorltest::Put(b, 68, " 45");        // legacy hole diameter
  vorltest::Put(b, 80, "123");        // unused integer
  vorltest::Put(b, 83, "9.99");       // unused decimal
  vorltest::Put(b, 96, "+0001.500");  // end depth
  vorltest::Put(b, 136, "X1+001-002+003");
  CVorlHeader r = Parsed(b);
  EXPECT_EQ(r.m_legacyHoleDiameter, 45);
  EXPECT_EQ(r.m_unusedInteger, 123);
  EXPECT_DOUBLE_EQ(r.m_unusedDecimal, 9.99);
  EXPECT_EQ(r.m_optionCode, "X1");
  EXPECT_EQ(r.m_optionValues, (std::array<int, 3>{1, -2, 3}));
  r.Build();
  EXPECT_EQ(Field(r.RawBlock(), 136, 14), "X1+001-002+003");
  EXPECT_EQ(Field(r.RawBlock(), 68, 3), std::string(3, '\0'));
  EXPECT_EQ(Field(r.RawBlock(), 80, 7), std::string(7, '\0'));
  EXPECT_EQ(Field(r.RawBlock(), 96, 9), std::string(9, '\0'));

  // With the option code empty, Build zeros all 14 option bytes even though m_optionValues still
  // holds 1, −2 and 3.
  r.m_optionCode.clear();
  r.Build();
  EXPECT_EQ(Field(r.RawBlock(), 136, 14), std::string(14, '\0'));
}

TEST(VorlHeader, JobNameOf96BytesFillsItsFieldWithoutTerminator) {
  // Both cases take exactly 96 bytes of CP932: 96 one-byte letters, or 48 characters of two bytes
  // each.
  for (const std::string& job : {std::string(96, 'J'), [] {
         std::string s;
         for (int i = 0; i < 48; ++i) s += "あ";
         return s;
       }()}) {
    CVorlHeader h;
    ASSERT_TRUE(h.m_jobName.SetUtf8(job));
    ASSERT_EQ(h.m_jobName.MbcLength(), 96u);
    h.Build();
    // A last byte that is not zero shows the text filled the field, and the read-back shows Parse
    // does not need a terminator there.
    EXPECT_NE(h.RawBlock()[272 + 95], 0);
    EXPECT_EQ(h.RawBlock()[368], 0);  // the reserved bytes after it stay untouched
    CVorlHeader r;
    ASSERT_TRUE(r.Parse(h.RawBlock(), 512).Ok());
    EXPECT_EQ(r.m_jobName.Utf8(), job);
  }
}

TEST(VorlHeader, TextFieldsEndAtTheirFirstZeroAndLoseTrailingBlanks) {
  Block b = vorltest::Header600();
  // The trailing space, tab and space are all dropped, so a tab counts as a blank too.
  vorltest::Put(b, 272, "ABC \t ");
  // The zero byte ends the hole number, and the "XYZ" after it is ignored.
  vorltest::Put(b, 160, std::string("H1\0XYZ", 6));
  CVorlHeader r = Parsed(b);
  EXPECT_EQ(r.m_jobName.Mbc(), "ABC");
  EXPECT_EQ(r.m_holeNumber.Mbc(), "H1");
}

// Writes each code unit low byte first, the order that the FF FE mark at bytes 158 and 159
// announces. There is no bounds check, so offset + 2 × size must stay within the block.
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
  // Trailing blanks are trimmed in UTF-16 fields as well; the two spaces here must not reach
  // Utf8().
  PutUtf16(b, 272, u"試験ジョブ  ");
  PutUtf16(b, 160, u"孔-1");
  // The operator field is 10 bytes long, so five UTF-16 units fill it with no room for a
  // terminator.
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
  // Comparing 32 bytes at 160 and 10 at 57 shows Build kept both the UTF-16 encoding and each code
  // unit, not just the text's meaning.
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
    // All 96 bytes match the input, so the code units that have no CP932 form survive Build rather
    // than passing through the '?' form.
    EXPECT_EQ(std::memcmp(r.RawBlock().data() + 272, b.data() + 272, 96), 0);
  }
}

TEST(VorlHeader, Utf16LoneSurrogateShowsAsReplacementCharacter) {
  Block b = vorltest::Header600();
  vorltest::PutByte(b, 158, 0xFF);
  vorltest::PutByte(b, 159, 0xFE);
  // Written alone, the high surrogate has no low half after it, and each view shows it in its own
  // replacement form.
  PutUtf16(b, 57, u"ab\xD83D");  // the pair was cut by the field end
  CVorlHeader r = Parsed(b);
  EXPECT_EQ(r.m_operatorName.Utf8(), "ab\uFFFD");
  EXPECT_EQ(r.m_operatorName.Mbc(), "ab?");
}

TEST(VorlHeader, EncodingMarkCountsFromVersion600Only) {
  Block b = vorltest::Header600();
  // A model name that detects as version 500 makes Parse read the texts as CP932 even with FF FE
  // present, so "JOB" is read byte by byte.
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
  // Blanks the five bytes of the version text first, so an empty versionText leaves none of the
  // hand-laid header's text behind.
  std::fill(b.begin() + 260, b.begin() + 265, 0);
  vorltest::Put(b, 260, c.versionText);
  // Byte 50 holds the format letter, which decides together with the model name whether a header
  // belongs to the family.
  vorltest::PutByte(b, 50, static_cast<std::uint8_t>(c.formatLetter));
  VorlHeaderBlock block = HeaderBlockOf(b);
  EXPECT_EQ(CVorlHeader::DetectVersion(block), c.expected);
  CVorlHeader h;
  // Parse succeeds exactly when DetectVersion gives a version other than 0, so 0 is the only
  // result that refuses a header.
  EXPECT_EQ(h.Parse(block, 512).Ok(), c.expected != 0);
  if (c.expected != 0) {
    EXPECT_EQ(h.m_formatVersion, c.expected);
  }
}

// A known model name gives its fixed version, and for one name the version text picks between two.
// For other names with the family prefix, a well-formed text from 3.30 up gives its number × 100,
// while lower or malformed texts give 0. A wrong format letter, another prefix or lower-case
// letters give 0 too.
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
  // A file size of 512 + 3 × 1084 is what makes m_recordCount 3 here, since the record count
  // follows from the size.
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
  EXPECT_EQ(r.m_stamp, kStamp20240517134509);
  EXPECT_EQ(r.m_marker, kMarker20240517134509);
  EXPECT_EQ(r.m_recordCount, 3);
  EXPECT_EQ(r.m_recordSize, 1084);

  // The legacy layout gives version 200 with the letter 'C' and version 100 with 'X', so the
  // letter decides between them.
  EXPECT_EQ(Parsed(vorltest::LegacyHeader('X')).m_formatVersion, 100);
}

TEST(VorlHeader, LegacyShortYearAndDefaults) {
  Block b = vorltest::LegacyHeader('C');
  vorltest::Put(b, 0, "85/12/31");
  // A hole diameter of "000" falls back to the default 66.0 mm, while the reference angle is read
  // as written: "+05" gives 5.0.
  vorltest::Put(b, 68, "000");
  vorltest::Put(b, 74, "+05");
  CVorlHeader r = Parsed(b);
  EXPECT_EQ(r.m_year, 1985);
  EXPECT_DOUBLE_EQ(r.m_holeDiameterMm, 66.0);
  EXPECT_DOUBLE_EQ(r.m_referenceAngle, 5.0);

  vorltest::Put(b, 0, "79/01/02");
  // A short year of 85 reads as 1985 and 79 as 2079, so two-digit years are not all placed in one
  // century.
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
    EXPECT_EQ(CVorlHeader::DetectVersion(HeaderBlockOf(b)), 0) << "byte " << brk.offset;
  }
  Block slashes = vorltest::LegacyHeader('C');
  // Putting slashes in the time at byte 8 still detects as version 200, so byte 10 and byte 13
  // each pass as '/' as well as their usual mark.
  vorltest::Put(slashes, 8, "13/45/09");  // byte 10 '/' with 13 '/' also passes
  EXPECT_EQ(CVorlHeader::DetectVersion(HeaderBlockOf(slashes)), 200);
}

TEST(VorlHeader, ValueAAndReferenceAngleComeFromTheFieldsOfTheirVersion) {
  Block b = vorltest::Header600();
  // The version-500 fields at 71 and 74 and the version-600 fields at 223 and 228 get different
  // values, so each result shows which pair Parse read.
  vorltest::Put(b, 71, "012");
  vorltest::Put(b, 74, "+05");
  vorltest::Put(b, 223, "033.5");
  vorltest::Put(b, 228, "+10.0");
  CVorlHeader v600 = Parsed(b);
  EXPECT_DOUBLE_EQ(v600.m_valueA, 33.5);
  EXPECT_DOUBLE_EQ(v600.m_referenceAngle, 10.0);
  // Changing only the model name switches the layout: value A then comes from the integer "012"
  // and the angle from "+05".
  vorltest::Put(b, 128, "BHC-500 ");
  CVorlHeader v500 = Parsed(b);
  EXPECT_DOUBLE_EQ(v500.m_valueA, 12.0);
  EXPECT_DOUBLE_EQ(v500.m_referenceAngle, 5.0);
  EXPECT_EQ(v500.m_year, 2024);  // from the short date below 600
}

TEST(VorlHeader, DsLetterReadsAsDOrS) {
  Block b = vorltest::Header600();
  // The hand-laid header reads as 'S', and only 'D' at byte 156 changes that.
  EXPECT_EQ(Parsed(b).m_dsLetter, 'S');
  vorltest::PutByte(b, 156, 'D');
  EXPECT_EQ(Parsed(b).m_dsLetter, 'D');
}

TEST(VorlStamp, SecondsBelowAndDayNumberAbove) {
  const std::uint32_t stamp = VorlHeaderStamp(1980, 1, 1, 23, 59, 59);
  // On the first day the day number is 0, so the stamp is just the seconds 23 × 3600 + 59 × 60 +
  // 59 = 86399, which fits below bit 17.
  EXPECT_EQ(stamp, 86399u);
  EXPECT_EQ(VorlHeaderStamp(1980, 1, 2, 0, 0, 0), 1u << 17);
  // Day numbers count 372 days a year and 31 a month, so one year and one month on gives (372 +
  // 31) << 17, plus 1 second.
  EXPECT_EQ(VorlHeaderStamp(1981, 2, 1, 0, 0, 1), ((372u + 31u) << 17) | 1u);
}

TEST(VorlStamp, MarkerStartsInTheTableAtTheStampsTopBits) {
  EXPECT_EQ(VorlHeaderMarker(kStamp20240517134509), kMarker20240517134509);
  // Starting at the last entry, 0x3F, the next byte wraps to the first, 0x3A: 'K' + 0x3F, 'A' + 0x3A, ...
  const VorlMarker last = {0x8A, 0x7B, 0xE3, 0xB2, 0x56, 0x02, 0xAD, 0x63, 0xFF, 0x8D, 0x3B, 0x75,
                           0xDB, 0xB6, 0x2C, 0x1E, 0xE7, 0xA4, 0x65, 0xFC, 0x72, 0xF9, 0x6B};
  EXPECT_EQ(VorlHeaderMarker(63u << 24), last);
  // Shifting 127 by 24 gives a top byte of 0x7F, and 0x7F & 63 = 63, the same entry as 63 << 24.
  EXPECT_EQ(VorlHeaderMarker(127u << 24), last);  // only the low 6 bits pick the entry
}

}  // namespace

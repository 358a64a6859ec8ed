/*
 * Tests vorlx's info and check subcommands, plus the JSON quoting helper, by running VorlxMain
 * in-process on small vorl files written into a temporary folder. Each file is a vorltest header
 * block with fields patched in at fixed byte offsets, followed by record blocks and optionally
 * some stray trailing bytes. The tests compare the exact stdout and stderr texts and the exit
 * code. Check returns 1 for a finding about a file and 2 for an unopenable file or a usage error;
 * warnings never change the code. The progress test installs a stepping clock with SetVorlxClock
 * and must reset it to nullptr afterwards so later runs use the default clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "command.h"
#include "record/json_line.h"
#include "support/temp_dir.h"
#include "vorl_broken_files.h"
#include "vorl_test_files.h"

namespace {

using vorltest::Block;

struct VorlxRunResult {
  int code;
  std::string out;
  std::string err;
};

VorlxRunResult Vorlx(const VorlxArgs& args) {
  std::ostringstream out, err;
  const int code = VorlxMain(args, out, err);
  return {code, out.str(), err.str()};
}

// Writes little-endian UTF-16, low byte first: 'A' (0x0041) becomes 0x41, 0x00. No terminator is
// written, so whatever bytes follow in the block stay as they were.
void PutUtf16(Block& b, std::size_t offset, const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    b[offset + 2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    b[offset + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
}

class VorlxTest : public ::testing::Test {
 protected:
  // `extra` appends bytes after the records. The tests use it to leave a trailing partial record,
  // for example 33 bytes.
  std::string Write(const std::string& name, const Block& header, const Block& data = {}, std::size_t extra = 0) {
    const auto path = m_dir.Path() / name;
    vorltest::WriteFile(path, header, data, extra);
    return path.string();
  }
  CTempDir m_dir;
};

TEST_F(VorlxTest, InfoJsonReportsEveryFieldOfAnUpwardUtf16Run) {
  Block h = vorltest::Header600();
  vorltest::Put(h, 55, "UG");
  vorltest::Put(h, 87, "+0002.000");
  vorltest::Put(h, 150, "042.50");
  vorltest::Put(h, 115, "-12.5");
  vorltest::Put(h, 223, "001.5");
  vorltest::Put(h, 228, "+00.0");
  vorltest::Put(h, 156, "D");
  // The bytes FF FE at offsets 158 and 159 make the header texts read as UTF-16LE, as the expected
  // "text_encoding":"utf-16le" shows.
  vorltest::PutByte(h, 158, 0xFF);
  vorltest::PutByte(h, 159, 0xFE);
  PutUtf16(h, 272, u"試験\"A\"");
  PutUtf16(h, 160, u"孔1");
  PutUtf16(h, 57, u"山田");
  // Bytes 12 34 56 78 are read most-significant first: 0x12345678 = 305419896, the expected
  // "stamp".
  h[256] = 0x12;
  h[257] = 0x34;
  h[258] = 0x56;
  h[259] = 0x78;
  // 1001 records of 1084 bytes (a 4-byte tag plus 360 × 3 pixel bytes) plus 10 stray bytes. Those
  // stray bytes are not counted as a record. The run goes upward from 2 m, so 1000 lines × 0.5 mm
  // end at 1.5 m, which gives end_um 1500000 and upper_um 1500000.
  const std::string path = Write("007.vorlx", h, vorltest::Records(1001, 1084, 50), 10);
  const VorlxRunResult run = Vorlx({"info", "--json", path});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "{\"file\":\"" + path +
                "\",\"version\":600,\"model\":\"BHC-600\",\"date\":\"2024-05-17\",\"time\":\"13:45:09\","
                "\"job\":\"試験\\\"A\\\"\",\"hole\":\"孔1\",\"operator\":\"山田\",\"text_encoding\":\"utf-16le\","
                "\"direction\":\"U\",\"mode\":\"G\",\"pixels_per_line\":360,\"bytes_per_pixel\":3,"
                "\"pixel_order\":\"BGR\",\"counts_per_line\":2,\"count_length_mm\":0.25,\"step_001mm\":50,"
                "\"record_size\":1084,\"records\":1001,\"usable_lines\":1000,\"whole_mm_lines\":1000,"
                "\"start_depth_m\":2,\"start_um\":2000000,\"end_um\":1500000,\"upper_um\":1500000,"
                "\"lower_um\":2000000,\"hole_diameter_mm\":42.5,\"rotation_angle\":-12.5,"
                "\"reference_angle\":0,\"value_a\":1.5,\"ds_letter\":\"D\",\"stamp\":305419896,"
                "\"suspected_fills\":0,\"suspected_fill_lines\":0}\n");
}

TEST_F(VorlxTest, InfoJsonOfALegacyFileAndA720PixelFile) {
  // The second file has 720-pixel lines, so its records are 2164 bytes: 4 + 720 × 3.
  const std::string legacy = Write("old.vorlx", vorltest::LegacyHeader('C'), vorltest::Records(4, 1084, 50));
  Block h = vorltest::Header600();
  vorltest::Put(h, 108, "0720");
  vorltest::Put(h, 47, "001");
  vorltest::Put(h, 272, "\x8C\x9F\x8D\xB8");  // 検査 in CP932
  const std::string wide = Write("720.vorlx", h, vorltest::Records(3, 2164, 25));
  const VorlxRunResult run = Vorlx({"info", "--json", legacy, wide});
  EXPECT_EQ(run.code, 0);
  std::istringstream lines(run.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  for (const char* part : {"\"version\":200", "\"date\":\"2024-05-17\"", "\"job\":\"JOB1\"", "\"hole\":\"H7\"",
                           "\"start_depth_m\":12.5", "\"rotation_angle\":12.5", "\"hole_diameter_mm\":45",
                           "\"records\":4", "\"usable_lines\":4", "\"direction\":\"D\"", "\"ds_letter\":\"S\""})
    EXPECT_NE(first.find(part), std::string::npos) << part << " in " << first;
  for (const char* part : {"\"job\":\"検査\"", "\"text_encoding\":\"cp932\"", "\"record_size\":2164",
                           "\"step_001mm\":25", "\"usable_lines\":0", "\"end_um\":1000000"})
    EXPECT_NE(second.find(part), std::string::npos) << part << " in " << second;
}

TEST_F(VorlxTest, InfoReadableAndErrorsNameTheFile) {
  const std::string good = Write("000.vorlx", vorltest::Header600(), vorltest::Records(2, 1084, 50));
  // 512 bytes of 'x' are as long as a header but match no known header.
  const std::string bad = Write("bad.vorlx", Block(512, 'x'));
  const std::string missing = (m_dir.Path() / "none.vorlx").string();
  // The good file is still reported between the two errors. Either error makes the exit code 2.
  const VorlxRunResult run = Vorlx({"info", missing, good, bad});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.out.find("version: 600\n"), std::string::npos);
  EXPECT_NE(run.out.find("usable_lines: 2\n"), std::string::npos);
  EXPECT_NE(run.err.find("vorlx: " + missing + ": cannot open"), std::string::npos);
  EXPECT_NE(run.err.find("vorlx: " + bad + ": header not recognised"), std::string::npos);
}

TEST_F(VorlxTest, ReadableInfoShowsControlCharactersEscaped) {
  Block h = vorltest::Header600();
  vorltest::Put(h, 272, "A\x1b[2JB\nC");
  const VorlxRunResult run = Vorlx({"info", Write("esc.vorlx", h)});
  EXPECT_EQ(run.code, 0);
  // ESC and newline from the file are printed as \x1b and \x0a, so the job text cannot move the
  // terminal or split the line.
  EXPECT_NE(run.out.find("job: A\\x1b[2JB\\x0aC\n"), std::string::npos) << run.out;

  // UTF-16 texts are shown as stored, so a C1 control could come that way.
  vorltest::PutByte(h, 158, 0xFF);
  vorltest::PutByte(h, 159, 0xFE);
  // Zeroes the 96 bytes of the job field first, so none of the earlier text is left behind the
  // shorter UTF-16 text.
  std::fill(h.begin() + 272, h.begin() + 368, 0);
  PutUtf16(h, 272, u"A\u009B2JB\u00E9");
  const VorlxRunResult wide = Vorlx({"info", Write("c1.vorlx", h)});
  EXPECT_NE(wide.out.find("job: A\\u009b2JB\u00E9\n"), std::string::npos) << wide.out;
}

TEST_F(VorlxTest, CheckExitCodes) {
  const std::string sound = Write("000.vorlx", vorltest::Header600(), vorltest::Records(20, 1084, 50));
  VorlxRunResult run = Vorlx({"check", sound});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, sound + ": ok\n");

  Block gaps = vorltest::Records(20, 1084, 50);
  // Overwrites record 5's tag with 7. The step into record 5 and the step out of it both miss 50,
  // which is why the finding reports 2 gaps.
  vorltest::PutTag(gaps, 1084 * 5, 7);
  const std::string cut = Write("001.vorlx", vorltest::Header600(), gaps, 33);
  run = Vorlx({"check", sound, cut});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find(cut + ": trailing partial record of 33 bytes\n"), std::string::npos);
  EXPECT_NE(run.out.find(cut + ": depth tags do not grow by one step (50) from record 5: 2 gaps\n"),
            std::string::npos);

  // 100 bytes is less than the 512-byte header. The file opens, so this is a finding (exit 1), not
  // an error (exit 2).
  const std::string shortFile = Write("002.vorlx", Block(100, 'B'));
  run = Vorlx({"check", shortFile});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("shorter than the 512-byte header"), std::string::npos);

  const std::string missing = (m_dir.Path() / "none.vorlx").string();
  // A missing file lifts the exit code to 2 even though the other file only had findings.
  run = Vorlx({"check", cut, missing});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("vorlx: " + missing + ": "), std::string::npos);
}

// Each broken file of the corpus: a finding on stdout that names the defect
// (for a header, the field), exit 1; info refuses the refused ones with the same text.
TEST_F(VorlxTest, CheckNamesWhatIsWrongWithEachBrokenFile) {
  for (const vorltest::BrokenFile& broken : vorltest::BrokenFiles()) {
    SCOPED_TRACE(broken.name);
    const std::string path = Write(std::string(broken.name) + ".vorlx", broken.bytes);
    const VorlxRunResult check = Vorlx({"check", path});
    EXPECT_EQ(check.code, 1);
    EXPECT_EQ(check.err, "");
    EXPECT_NE(check.out.find(path + ": " + broken.finding), std::string::npos) << check.out;
    // Files whose failure is None open normally in info, so only check can report them.
    if (broken.failure == VorlOpenFailure::None) continue;
    const VorlxRunResult info = Vorlx({"info", path});
    EXPECT_EQ(info.code, 2);
    EXPECT_EQ(info.out, "");
    EXPECT_NE(info.err.find("vorlx: " + path + ": " + broken.finding), std::string::npos) << info.err;
  }
}

TEST_F(VorlxTest, CheckWarnsOfWhatNoRunWritesAndKeepsTheExitCode) {
  Block nan = vorltest::Header600();
  vorltest::Put(nan, 87, "     +nan");
  const std::string sound = Write("000.vorlx", nan, vorltest::Records(20, 1084, 50));
  VorlxRunResult run = Vorlx({"check", sound});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, sound + ": warning: start depth \"+nan\" is not a finite number; it reads as 0 m\n" + sound +
                         ": ok\n");
  EXPECT_EQ(run.err, "");

  Block late = vorltest::Header600();
  // 9999 m is beyond 2147.483647 m, which is 2^31 − 1 µm, the largest depth the warning accepts.
  vorltest::Put(late, 87, "+9999.000");
  vorltest::Put(late, 213, "2024/13/01");
  vorltest::Put(late, 8, "99:99:99");
  const std::string cut = Write("001.vorlx", late, vorltest::Records(20, 1084, 50), 33);
  run = Vorlx({"check", cut});
  EXPECT_EQ(run.code, 1) << "the partial record decides, not the warnings";
  EXPECT_NE(run.out.find(cut + ": warning: start depth +9999.000 m lies beyond +-2147.483647 m"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(cut + ": warning: run date 2024-13-01 is impossible\n"), std::string::npos);
  EXPECT_NE(run.out.find(cut + ": warning: run time 99:99:99 is impossible\n"), std::string::npos);
  EXPECT_NE(run.out.find(cut + ": trailing partial record of 33 bytes\n"), std::string::npos);
}

// Records 5 to 8 as a fill of three lines leaves them (three copies of the line after them), and
// 14, 15 as two real lines that happen to be alike: the file cannot tell them apart.
vorltest::Block RecordsWithIdenticalRuns() {
  vorltest::Block data = vorltest::Records(20, 1084, 50);
  // Offset + 4 skips each record's 4-byte tag. Copying record 8's 1080 pixel bytes into records 5,
  // 6 and 7 makes four identical records, a suspected fill of 3 lines. Zeroing records 14 and 15
  // adds one of 1 line, giving 2 fills and 4 lines in info.
  for (int copy : {5, 6, 7}) std::memcpy(&data[copy * 1084 + 4], &data[8 * 1084 + 4], 1080);
  std::memset(&data[14 * 1084 + 4], 0, 1080);
  std::memset(&data[15 * 1084 + 4], 0, 1080);
  return data;
}

TEST_F(VorlxTest, CheckWarnsOfPossibleFillsByRecordRangeAndKeepsTheExitCode) {
  const std::string path = Write("000.vorlx", vorltest::Header600(), RecordsWithIdenticalRuns());
  VorlxRunResult run = Vorlx({"check", path});
  EXPECT_EQ(run.code, 0) << "depth tags and size are sound";
  EXPECT_EQ(run.out, path + ": warning: records 5 to 8 have identical pixels: suspected fill of 3 lines\n" + path +
                         ": warning: records 14 to 15 have identical pixels: suspected fill of 1 line\n" + path +
                         ": ok\n");
  EXPECT_EQ(run.err, "");

  // A file with a problem as well keeps its exit code 1.
  vorltest::Block gaps = RecordsWithIdenticalRuns();
  // The tag break at record 10 makes the exit code 1, but the fill warnings are still printed.
  vorltest::PutTag(gaps, 1084 * 10, 7);
  const std::string broken = Write("001.vorlx", vorltest::Header600(), gaps);
  run = Vorlx({"check", broken});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find(broken + ": warning: records 5 to 8 "), std::string::npos) << run.out;

  const VorlxRunResult info = Vorlx({"info", "--json", path});
  EXPECT_EQ(info.code, 0);
  EXPECT_NE(info.out.find("\"suspected_fills\":2,\"suspected_fill_lines\":4}"), std::string::npos) << info.out;
  EXPECT_NE(Vorlx({"info", path}).out.find("suspected_fills: 2\nsuspected_fill_lines: 4\n"), std::string::npos);
}

TEST_F(VorlxTest, CheckNamesTheFirstTwentyPossibleFillsThenCountsTheRest) {
  vorltest::Block data = vorltest::Records(100, 1084, 50);
  // Copies record 4k into 4k + 1 for 25 pairs: 0–1, 4–5, up to 96–97. The 20th pair (k = 19) is
  // 76–77 and is named. The five pairs after it, from 80–81 on, are only counted, as 5 fills of 1
  // line each.
  for (int pair = 0; pair < 25; ++pair)  // records 4k and 4k + 1 alike
    std::memcpy(&data[(pair * 4 + 1) * 1084 + 4], &data[pair * 4 * 1084 + 4], 1080);
  const std::string path = Write("000.vorlx", vorltest::Header600(), data);
  const VorlxRunResult run = Vorlx({"check", path});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find(path + ": warning: records 76 to 77 have identical pixels"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("records 80 to 81"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(path + ": warning: and 5 more suspected fills of 5 lines\n"), std::string::npos) << run.out;
}

TEST_F(VorlxTest, InfoShowsTheTrueRecordCountPast2To31) {
  Block h = vorltest::Header600();
  // With a pixel count of 0, each record is just its 4-byte tag.
  vorltest::Put(h, 108, "0000");  // 4-byte records: the depth tag alone
  const std::string path = Write("big.vorlx", h);
  // 512 + (2^31 + 7) × 4 bytes make 2147483655 records, a count that does not fit in 32 bits.
  // resize_file extends the file without writing the data.
  std::filesystem::resize_file(path, 512 + ((std::uintmax_t{1} << 31) + 7) * 4);  // sparse
  const VorlxRunResult run = Vorlx({"info", "--json", path});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("\"records\":2147483655,"), std::string::npos) << run.out;
  EXPECT_NE(Vorlx({"info", path}).out.find("records: 2147483655\n"), std::string::npos);
}

TEST_F(VorlxTest, InfoJsonEscapesC1ControlsAsItEscapesC0) {
  Block h = vorltest::Header600();
  vorltest::PutByte(h, 158, 0xFF);
  vorltest::PutByte(h, 159, 0xFE);
  // Mixes C1 controls (U+009B, U+0085), characters that must be kept (NBSP, é) and the C0 control
  // ESC.
  PutUtf16(h, 272, u"A\u009B2J\u0085B\u00A0\u00E9\u001B");
  const VorlxRunResult run = Vorlx({"info", "--json", Write("c1.vorlx", h)});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("\"job\":\"A\\u009b2J\\u0085B\u00A0\u00E9\\u001b\""), std::string::npos) << run.out;
  // The raw UTF-8 bytes of U+009B and U+0085 must not appear anywhere in the output.
  EXPECT_EQ(run.out.find("\xC2\x9B"), std::string::npos);
  EXPECT_EQ(run.out.find("\xC2\x85"), std::string::npos);
}

// A clock that moves 400 ms each time it is read.
class CSteppingClock final : public IClock {
 public:
  // Returns 0, 400, 800 … ms on successive reads. m_reads is mutable because NowMs is const.
  std::uint64_t NowMs() const override { return 400 * m_reads++; }

 private:
  mutable std::uint64_t m_reads = 0;
};

TEST_F(VorlxTest, CheckProgressGoesToStderrAtMostOnceASecond) {
  Block h = vorltest::Header600();
  vorltest::Put(h, 108, "0000");
  // 40960 four-byte records are read as ten bands of 4096. The first progress line comes after
  // band 3: 12288 of 40960, which is 30%.
  const std::string path = Write("000.vorlx", h, vorltest::Records(40960, 4, 50));  // ten bands of reading

  CSteppingClock stepping;
  // The clock is global to vorlx, so it is reset right after the run to keep it out of the other
  // tests.
  SetVorlxClock(&stepping);
  VorlxRunResult run = Vorlx({"check", "--progress", path});
  SetVorlxClock(nullptr);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, path + ": ok\n");
  // Read at the start and after each band: 0, 400, ..., 4000 ms; a line at 1200, 2400 and 3600.
  EXPECT_EQ(run.err, "vorlx check: " + path + ": 12288 of 40960 records (30%)\n" +
                         "vorlx check: " + path + ": 24576 of 40960 records (60%)\n" +
                         "vorlx check: " + path + ": 36864 of 40960 records (90%)\n");

  CFakeClock still;
  SetVorlxClock(&still);
  run = Vorlx({"check", "--progress", path});
  SetVorlxClock(nullptr);
  // With this clock the run gives no progress line, and without --progress there is none either.
  EXPECT_EQ(run.err, "") << "a check within a second says nothing";
  EXPECT_EQ(Vorlx({"check", path}).err, "");
}

TEST(Vorlx, HelpAndUsage) {
  VorlxRunResult run = Vorlx({"--help"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("vorlx info [--json] FILE..."), std::string::npos);
  EXPECT_NE(run.out.find("vorlx check [--progress] FILE..."), std::string::npos);
  run = Vorlx({"check", "--help"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("usage: vorlx check"), std::string::npos);
  // No arguments, an unknown subcommand, info without a file, and an unknown format all end with
  // exit code 2.
  EXPECT_EQ(Vorlx({}).code, 2);
  EXPECT_EQ(Vorlx({"frobnicate"}).code, 2);
  EXPECT_EQ(Vorlx({"info"}).code, 2);
  EXPECT_EQ(Vorlx({"info", "--xml", "a"}).code, 2);
}

TEST(VorlxJson, QuotingKeepsTheLineValidJson) {
  EXPECT_EQ(CJsonLine::Quote("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
  // The invalid byte 0xFF becomes U+FFFD (EF BF BD), so the output stays valid UTF-8.
  EXPECT_EQ(CJsonLine::Quote("BHC-\xFF"), "\"BHC-\xEF\xBF\xBD\"");
  // Two bytes of a three-byte sequence give two replacement characters, one per byte.
  EXPECT_EQ(CJsonLine::Quote("\xE6\x97"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");  // cut sequence
  EXPECT_EQ(CJsonLine::Quote("孔"), "\"孔\"");
  EXPECT_EQ(CJsonLine::Quote("\xC2\x80\xC2\x9F\xC2\xA0"), "\"\\u0080\\u009f\xC2\xA0\"");  // C1 escaped, NBSP kept
  EXPECT_EQ(CJsonLine::Number(0.1), "0.1");
  // JSON has no infinity, so a non-finite number is written as null.
  EXPECT_EQ(CJsonLine::Number(1.0 / 0.0), "null");
}

}  // namespace

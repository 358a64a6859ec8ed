// Picks of whole record files of every format version, against the simulated wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/axis_text_renderer.h"
#include "imaging/dev_img_export.h"
#include "picking/record_picks.h"
#include "record/vorl_writer.h"
#include "record/vorl_file.h"
#include "sim/sim_developed_lines.h"
#include "sim/sim_pick_score.h"
#include "support/temp_dir.h"
#include "vorl_test_files.h"

namespace {

using vorltest::Block;

// Expected results for one file: the format version, start depth in µm, run direction and line
// width that CVorlFile must report for the given header.
struct VersionCase {
  const char* name;
  int version;
  Block header;
  std::int64_t startUm;
  int sign;
  int pixels;
};

// Nine files. Most start from Header600 with fields rewritten at fixed byte offsets; the 330 case
// reuses the 400 header with one byte changed, and the two oldest cases come from LegacyHeader.
std::vector<VersionCase> Versions() {
  std::vector<VersionCase> cases;
  cases.push_back({"600", 600, vorltest::Header600(), 1000000, 1, 360});
  Block up = vorltest::Header600();
  vorltest::Put(up, 55, "UG");
  vorltest::Put(up, 228, "+00.0");
  vorltest::Put(up, 87, "+0003.000");
  // The expected start is 3 m, and the lines are rendered upward from it.
  cases.push_back({"600 raised, G", 600, up, 3000000, -1, 360});
  Block wide = vorltest::Header600();
  vorltest::Put(wide, 47, "001");
  vorltest::Put(wide, 108, "0720");
  vorltest::Put(wide, 115, "-90.0");
  cases.push_back({"600 720 pixels, rotated", 600, wide, 1000000, 1, 720});
  Block v500 = vorltest::Header600();
  vorltest::Put(v500, 128, "BHC-500 ");
  cases.push_back({"500", 500, v500, 1000000, 1, 360});
  Block v400 = vorltest::Header600();
  vorltest::Put(v400, 128, "BHC-400 ");
  vorltest::Put(v400, 150, "101.60");
  cases.push_back({"400", 400, v400, 1000000, 1, 360});
  Block v330 = v400;
  vorltest::PutByte(v330, 260, 0);
  cases.push_back({"330", 330, v330, 0, 1, 360});  // legacy start depth "0000.000", diameter 66
  Block v300 = vorltest::Header600();
  vorltest::Put(v300, 128, "BHC-300 ");
  cases.push_back({"300", 300, v300, 0, 1, 360});
  cases.push_back({"200", 200, vorltest::LegacyHeader('C'), 12500000, 1, 360});
  cases.push_back({"100", 100, vorltest::LegacyHeader('A'), 12500000, 1, 360});
  return cases;
}

class RecordPicksOfVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(RecordPicksOfVersion, IsPickedWithinTheGoals) {
  CTempDir dir;
  const CSimWall wall;
  const VersionCase& c = GetParam();
  CSimDevelopedLines lines(wall, c.pixels);
  const int step = lines.LineStepUm();
  const int records = 1000000 / step;  // 1 m
  // Each record is a 4-byte tag followed by 3 bytes per pixel: 1084 bytes at 360 pixels and 2164
  // at 720.
  const int recordSize = c.pixels * 3 + 4;
  Block data(static_cast<std::size_t>(records) * recordSize);
  for (int i = 0; i < records; ++i) {
    std::uint8_t* record = &data[static_cast<std::size_t>(i) * recordSize];
    // The tag is i × step / 10, so with a 500 µm step it runs 0, 50, 100, .... Depths move away
    // from the start by sign × step, so the raised case is rendered upward from 3 m.
    vorltest::PutTag(data, static_cast<std::size_t>(i) * recordSize, i * step / 10);
    lines.Render(c.startUm + c.sign * std::int64_t{i} * step, record + 4);
  }
  const auto path = dir.Path() / (std::string("v") + std::to_string(c.version) + ".vorlx");
  ASSERT_TRUE(vorltest::WriteFile(path, c.header, data));
  CVorlFile file;
  ASSERT_TRUE(file.Open(path.string())) << file.FailureText();
  ASSERT_EQ(file.Header().m_formatVersion, c.version);
  ASSERT_EQ(file.PixelsPerLine(), c.pixels);
  ASSERT_EQ(file.StartUm(), c.startUm);
  std::vector<SPlanePick> picks;
  std::string reason;
  ASSERT_TRUE(PickRecordFile(file, picks, reason)) << reason;
  // Picks must come out shallowest first, whichever way the run went.
  for (std::size_t i = 1; i < picks.size(); ++i) EXPECT_LE(picks[i - 1].depthUm, picks[i].depthUm);
  const SPickerSetup setup = PickerSetupFor(file);
  // The orientation is taken from the file's own setup, so each header is scored in its own frame.
  const CPickOrientation orientation(setup.holeDiameterMm, setup.rotationDeg, setup.modeLetter, setup.referenceDeg);
  // Scoring covers the first to the last rendered depth; in the raised case the end lies above the
  // start.
  const SSimPickScore score = ScoreSimPicks(wall, c.startUm, c.startUm + c.sign * std::int64_t{records - 1} * step,
                                            picks, orientation);
  EXPECT_GE(score.planes, 7);
  EXPECT_GE(score.Recall(), 0.95) << score.found << " of " << score.planes;
  EXPECT_GE(score.Precision(), 0.95) << score.rightPicks << " of " << score.picks;
  EXPECT_LE(score.maxDipError, 2.0);
  EXPECT_LE(score.maxDirectionError, 5.0);
  EXPECT_LE(score.maxDepthErrorMm, 5.0);
}

// gtest names allow only letters, digits and underscores, so "600 raised, G" becomes
// v600_raised__G.
INSTANTIATE_TEST_SUITE_P(EveryFormat, RecordPicksOfVersion, ::testing::ValuesIn(Versions()),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                           std::string name;
                           for (char ch : std::string(info.param.name)) name += std::isalnum(ch) ? ch : '_';
                           return "v" + name;
                         });

TEST(RecordPicks, AFileThatCannotGiveDipsSaysWhy) {
  CTempDir dir;
  Block noDiameter = vorltest::Header600();
  vorltest::Put(noDiameter, 150, "000.00");
  Block fourBytes = vorltest::Header600();
  vorltest::Put(fourBytes, 107, "4");
  struct Case {
    const char* name;
    Block header;
    int recordSize;
    const char* says;
  };
  // 1444 is 360 × 4 + 4, so the records match four bytes per pixel and the file still opens; only
  // picking refuses it.
  for (const Case& c : {Case{"nodia", noDiameter, 1084, "hole diameter"}, Case{"four", fourBytes, 1444, "3 bytes"}}) {
    SCOPED_TRACE(c.name);
    const auto path = dir.Path() / (std::string(c.name) + ".vorlx");
    ASSERT_TRUE(vorltest::WriteFile(path, c.header, vorltest::Records(100, c.recordSize, 50)));
    CVorlFile file;
    ASSERT_TRUE(file.Open(path.string())) << file.FailureText();
    // Starting with three picks shows that a failed call empties its output rather than leaving it
    // as it was.
    std::vector<SPlanePick> picks(3);
    std::string reason;
    EXPECT_FALSE(PickRecordFile(file, picks, reason));
    EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
    EXPECT_TRUE(picks.empty());
  }
}

// A renderer that draws nothing, so the export runs without label text; only the depth file is
// checked here.
class CNoLabels : public IAxisTextRenderer {
 public:
  void DrawText(uint8_t*, std::ptrdiff_t, int, int, int, const SPixRect&, const SPixRect&, const char*, int) override {}
};

TEST(RecordPicks, TheRunsDepthFileCarriesItsPicks) {
  CTempDir dir;
  const std::string path = (dir.Path() / "021.vorlx").string();
  CVorlHeader header;
  // A start of 2 m matches the first rendered depth of 2,000,000 µm; records are 0.5 mm apart,
  // with tags rising by 50.
  header.m_startDepthM = 2.0;
  CVorlWriter writer;
  ASSERT_TRUE(writer.Create(path, header)) << writer.FailureText();
  const CSimWall wall;
  CSimDevelopedLines lines(wall, 360);
  std::vector<std::uint8_t> line(360 * 3);
  for (int i = 0; i < 2000; ++i) {  // 1 m
    lines.Render(2000000 + std::int64_t{i} * 500, line.data());
    ASSERT_TRUE(writer.AppendRecord(i * 50, line));
  }
  ASSERT_TRUE(writer.Close());

  CVorlFile file;
  ASSERT_TRUE(file.Open(path));
  std::vector<SPlanePick> picks;
  std::string reason;
  ASSERT_TRUE(PickRecordFile(file, picks, reason)) << reason;
  ASSERT_GE(picks.size(), 8u);
  const std::string json = RecordPicksJson(path);
  ASSERT_EQ(json.front(), '[');
  ASSERT_EQ(json.back(), ']');
  // One '{' per pick means each pick is a flat object in the array.
  EXPECT_EQ(static_cast<std::size_t>(std::count(json.begin(), json.end(), '{')), picks.size());
  // depth_um is written as the rounded integer of the first pick's depth, followed by a comma.
  EXPECT_NE(json.find("\"depth_um\":" + std::to_string(std::llround(picks[0].depthUm)) + ","), std::string::npos);
  // A record file that does not exist gives an empty string, not an empty array.
  EXPECT_EQ(RecordPicksJson((dir.Path() / "none.vorlx").string()), "");

  CNoLabels labels;
  CDevImgExport exporter(SDevImgExportSetup{}, &labels);
  // Reads the depth file that the export writes beside the record, named after it with .json.
  auto depthFile = [&] {
    std::ifstream in(dir.Path() / "021.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ASSERT_EQ(exporter.ExportJpeg(path), EDevImgExport::kOk) << exporter.ErrorText();
  EXPECT_EQ(depthFile().find("\"picks\""), std::string::npos);  // optional: only when given
  exporter.SetDepthFilePicks(json);
  ASSERT_EQ(exporter.ExportJpeg(path), EDevImgExport::kOk) << exporter.ErrorText();
  const std::string text = depthFile();
  // The array is spliced in verbatim as the last member, just before the closing brace and
  // newline.
  EXPECT_NE(text.find(",\"picks\":" + json + "}\n"), std::string::npos);
}

}  // namespace

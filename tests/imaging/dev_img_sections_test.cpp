// Long runs in sections, and the depth file beside every export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "capture_row_sink.h"
#include "export_fixture.h"
#include "imaging/dev_img_depth_file.h"
#include "imaging/dev_img_export.h"
#include "record/vorl_file.h"

namespace fs = std::filesystem;

namespace {

// Remembers where each label went, per picture (a label split over two bands comes twice).
class CLabelRecorder : public IAxisTextRenderer {
 public:
  // Records each label's text as centimetres, with the row of its tick, under the picture index
  // the factory set last. The set keeps one entry per label and row even when the label is drawn
  // in two bands.
  void DrawText(uint8_t*, std::ptrdiff_t, int, int, int, const SPixRect&, const SPixRect& rect, const char* text,
                int) override {
    labels[picture].insert({std::stoi(text), rect.bottom - 2});  // the tick row: rect is y - h + 2 .. y + 2
  }
  // Set by the picture factory before each sink is made, so every DrawText call lands with the
  // picture being composed.
  int picture = 0;
  std::map<int, std::set<std::pair<int, int>>> labels;  // picture -> {centimetres, row}
};

std::string Text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Sorted names let a test compare the whole folder listing with an expected list.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DevImgPlan, PicturesCoverTheRunOnWholeMillimetresWithTheOverlap) {
  struct Case {
    int lines, stepUm, pictures;
  } cases[] = {
      {65484, 250, 1}, {65488, 250, 2}, {200000, 250, 4},
      {130928, 250, 2},  // exactly two full sections with their overlap
      {130932, 250, 3},
      {65486, 500, 2}, {400000, 500, 7}, {1, 250, 1},
  };
  // With two pictures of at most 65,484 lines sharing one overlap, 130,928 lines fit in two only
  // if the overlap is at most 40 lines, which is 10 mm at 4 lines per millimetre. Four lines more
  // need a third picture.
  for (const Case& c : cases) {
    // 65,484 is the most lines one picture holds: 65,500 rows minus 16 margin rows.
    const auto plan = CDevImgExport::PlanPictures(c.lines, c.stepUm, 65484);
    ASSERT_EQ(static_cast<int>(plan.size()), c.pictures) << c.lines << " at " << c.stepUm;
    // unit is lines per millimetre: 4 at 250 um and 2 at 500 um. Every picture must start on a
    // whole millimetre, and neighbouring pictures must share exactly overlap lines.
    const int unit = 1000 / c.stepUm, overlap = CDevImgExport::kSectionOverlapMm * unit;
    EXPECT_EQ(plan.front().first, 0);
    // The last picture must end on the run's last line, so the plan covers the whole run.
    EXPECT_EQ(plan.back().first + plan.back().second, c.lines);
    for (size_t k = 0; k < plan.size(); ++k) {
      EXPECT_LE(plan[k].second, 65484) << c.lines << " section " << k;
      EXPECT_EQ(plan[k].first % unit, 0);
      if (k > 0) {
        EXPECT_EQ(plan[k - 1].first + plan[k - 1].second - plan[k].first, overlap) << c.lines << " " << k;
      }
    }
  }
  // No lines give no pictures.
  EXPECT_TRUE(CDevImgExport::PlanPictures(0, 250, 65484).empty());
}

TEST(DevImgPlan, SectionNamesSortAndKeepTheExtension) {
  // Part numbers are zero-padded to at least two digits, and to the digit count of the total, so
  // names sort in order: part 7 of 120 becomes 007.
  EXPECT_EQ(CDevImgExport::SectionPath("/d/012.jpg", 1, 4), "/d/012_part01.jpg");
  EXPECT_EQ(CDevImgExport::SectionPath("/d/1000.jpg", 12, 12), "/d/1000_part12.jpg");
  EXPECT_EQ(CDevImgExport::SectionPath("/d/x.jpeg", 7, 120), "/d/x_part007.jpeg");
  // The depth file keeps the picture's stem with a .json extension.
  EXPECT_EQ(CDevImgExport::DepthFilePath("/d/012.jpg"), "/d/012.json");
}

class DevImgSectionsTest : public ::testing::TestWithParam<char> {
 protected:
  // Each test writes its record as 012.vorlx in its own temporary folder.
  std::string Record(const SRecordLayout& layout) { return RecordIn(dir, layout, "012.vorlx"); }
  CTempDir dir;
};

// 65,488 lines: two sections. Their line rows together show every line once, apart from the
// overlap, which both show; each has its own axis whose labels sit at the rows the depth file
// gives for their depths.
TEST_P(DevImgSectionsTest, TwoSectionsCoverEveryLineWithTheirOwnAxis) {
  const char direction = GetParam();
  const int lines = 65488;
  const std::string path = Record({.pixels = 8, .direction = direction, .startDepthM = 3.0, .lines = lines});
  CLabelRecorder labels;
  // The exporter draws its labels through the recorder, so label positions can be checked per
  // picture.
  CDevImgExport exporter(ViewExportSetup(), &labels);
  std::vector<std::unique_ptr<CCaptureRowSink>> sinks;
  // The factory is called once for each picture before that picture is composed. Setting
  // labels.picture first sends that picture's labels to its own set.
  ASSERT_EQ(exporter.ComposePictures(path, {},
                                     [&](const SDevImgPicture&) {
                                       labels.picture = static_cast<int>(sinks.size());
                                       sinks.push_back(std::make_unique<CCaptureRowSink>());
                                       return sinks.back().get();
                                     }),
            EDevImgExport::kOk)
      << exporter.ErrorText();
  const auto& pictures = exporter.Pictures();
  ASSERT_EQ(pictures.size(), 2u);
  ASSERT_EQ(sinks.size(), 2u);

  CVorlFile file;
  ASSERT_TRUE(file.Open(path));
  std::vector<int> shown(lines, 0);
  for (size_t k = 0; k < 2; ++k) {
    const SDevImgPicture& p = pictures[k];
    const CCaptureRowSink& sink = *sinks[k];
    ASSERT_TRUE(sink.finished);
    // Each sink holds its picture's lines plus 8 top and 8 bottom margin rows, in 8 + 60 + 8
    // columns.
    EXPECT_EQ(sink.height, p.lines + 16);
    EXPECT_EQ(sink.width, 8 + 60 + 8);
    for (int y = p.topMargin; y < p.topMargin + p.lines; ++y) {
      // The row's first image pixel tells which record the row came from.
      const int record = FixtureRecordOf(sink.Row(y) + p.leftMargin * 3);
      ASSERT_GE(record, 0);
      ASSERT_LT(record, lines);
      ++shown[record];
      // Depth grows downward in every picture: a raised run's records run in reverse.
      const int line = p.firstLine + y - p.topMargin;
      // For 'U', depth index 0 is the last record, 65,487.
      ASSERT_EQ(record, direction == 'U' ? lines - 1 - line : line) << "picture " << k << " row " << y;
    }
    // Margins stay black.
    EXPECT_EQ(sink.Row(0)[70 * 3], 0);
    EXPECT_EQ(sink.Row(sink.height - 1)[70 * 3], 0);
    // The depths the depth file gives: top line row and bottom line row.
    EXPECT_EQ(p.firstUm, file.UpperUm() + p.firstLine * 250);
    EXPECT_EQ(p.lastUm, p.firstUm + (p.lines - 1) * 250);
    // Labels (centimetres) at the rows of their depth; a tick past the bottom is clipped away.
    int visible = 0;
    for (const auto& [cm, row] : labels.labels[static_cast<int>(k)]) {
      EXPECT_GE(row, p.topMargin);
      // A tick at topMargin + lines, one row past the last line, still counts; labels further down
      // are skipped.
      if (row > p.topMargin + p.lines) continue;
      ++visible;
      // A label's row must sit at its depth. firstUm plus the rows below the first line row, times
      // stepUm, must equal the centimetres times 10,000 um, worked in 64 bits.
      EXPECT_EQ(int64_t{p.firstUm} + int64_t{row - p.topMargin} * p.stepUm, int64_t{cm} * 10000) << cm;
    }
    EXPECT_GT(visible, 80);  // about 8 m of run: a label every 10 cm
  }
  int twice = 0;
  for (int record = 0; record < lines; ++record) {
    ASSERT_GE(shown[record], 1) << record;
    ASSERT_LE(shown[record], 2) << record;
    twice += shown[record] == 2;
  }
  // Only the shared overlap is shown twice: kSectionOverlapMm millimetres at 4 lines per
  // millimetre.
  EXPECT_EQ(twice, CDevImgExport::kSectionOverlapMm * 4);
  EXPECT_EQ(pictures[0].firstUm, file.UpperUm());
  // The last picture's last line lies one 250 um step above LowerUm.
  EXPECT_EQ(pictures[1].lastUm, file.LowerUm() - 250);
}

// Runs the test once for a lowered run ('D') and once for a raised run ('U'), named Lowered and
// Raised.
INSTANTIATE_TEST_SUITE_P(Run, DevImgSectionsTest, testing::Values('D', 'U'),
                         [](const auto& info) { return info.param == 'D' ? "Lowered" : "Raised"; });

class DevImgFilesTest : public ExportFolderTest {
 protected:
  // Records are written as 012.vorlx, so the outputs default to 012.jpg or 012_partNN.jpg, plus
  // 012.json.
  DevImgFilesTest() : ExportFolderTest("012.vorlx") {}
};

TEST_F(DevImgFilesTest, DepthFileRegistersEveryPictureAndFollowsTheRecord) {
  // 65,488 lines need two sections, so the depth file must list two pictures.
  const std::string path = Record({.pixels = 8, .direction = 'U', .startDepthM = 20.0, .lines = 65488, .sparse = true});
  ASSERT_EQ(exporter.ExportJpeg(path), EDevImgExport::kOk) << exporter.ErrorText();
  EXPECT_EQ(exporter.DepthFile(), (dir.Path() / "012.json").string());
  const std::string json = Text(dir.Path() / "012.json");
  ASSERT_FALSE(json.empty());
  EXPECT_EQ(json.back(), '\n');
  // The JSON must be a single line ending in one newline.
  EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 1);
  EXPECT_EQ(JsonNumber(json, "depth_file_version"), kDevImgDepthFileVersion);
  EXPECT_NE(json.find("\"file\":\"012.vorlx\""), std::string::npos);
  EXPECT_NE(json.find("\"direction\":\"U\""), std::string::npos);
  EXPECT_NE(json.find("\"date\":\"2024-05-17\""), std::string::npos);
  CVorlFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(JsonNumber(json, "start_um"), file.StartUm());
  EXPECT_EQ(JsonNumber(json, "end_um"), file.EndUm());
  // The 250 um step is given in hundredths of a millimetre: 25.
  EXPECT_EQ(JsonNumber(json, "step_001mm"), 25);
  const size_t list = json.find("\"pictures\":[");
  ASSERT_NE(list, std::string::npos);
  size_t at = list;
  for (const SDevImgPicture& p : exporter.Pictures()) {
    // Each search starts at the previous match, so the pictures must appear in the order of
    // Pictures().
    at = json.find("\"file\":\"" + fs::path(p.path).filename().string() + "\"", at);
    ASSERT_NE(at, std::string::npos) << p.path;
    EXPECT_TRUE(fs::exists(p.path));
    // Rows are canvas rows: the first line sits below the 8-row top margin, and the image starts
    // after the 60-column left margin.
    EXPECT_EQ(JsonNumber(json, "first_line_row", at), 8);
    EXPECT_EQ(JsonNumber(json, "last_line_row", at), 8 + p.lines - 1);
    EXPECT_EQ(JsonNumber(json, "first_line_um", at), p.firstUm);
    EXPECT_EQ(JsonNumber(json, "last_line_um", at), p.lastUm);
    EXPECT_EQ(JsonNumber(json, "image_left", at), 60);
    EXPECT_NE(json.find("\"mm_per_row\":0.25", at), std::string::npos);
  }
  // Exactly the depth file, the record and two sections are in the folder; nothing else is
  // written.
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"012.json", "012.vorlx", "012_part01.jpg", "012_part02.jpg"}));

  // Switched off: the pictures alone; an existing depth file is left as it was.
  std::ofstream(dir.Path() / "012.json") << "old";
  exporter.SetDepthFile(false);
  ASSERT_EQ(exporter.ExportJpeg(path), EDevImgExport::kOk);
  // With the depth file switched off, the old file keeps its contents and DepthFile() reports
  // none.
  EXPECT_EQ(Text(dir.Path() / "012.json"), "old");
  EXPECT_TRUE(exporter.DepthFile().empty());
}

// The record file loses its tail while the second section is written: the export fails, and
// neither new section nor a depth file appears; the earlier export's files stay as they were.
TEST_F(DevImgFilesTest, AFailedSectionLeavesNoDepthFileAndNoStraySection) {
  const std::string path = Record({.pixels = 8, .lines = 65488, .sparse = true});
  // Files from an earlier export, each holding its own name, show whether anything replaces them.
  for (const char* name : {"012_part01.jpg", "012_part02.jpg", "012.json"}) std::ofstream(dir.Path() / name) << name;
  exporter.SetBandRows(4096);
  bool cut = false;
  exporter.SetProgress([&](int done, int) {
    if (!cut && done > 40000) {
      // The file keeps its header and 1000 records of 4 + 8 * 3 bytes, far short of the lines the
      // second section still needs.
      fs::resize_file(path, 512 + 28 * 1000);
      cut = true;
    }
  });
  EXPECT_EQ(exporter.ExportJpeg(path), EDevImgExport::kReadFailed);
  // Even the first section, finished before the cut, has not replaced the old part01. No picture
  // or depth file is put in place until every section is written.
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"012.json", "012.vorlx", "012_part01.jpg", "012_part02.jpg"}));
  for (const char* name : {"012_part01.jpg", "012_part02.jpg", "012.json"}) EXPECT_EQ(Text(dir.Path() / name), name);
}

TEST_F(DevImgFilesTest, ProgressRunsOverAllSectionsAndOldSectionsBeyondTheNewOnesGo) {
  const std::string path = Record({.pixels = 8, .lines = 65488, .sparse = true});
  // A third section from an earlier, longer export must go, while a name that only looks alike
  // must stay.
  std::ofstream(dir.Path() / "012_part03.jpg") << "old";
  std::ofstream(dir.Path() / "012_part3.txt") << "not ours";
  int last = 0, total = 0;
  exporter.SetProgress([&](int done, int all) {
    EXPECT_GT(done, last);
    last = done;
    total = all;
  });
  ASSERT_EQ(exporter.ExportJpeg(path), EDevImgExport::kOk);
  ASSERT_EQ(exporter.Pictures().size(), 2u);
  // total spans both canvases, so progress counts across sections instead of restarting for each
  // one.
  EXPECT_EQ(total, exporter.Pictures()[0].height + exporter.Pictures()[1].height);
  EXPECT_EQ(last, total);
  EXPECT_FALSE(fs::exists(dir.Path() / "012_part03.jpg"));
  EXPECT_TRUE(fs::exists(dir.Path() / "012_part3.txt"));
}

TEST_F(DevImgFilesTest, OutputsThatWouldMeetAreRefused) {
  // A record named 012.json: the depth file for target 012.jpg would be the record itself.
  const std::string json = Record({.pixels = 8, .lines = 40}, "012.json");
  EXPECT_EQ(exporter.ExportJpeg(json, (dir.Path() / "012.jpg").string()), EDevImgExport::kSameFile);
  EXPECT_NE(exporter.ErrorText().find("depth file"), std::string::npos);
  const std::string record = Record({.pixels = 8, .lines = 40});
  // x.json as picture target would be the same file as its own depth file, x.json.
  EXPECT_EQ(exporter.ExportJpeg(record, (dir.Path() / "x.json").string()), EDevImgExport::kSameFile);
  // Neither refused export wrote a file.
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"012.json", "012.vorlx"}));
  exporter.SetDepthFile(false);
  // Without a depth file, nothing collides.
  EXPECT_EQ(exporter.ExportJpeg(json, (dir.Path() / "012.jpg").string()), EDevImgExport::kOk);
}

TEST_F(DevImgFilesTest, HasExportedPicturesTellsPicturesFromNone) {
  // Only the path is used; the record file itself is never created here.
  const std::string record = (dir.Path() / "1000.vorlx").string();
  struct Case {
    std::vector<const char*> files;
    bool has;
  } cases[] = {
      {{}, false},
      {{"1000.json"}, false},
      {{"1000_part02.jpg"}, false},
      {{"100.jpg", "10000.jpg", "1000.jpeg"}, false},
      {{"1000.jpg"}, true},
      {{"1000_part01.jpg", "1000_part02.jpg"}, true},
      {{"1000_part001.jpg"}, true},
  };
  // Pictures count only as the exact stem with .jpg, or as a first section with any zero padding.
  // A depth file, a later section alone, other stems or .jpeg do not count.
  for (const Case& c : cases) {
    // The folder is emptied before each case.
    for (const auto& e : fs::directory_iterator(dir.Path())) fs::remove(e.path());
    for (const char* name : c.files) std::ofstream(dir.Path() / name) << "x";
    EXPECT_EQ(HasExportedPictures(record), c.has) << (c.files.empty() ? "none" : c.files[0]);
  }
  // An empty record path has no pictures.
  EXPECT_FALSE(HasExportedPictures(""));
}

}  // namespace

namespace {

// The depth file quotes the record's texts as `vorlx info --json` does: C0 and C1 controls escaped.
TEST(DevImgDepthFile, TextsFromTheRecordCannotCarryControlCharacters) {
  SDevImgRun run;
  run.recordName = "012.vorlx";
  // The job name mixes the C1 controls U+009B and U+0085, the C0 control ESC and é.
  run.header.m_jobName.SetUtf16Kept(u"A\u009B2J\u0085B\u001B\u00E9");
  const std::string text = DevImgDepthFileText(run, {});
  EXPECT_NE(text.find("\"job\":\"A\\u009b2J\\u0085B\\u001b\u00E9\""), std::string::npos) << text;
  // The raw UTF-8 forms of the two C1 controls must not appear anywhere in the text.
  EXPECT_EQ(text.find("\xC2\x9B"), std::string::npos);
  EXPECT_EQ(text.find("\xC2\x85"), std::string::npos);
}

}  // namespace

// The hole report without Qt: depth planning, snapshot names, depth-file fills, JPEG frames, the
// PDF image pass and the report's behaviour on damaged input, drawn on a canvas that writes a
// bare PDF with one placeholder image per place.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "imaging/dev_img_depth_file.h"
#include "record/filled_ranges.h"
#include "report/depth_file_fills.h"
#include "report/hole_report.h"
#include "report/jpeg_frame_info.h"
#include "report/pdf_image_merge.h"
#include "report/report_plan.h"
#include "report/run_snapshots.h"
#include "report_fixture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, so PDFs and JPEGs can be searched for each other's contents.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes a minimal PDF at End(): one image object per place, as Qt's writer does (placeholder
// widths, a separate length object), plus a catalog, so the image pass has its real input shape.
class CBarePdfCanvas : public IReportCanvas {
 public:
  // When set, End returns false and writes nothing, which lets a test make the report's writer
  // fail.
  bool failEnd = false;
  int pages = 0;
  // One string per NewPage call, and Text appends to the last one, so Text needs a NewPage first.
  std::vector<std::string> pageTexts;
  // Each place is paired with the page count at the time it was made; pages starts at 0 and
  // NewPage raises it first, so the first page is 1.
  std::vector<std::pair<int, SCanvasRect>> places;  // page, box

  bool Begin(const std::string& path, const std::string&) override {
    m_path = path;
    return true;
  }
  void NewPage() override {
    ++pages;
    pageTexts.emplace_back();
  }
  void Text(const SCanvasRect&, const std::string& utf8, const SCanvasText&) override { pageTexts.back() += utf8 + "\n"; }
  void Line(double, double, double, double, double, unsigned) override {}
  void Frame(const SCanvasRect&, double, unsigned) override {}
  void Fill(const SCanvasRect&, unsigned) override {}
  // The report must number its places 0, 1, 2 and so on in order, because the merge later matches
  // the i-th placeholder to the i-th JPEG.
  void Place(const SCanvasRect& box, int index) override {
    EXPECT_EQ(index, static_cast<int>(places.size()));
    places.emplace_back(pages, box);
  }
  // Object 1 is the catalog, then two objects per place. The image object's /Length refers to the
  // object after it, which holds 3, the length of "xyz". The first place is object 2 with /Length
  // 3 0 R, the second is object 4 with /Length 5 0 R.
  bool End() override {
    if (failEnd) return false;
    std::ofstream out(m_path, std::ios::binary);
    std::vector<long> offsets;
    std::string body = "%PDF-1.4\n";
    // Records the object's byte offset before appending it; the object is numbered by the count of
    // offsets so far, so numbers run from 1 with no gaps.
    auto object = [&](const std::string& text) {
      offsets.push_back(static_cast<long>(body.size()));
      body += std::to_string(offsets.size()) + " 0 obj\n" + text + "endobj\n";
    };
    object("<<\n/Type /Catalog\n>>\n");
    for (std::size_t i = 0; i < places.size(); ++i) {
      const int n = static_cast<int>(offsets.size()) + 1;
      // The placeholder width depends on the place index, which is how the merge tells which
      // picture belongs at each placeholder.
      object("<<\n/Type /XObject\n/Subtype /Image\n/Width " + std::to_string(CPdfImageMerge::PlaceholderWidth(static_cast<int>(i))) +
             "\n/Height 1\n/Length " + std::to_string(n + 1) + " 0 R\n>>\nstream\nxyz\nendstream\n");
      object("3\n");
    }
    // Each cross-reference entry is exactly 20 bytes: ten offset digits, a space, five generation
    // digits, a space, the type letter, a space and a newline. Entry 0 is the usual free head.
    const long xref = static_cast<long>(body.size());
    body += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (long o : offsets) {
      char entry[32];
      std::snprintf(entry, sizeof entry, "%010ld 00000 n \n", o);
      body += entry;
    }
    // /Size counts entry 0 too, and startxref gives the byte offset where "xref" begins.
    body += "trailer\n<<\n/Size " + std::to_string(offsets.size() + 1) + "\n/Root 1 0 R\n>>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    out << body;
    // The stream's state covers both opening and writing, so either failing gives false.
    return static_cast<bool>(out);
  }

 private:
  std::string m_path;
};

// Every entry of the cross-reference table points at "N 0 obj".
void ExpectSoundXref(const std::string& pdf) {
  // Reads the last startxref offset, expects "xref" there, then parses the first object number and
  // the count of the first subsection only. It steps through fixed 20-byte entries starting one
  // byte past the count, which assumes a single newline ends that line.
  const std::size_t sx = pdf.rfind("startxref");
  ASSERT_NE(sx, std::string::npos);
  const long xref = std::strtol(pdf.c_str() + sx + 9, nullptr, 10);
  ASSERT_EQ(pdf.compare(static_cast<std::size_t>(xref), 4, "xref"), 0);
  char* end = nullptr;
  const long first = std::strtol(pdf.c_str() + xref + 4, &end, 10);
  const long count = std::strtol(end, &end, 10);
  std::size_t pos = static_cast<std::size_t>(end - pdf.c_str()) + 1;
  for (long n = first; n < first + count; ++n, pos += 20) {
    // Byte 17 of an entry is its type letter (10 + 1 + 5 + 1); free entries are skipped.
    if (pdf[pos + 17] != 'n') continue;
    const long offset = std::strtol(pdf.c_str() + pos, nullptr, 10);
    // Compares the object number followed by " 0 obj", which is its digits plus 6 characters.
    EXPECT_EQ(pdf.compare(static_cast<std::size_t>(offset), std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0)
        << "object " << n;
  }
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one byte after each hit, so overlapping matches count: "aa" occurs twice in
  // "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

// Lines are 250 um apart, and each column holds half a page's metres, two columns per page after
// the summary page. At 1.234 m with 2.0 m a page, the first column runs from 1.0 to 2.0 m, so it
// holds (2.0 - 1.234) / 0.00025 = 3064 lines. At -0.5 m, the first column spans -1.0 to 0 m and
// takes 2000 lines, and the next column takes the other 2000. Three columns fill two image pages,
// so the report has 3 pages.
TEST(ReportPlan, ColumnsAndPagesForKnownRuns) {
  struct Case {
    std::int64_t upperUm;
    int lines;
    double perPage;
    int columns, pages, firstColumnLines;
    std::int64_t firstTopUm;
  } cases[] = {
      {1'000'000, 12000, 2.0, 3, 3, 4000, 1'000'000},   // 3 m from a whole metre: 3 full columns
      {1'000'000, 8000, 2.0, 2, 2, 4000, 1'000'000},    // exactly one image page
      {1'234'000, 4000, 2.0, 2, 2, 3064, 1'000'000},    // starts inside its first column
      {1'000'000, 12000, 1.0, 6, 4, 2000, 1'000'000},   // half a metre a column
      {-500'000, 4000, 2.0, 2, 2, 2000, -1'000'000},    // above the zero mark
      {1'000'000, 0, 2.0, 0, 1, 0, 0},                  // no lines: the summary page only
  };
  for (const Case& c : cases) {
    CReportPlan plan;
    ASSERT_TRUE(plan.Make(c.upperUm, c.lines, 250, c.perPage));
    ASSERT_EQ(static_cast<int>(plan.Columns().size()), c.columns) << c.upperUm << " " << c.lines;
    EXPECT_EQ(plan.Pages(), c.pages) << c.upperUm << " " << c.lines;
    if (c.columns == 0) continue;
    EXPECT_EQ(plan.Columns()[0].lines, c.firstColumnLines);
    EXPECT_EQ(plan.Columns()[0].topUm, c.firstTopUm);
    int total = 0;
    for (std::size_t i = 0; i < plan.Columns().size(); ++i) {
      const SReportColumn& col = plan.Columns()[i];
      EXPECT_EQ(col.firstLine, total) << "columns follow each other without a gap or overlap";
      EXPECT_EQ(col.page, 2 + static_cast<int>(i) / 2);
      if (col.lines > 0) {
        // Every line of a column lies in [topUm, bottomUm): at or below its top and above its
        // bottom.
        EXPECT_GE(plan.LineUm(col.firstLine), col.topUm);
        EXPECT_LT(plan.LineUm(col.firstLine + col.lines - 1), col.bottomUm);
      }
      total += col.lines;
    }
    EXPECT_EQ(total, c.lines);
  }
}

// 0.1 m a page is accepted while 0.05 m and 101 m are not, and a line step of 0 is refused.
TEST(ReportPlan, RefusesPageLengthsOutsideTheRange) {
  CReportPlan plan;
  EXPECT_FALSE(plan.Make(0, 100, 250, 0.05));
  EXPECT_FALSE(plan.Make(0, 100, 250, 101.0));
  EXPECT_FALSE(plan.Make(0, 100, 0, 2.0));
  EXPECT_TRUE(plan.Make(0, 100, 250, 0.1));
  // 65000 lines of 10 m make 650000 m; at 0.05 m a column that is 13 million columns, which is
  // refused. The plan made just before had columns, and Columns is empty afterwards, so a refused
  // Make leaves none behind.
  EXPECT_FALSE(plan.Make(0, 65000, 10'000'000, 0.1)) << "a header's absurd line step: 13 million columns";
  EXPECT_TRUE(plan.Columns().empty());
}

// A snapshot name is the run's prefix, an underscore, a depth in metres with exactly three
// decimals, an optional "-" followed by digits, and ".jpg". The depth comes back in micrometres,
// so "-0.012" gives -12000. A longer prefix, two decimals, ".jpeg", a bare "-" or a "part" name
// are all refused.
TEST(RunSnapshots, NamesOfTheRunAndTheirDepths) {
  struct Case {
    const char* name;
    bool snapshot;
    std::int32_t um;
  } cases[] = {
      {"012_1.234.jpg", true, 1'234'000},   {"012_-0.012.jpg", true, -12'000}, {"012_1.234-1.jpg", true, 1'234'000},
      {"012_0.000-12.jpg", true, 0},        {"012_part01.jpg", false, 0},      {"013_1.234.jpg", false, 0},
      {"012_1.23.jpg", false, 0},           {"012_1.234.jpeg", false, 0},      {"012.jpg", false, 0},
      {"012_1.234-.jpg", false, 0},         {"0120_1.234.jpg", false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t um = -1;
    EXPECT_EQ(ReportSnapshotDepthOf(c.name, "012", &um), c.snapshot) << c.name;
    if (c.snapshot) {
      EXPECT_EQ(um, c.um) << c.name;
    }
  }
}

// Only plain files of run 012 with a depth name count, and a folder with a snapshot's name does
// not. The results come in depth order: 1.500 comes before 2.000 even though 2.000 was created
// first.
TEST(RunSnapshots, FoundBesideTheRecordInDepthOrder) {
  CTempDir dir;
  for (const char* name : {"012_2.000.jpg", "012_1.500.jpg", "012_part01.jpg", "011_1.000.jpg", "012.jpg"})
    std::ofstream(dir.Path() / name) << "x";
  fs::create_directory(dir.Path() / "012_1.000.jpg");  // a folder is no snapshot
  const std::vector<SReportRunSnapshot> shots = FindReportSnapshots((dir.Path() / "012.vorlx").string());
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].name, "012_1.500.jpg");
  EXPECT_EQ(shots[1].name, "012_2.000.jpg");
}

TEST(DepthFileFills, OptionalKeysReadWhenPresent) {
  // filledLines is the sum of the counts (4 + 2 = 6) and filledRanges is the number of entries.
  // The "job" value only contains the text filled_ranges inside a string and is not taken as a
  // key.
  const SReportDepthFills both = ParseReportDepthFills(
      R"({"depth_file_version":1,"job":"\"filled_ranges\"","lost_records":3,"filled_ranges":[{"first_um":1000,"last_um":2000,"count":4},{"first_um":5000,"last_um":5250,"count":2}],"pictures":[]})");
  EXPECT_TRUE(both.depthFileRead);
  EXPECT_EQ(both.lostRecords, 3);
  EXPECT_EQ(both.filledLines, 6);
  EXPECT_EQ(both.filledRanges, 2);

  // Keys that are absent leave the values unknown, while an empty array gives a known 0.
  const SReportDepthFills none = ParseReportDepthFills(R"({"depth_file_version":1,"pictures":[]})");
  EXPECT_TRUE(none.depthFileRead);
  EXPECT_FALSE(none.lostRecords.has_value());
  EXPECT_FALSE(none.filledLines.has_value());

  const SReportDepthFills empty = ParseReportDepthFills(R"({"depth_file_version":1,"filled_ranges":[]})");
  EXPECT_EQ(empty.filledLines, 0);

  // Without depth_file_version at the top level, the text is not taken as a depth file at all.
  EXPECT_FALSE(ParseReportDepthFills(R"({"filled_ranges":[{"count":4}]})").depthFileRead) << "not a depth file";
  // A truncated array, or a range without its count, makes the line total unknown rather than
  // partial.
  EXPECT_FALSE(ParseReportDepthFills(R"({"depth_file_version":1,"filled_ranges":[{"count":4})").filledLines.has_value())
      << "a cut-short array leaves the count unknown";
  EXPECT_FALSE(ParseReportDepthFills(R"({"depth_file_version":1,"filled_ranges":[{"first_um":4}]})").filledLines.has_value());
}

// Only top-level keys count, so the nested version, lost_records and ranges are all ignored. A
// fractional lost_records, a count of 0, or two counts of INT64_MAX whose sum would overflow each
// leave the value unknown.
TEST(DepthFileFills, StricterThanAnyKeyAnywhere) {
  EXPECT_FALSE(ParseReportDepthFills(R"({"pictures":[{"depth_file_version":1}]})").depthFileRead)
      << "the version of a nested object is not the file's";
  const SReportDepthFills nested = ParseReportDepthFills(
      R"({"depth_file_version":1,"pictures":[{"lost_records":2,"filled_ranges":[{"first_um":1,"last_um":2,"count":3}]}]})");
  EXPECT_TRUE(nested.depthFileRead);
  EXPECT_FALSE(nested.lostRecords.has_value());
  EXPECT_FALSE(nested.filledLines.has_value());
  EXPECT_FALSE(ParseReportDepthFills(R"({"depth_file_version":1,"lost_records":2.5})").lostRecords.has_value());
  EXPECT_FALSE(ParseReportDepthFills(R"({"depth_file_version":1,"filled_ranges":[{"first_um":1,"last_um":2,"count":0}]})")
                   .filledLines.has_value())
      << "a range of no lines is damaged";
  const SReportDepthFills huge = ParseReportDepthFills(
      R"({"depth_file_version":1,"filled_ranges":[{"first_um":1,"last_um":2,"count":9223372036854775807},)"
      R"({"first_um":3,"last_um":4,"count":9223372036854775807}]})");
  EXPECT_FALSE(huge.filledLines.has_value()) << "a sum that overflows is unknown, not negative";
}

// What the export writes for a run's fills is what the report reads.
TEST(DepthFileFills, TheRangesAnExportWritesAreRead) {
  SDevImgRun run;
  run.recordName = "012.vorlx";
  // The counts 15 and 3 written by the export come back as 18 lines in 2 ranges.
  const std::string text = DevImgDepthFileText(run, {}, {}, FilledRangesJson(FilledDepthsOf({{10, 15}, {55, 3}}, 1000000, 250, 1)));
  const SReportDepthFills fills = ParseReportDepthFills(text);
  EXPECT_EQ(fills.filledLines, 18);
  EXPECT_EQ(fills.filledRanges, 2);
  EXPECT_EQ(ParseReportDepthFills(DevImgDepthFileText(run, {}, {}, FilledRangesJson({}))).filledLines, 0)
      << "a run without fills: none, not unknown";
}

// WriteSnapshot with size 48 gives a 48 by 48 JPEG with three components. A copy cut to 30 bytes,
// plain text and a missing file are each refused.
TEST(JpegFrameInfo, SizeOfAWrittenJpegAndRefusals) {
  CTempDir dir;
  const std::string good = (dir.Path() / "a.jpg").string();
  ASSERT_TRUE(WriteSnapshot(good, 48, 0x336699));
  SJpegFrameInfo info;
  std::string why;
  ASSERT_TRUE(ReadJpegFrameInfo(good, &info, &why)) << why;
  EXPECT_EQ(info.width, 48);
  EXPECT_EQ(info.height, 48);
  EXPECT_EQ(info.components, 3);

  const std::string bytes = Bytes(good);
  std::ofstream((dir.Path() / "cut.jpg"), std::ios::binary) << bytes.substr(0, 30);
  std::ofstream((dir.Path() / "text.jpg"), std::ios::binary) << "not a picture";
  EXPECT_FALSE(ReadJpegFrameInfo((dir.Path() / "cut.jpg").string(), &info, &why));
  EXPECT_FALSE(ReadJpegFrameInfo((dir.Path() / "text.jpg").string(), &info, &why));
  EXPECT_FALSE(ReadJpegFrameInfo((dir.Path() / "missing.jpg").string(), &info, &why));
}

// The draft has two placeholders on one page. After merging, each JPEG's bytes appear unchanged,
// there are exactly two DCTDecode images, and the second picture (16 + 8 = 24 pixels) carries its
// real size. The cross-reference table must still point at every object, since the objects changed
// length.
TEST(PdfImageMerge, PutsTheJpegsInUnchangedAndRebuildsTheTable) {
  CTempDir dir;
  CBarePdfCanvas canvas;
  const std::string draft = (dir.Path() / "draft.pdf").string();
  ASSERT_TRUE(canvas.Begin(draft, ""));
  canvas.NewPage();
  canvas.Place({}, 0);
  canvas.Place({}, 1);
  ASSERT_TRUE(canvas.End());
  std::vector<SPdfJpeg> jpegs(2);
  std::string why;
  for (int i = 0; i < 2; ++i) {
    jpegs[i].path = (dir.Path() / ("p" + std::to_string(i) + ".jpg")).string();
    ASSERT_TRUE(WriteSnapshot(jpegs[i].path, 16 + 8 * i, 0x102030u * (i + 1)));
    ASSERT_TRUE(ReadJpegFrameInfo(jpegs[i].path, &jpegs[i].info, &why));
  }
  const fs::path merged = dir.Path() / "merged.pdf";
  std::FILE* out = std::fopen(merged.c_str(), "wb");
  CPdfImageMerge merge;
  ASSERT_TRUE(merge.Merge(draft, jpegs, out)) << merge.ErrorText();
  std::fclose(out);
  const std::string pdf = Bytes(merged);
  EXPECT_NE(pdf.find(Bytes(jpegs[0].path)), std::string::npos);
  EXPECT_NE(pdf.find(Bytes(jpegs[1].path)), std::string::npos);
  EXPECT_EQ(Count(pdf, "/DCTDecode"), 2u);
  EXPECT_NE(pdf.find("/Width 24\n/Height 24"), std::string::npos);
  ExpectSoundXref(pdf);

  // Placeholders that do not match what the report placed: refused, not mixed up.
  std::FILE* again = std::fopen(merged.c_str(), "wb");
  // One JPEG too few, or one too many, for the draft's two placeholders is refused.
  EXPECT_FALSE(merge.Merge(draft, {jpegs[0]}, again));
  std::fclose(again);
  std::vector<SPdfJpeg> three = {jpegs[0], jpegs[1], jpegs[1]};
  again = std::fopen(merged.c_str(), "wb");
  EXPECT_FALSE(merge.Merge(draft, three, again));
  std::fclose(again);
}

// The 12000 lines make three 4000-line columns of 720 pixels. Two columns go on page 2 and the
// third on page 3, where the two readable snapshots follow it, so places[4] is on page 3. The
// cut-short 012_2.000.jpg is left out and named in the one notice.
TEST(HoleReport, PlacesColumnsAndSnapshotsAndMergesThem) {
  CTempDir dir;
  const std::string record = (dir.Path() / "012.vorlx").string();
  SReportRun run;
  run.lines = 12000;
  ASSERT_TRUE(WriteReportRun(record, run));
  ASSERT_TRUE(WriteSnapshot((dir.Path() / "012_1.500.jpg").string(), 64, 0x00FF00));
  ASSERT_TRUE(WriteSnapshot((dir.Path() / "012_3.250.jpg").string(), 64, 0x0000FF));
  std::ofstream(dir.Path() / "012_2.000.jpg") << "cut short";

  CBarePdfCanvas canvas;
  CHoleReport report;
  SReportInput input;
  input.recordPath = record;
  ASSERT_EQ(report.Write(input, canvas), EReportResult::kOk) << report.ErrorText();
  EXPECT_EQ(report.PdfPath(), (dir.Path() / "012.pdf").string());
  EXPECT_EQ(canvas.pages, 3);
  ASSERT_EQ(canvas.places.size(), 5u);  // three 1 m columns, two usable snapshots
  EXPECT_EQ(canvas.places[0].first, 2);
  EXPECT_EQ(canvas.places[4].first, 3);
  ASSERT_EQ(report.Facts().notices.size(), 1u) << "the unreadable snapshot is told";
  EXPECT_NE(report.Facts().notices[0].find("012_2.000.jpg"), std::string::npos);

  const std::string pdf = Bytes(report.PdfPath());
  EXPECT_NE(pdf.find(Bytes(dir.Path() / "012_1.500.jpg")), std::string::npos) << "the snapshot's own bytes";
  EXPECT_EQ(Count(pdf, "/Width 720\n/Height 4000"), 3u);
  ExpectSoundXref(pdf);
  int entries = 0;
  // Counts entries whose names start with a dot; the report's working folder must not remain
  // beside the record.
  for (const auto& e : fs::directory_iterator(dir.Path())) entries += e.path().filename().string()[0] == '.';
  EXPECT_EQ(entries, 0) << "the working folder is gone";
}

// With at most 300 rows a picture, the 1000-line column becomes pictures of 300, 300, 300 and 100
// rows, stacked with no gap. Their heights on the page keep the 300 to 100 ratio.
TEST(HoleReport, AColumnTallerThanAJpegIsSplitIntoStackedPictures) {
  CTempDir dir;
  const std::string record = (dir.Path() / "012.vorlx").string();
  SReportRun run;
  run.lines = 1000;
  run.direction = 'U';
  run.startDepthM = 1.25;  // 1.0 .. 1.25 m: one column
  ASSERT_TRUE(WriteReportRun(record, run));
  CBarePdfCanvas canvas;
  CHoleReport report;
  report.SetMaxTileRows(300);
  SReportInput input;
  input.recordPath = record;
  ASSERT_EQ(report.Write(input, canvas), EReportResult::kOk) << report.ErrorText();
  ASSERT_EQ(canvas.places.size(), 4u);
  for (std::size_t i = 1; i < canvas.places.size(); ++i)
    EXPECT_NEAR(canvas.places[i].second.y, canvas.places[i - 1].second.y + canvas.places[i - 1].second.h, 1e-9)
        << "picture " << i << " starts where the one above ends";
  EXPECT_NEAR(canvas.places[1].second.h / canvas.places[3].second.h, 3.0, 1e-9);
  const std::string pdf = Bytes(report.PdfPath());
  EXPECT_EQ(Count(pdf, "/Width 720\n/Height 300\n"), 3u);
  EXPECT_EQ(Count(pdf, "/Width 720\n/Height 100\n"), 1u);
}

// Each damaged file still gives kOk and exactly one notice, containing the given text. That notice
// also appears in page 1's text, and the PDF is written.
TEST(HoleReport, DamagedButReadableFilesGiveANotice) {
  struct Case {
    const char* what;
    SReportRun run;
    const char* notice;
  } cases[] = {
      {"partial last record", [] { SReportRun r; r.lines = 400; r.trailingBytes = 100; return r; }(), "(100 "},
      {"broken depth tag", [] { SReportRun r; r.lines = 400; r.brokenTagAt = 37; return r; }(), "37"},
      {"header only", [] { SReportRun r; r.lines = 0; return r; }(), "1 mm"},
  };
  for (const Case& c : cases) {
    CTempDir dir;
    const std::string record = (dir.Path() / "012.vorlx").string();
    ASSERT_TRUE(WriteReportRun(record, c.run));
    CBarePdfCanvas canvas;
    CHoleReport report;
    SReportInput input;
    input.recordPath = record;
    ASSERT_EQ(report.Write(input, canvas), EReportResult::kOk) << c.what << ": " << report.ErrorText();
    ASSERT_EQ(report.Facts().notices.size(), 1u) << c.what;
    EXPECT_NE(report.Facts().notices[0].find(c.notice), std::string::npos) << c.what << ": " << report.Facts().notices[0];
    EXPECT_NE(canvas.pageTexts[0].find(report.Facts().notices[0]), std::string::npos) << "on page 1: " << c.what;
    EXPECT_TRUE(fs::exists(dir.Path() / "012.pdf")) << c.what;
  }
}

TEST(HoleReport, FailuresLeaveNoPdfAndKeepAnOldOne) {
  CTempDir dir;
  const std::string record = (dir.Path() / "012.vorlx").string();
  SReportRun run;
  run.lines = 400;
  ASSERT_TRUE(WriteReportRun(record, run));
  std::ofstream(dir.Path() / "bad.vorlx") << std::string(600, 'x');
  std::ofstream(dir.Path() / "old.pdf") << "the report of yesterday";

  struct Case {
    const char* what;
    std::string recordPath, pdfPath;
    double perPage;
    bool failEnd;
    EReportResult result;
  } cases[] = {
      {"missing record", (dir.Path() / "none.vorlx").string(), "", 2.0, false, EReportResult::kOpenFailed},
      {"unusable header", (dir.Path() / "bad.vorlx").string(), "", 2.0, false, EReportResult::kOpenFailed},
      {"onto the record", record, record, 2.0, false, EReportResult::kBadRequest},
      {"page too short", record, "", 0.01, false, EReportResult::kBadRequest},
      {"writer fails", record, (dir.Path() / "old.pdf").string(), 2.0, true, EReportResult::kWriteFailed},
      {"folder missing", record, (dir.Path() / "gone" / "x.pdf").string(), 2.0, false, EReportResult::kWriteFailed},
  };
  for (const Case& c : cases) {
    CBarePdfCanvas canvas;
    canvas.failEnd = c.failEnd;
    CHoleReport report;
    SReportInput input;
    input.recordPath = c.recordPath;
    input.pdfPath = c.pdfPath;
    input.metresPerPage = c.perPage;
    EXPECT_EQ(report.Write(input, canvas), c.result) << c.what;
    EXPECT_FALSE(report.ErrorText().empty()) << c.what;
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.Path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"012.vorlx", "bad.vorlx", "old.pdf"}));
  EXPECT_EQ(Bytes(dir.Path() / "old.pdf"), "the report of yesterday");
}

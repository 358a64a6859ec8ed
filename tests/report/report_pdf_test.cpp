// vorlx report as its user runs it: the built program writes the PDF, poppler reads it back
// (pdftotext for the texts and their places, pdftoppm for the pixels, pdfimages and pdffonts for
// what is embedded).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "picking_fixture.h"
#include "report/report_pages.h"
#include "report_fixture.h"
#include "support/temp_dir.h"
#include "viewer_runs.h"

// posix_spawnp takes the test's own environment from here, so the child sees the same PATH.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// code stays -1 when the spawn fails or the child does not exit normally.
struct SRun {
  int code = -1;
  std::string out, err;
};

// A file that cannot be opened reads as an empty string.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `args` (the program looked up on PATH, or VORLX_PROGRAM for "vorlx").
SRun RunTool(std::vector<std::string> args, const fs::path& folder) {
  // args is taken by value, so this rewrite and the mutable data() pointers below never touch the
  // caller's vector.
  if (args[0] == "vorlx") args[0] = VORLX_PROGRAM;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // The argv array handed to posix_spawnp must end with a null pointer.
  argv.push_back(nullptr);
  // The child's stdout and stderr go to dot-files in the test folder. They are removed again
  // below, which DamagedRecordFiles relies on when it looks for leftover dot-files.
  const std::string outPath = (folder / ".out").string(), errPath = (folder / ".err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  SRun run;
  pid_t pid;
  // If the spawn fails, the files were never opened, so out and err come back empty along with
  // code -1.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = Bytes(outPath);
  run.err = Bytes(errPath);
  fs::remove(outPath);
  fs::remove(errPath);
  return run;
}

class ReportPdf : public ::testing::Test {
 protected:
  // The report is written beside the record under the same stem, so both paths use "012".
  std::string Record() const { return (m_dir.Path() / "012.vorlx").string(); }
  std::string Pdf() const { return (m_dir.Path() / "012.pdf").string(); }
  SRun Vorlx(std::vector<std::string> args) {
    args.insert(args.begin(), "vorlx");
    return RunTool(args, m_dir.Path());
  }
  // A failing ASSERT here only returns from Report; the calling test carries on.
  void Report(const SReportRun& run, std::vector<std::string> options = {"--lang", "en"}) {
    ASSERT_TRUE(WriteReportRun(Record(), run));
    std::vector<std::string> args = {"report", Record()};
    args.insert(args.end(), options.begin(), options.end());
    const SRun r = Vorlx(args);
    ASSERT_EQ(r.code, 0) << r.err;
  }
  // The default -layout keeps a label and its value on one line separated by spaces, which the
  // summary regexes depend on; "-" sends the text to stdout.
  std::string PageText(int page, const char* mode = "-layout") {
    const std::string p = std::to_string(page);
    return RunTool({"pdftotext", mode, "-f", p, "-l", p, Pdf(), "-"}, m_dir.Path()).out;
  }
  int Pages() {
    const std::string info = RunTool({"pdfinfo", Pdf()}, m_dir.Path()).out;
    std::smatch m;
    // Gives -1 when pdfinfo prints no page count, for example when no PDF exists.
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
  }
  CTempDir m_dir;
};

// A page rendered by pdftoppm as RGB pixels.
struct SPage {
  int width = 0, height = 0;
  std::string rgb;
  // Pixels are stored row by row, 3 bytes each; callers keep x and y inside width and height.
  const unsigned char* At(int x, int y) const {
    return reinterpret_cast<const unsigned char*>(rgb.data()) + (static_cast<std::size_t>(y) * width + x) * 3;
  }
  // The image stripes (grey 90 or 130) fail the red test because red never exceeds 150, while the
  // marker red (255, 0, 0) passes.
  bool Red(int x, int y) const { return At(x, y)[0] > 150 && At(x, y)[1] < 110 && At(x, y)[2] < 110; }
};

constexpr int kDpi = 100;
// Converts PDF points (1/72 inch) to pixels at kDpi: 72 points become 100 pixels, and 36 points
// become 50.
double Px(double points) { return points * kDpi / 72.0; }

SPage Render(const std::string& pdf, int page, const fs::path& folder) {
  const std::string p = std::to_string(page);
  const fs::path stem = folder / "render";
  // With -singlefile, pdftoppm writes exactly stem.ppm, with no page suffix.
  RunTool({"pdftoppm", "-r", std::to_string(kDpi), "-f", p, "-l", p, "-singlefile", pdf, stem.string()}, folder);
  const std::string ppm = Bytes(stem.string() + ".ppm");
  fs::remove(stem.string() + ".ppm");
  SPage out;
  std::size_t pos = 0;
  auto field = [&]() {
    while (pos < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[pos]))) ++pos;
    const std::size_t from = pos;
    while (pos < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[pos]))) ++pos;
    return ppm.substr(from, pos - from);
  };
  // A missing or foreign file leaves width at 0, which callers check with ASSERT_GT.
  if (field() != "P6") return out;
  out.width = std::stoi(field());
  out.height = std::stoi(field());
  // This reads the maximum-value field of the PPM header and discards it.
  field();
  // Exactly one whitespace byte follows the header. It is skipped by position rather than by
  // field(), because the first pixel byte could itself look like whitespace.
  out.rgb = ppm.substr(pos + 1);
  return out;
}

// Vertical centres (points) of the words of page `page` that read `word`, from pdftotext -bbox.
std::vector<double> WordCentres(const std::string& bboxHtml, const std::string& word) {
  std::vector<double> ys;
  // The word is put into the pattern as it stands. Only yMin and yMax are captured, and their mean
  // is the centre measured from the top of the page, the same direction as pixel rows.
  const std::regex re("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">" + word + "</word>");
  for (auto it = std::sregex_iterator(bboxHtml.begin(), bboxHtml.end(), re); it != std::sregex_iterator(); ++it)
    ys.push_back((std::stod((*it)[1]) + std::stod((*it)[2])) / 2);
  return ys;
}

long long JsonInteger(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\":");
  // The skip of key.size() + 3 passes the two quotes and the colon; for "first_line_um" it lands
  // right after 16 characters. A missing key gives -1.
  return at == std::string::npos ? -1 : std::stoll(json.substr(at + key.size() + 3));
}

}  // namespace

TEST_F(ReportPdf, TitleBlockOnEveryPageAndPageCountForTheRunLength) {
  struct Case {
    int lines;
    const char* perPage;
    int pages;
  } cases[] = {{8000, "2", 2}, {12000, "2", 3}, {12000, "1", 4}};
  for (const Case& c : cases) {
    SReportRun run;
    run.lines = c.lines;
    Report(run, {"--lang", "en", "--per-page", c.perPage});
    ASSERT_EQ(Pages(), c.pages) << c.lines << " lines, " << c.perPage << " m a page";
    for (int page = 1; page <= c.pages; ++page) {
      const std::string text = PageText(page);
      // Apart from the page counter, these are the header texts WriteReportRun sets, the run's
      // file name and the direction word, and every page must carry all of them.
      for (const std::string& want : {std::string("Hole wall image report"), std::string("Route 12 bridge"),
                                      std::string("H-07"), std::string("Tanaka"), std::string("2024-05-17 10:31:07"),
                                      std::string("66.00 mm"), std::string("down (D)"), std::string("012.vorlx"),
                                      "Page " + std::to_string(page) + " / " + std::to_string(c.pages)})
        EXPECT_NE(text.find(want), std::string::npos) << "page " << page << " lacks \"" << want << "\"";
    }
  }
  // The image pages name their own depth range.
  EXPECT_NE(PageText(2).find("1.000 - 2.000 m"), std::string::npos) << "two half-metre columns";
  // Pages 2 and 4 belong to the last case's PDF, which overwrote the earlier ones: 1 m a page from
  // 1.0 m puts 3 to 4 m on page 4.
  EXPECT_NE(PageText(4).find("3.000 - 4.000 m"), std::string::npos);
}

TEST_F(ReportPdf, SummaryOnPageOneWithTheDepthFilesCounts) {
  SReportRun run;
  run.lines = 8000;
  ASSERT_TRUE(WriteReportRun(Record(), run));
  std::ofstream(m_dir.Path() / "012.json")
      << R"({"depth_file_version":1,"file":"012.vorlx","lost_records":3,"filled_ranges":[{"first_um":1100000,"last_um":1101000,"count":4},{"first_um":1500000,"last_um":1500500,"count":2}],"pictures":[]})"
      << "\n";
  ASSERT_EQ(Vorlx({"report", Record(), "--lang", "en"}).code, 0);
  const std::string text = PageText(1);
  // The end depth of 3.000 m comes from 1.0 m plus 8000 lines of 0.25 mm.
  for (const char* row : {"Start depth\\s+1\\.000 m", "End depth\\s+3\\.000 m", "Run length\\s+2\\.000 m",
                          "Line step\\s+0\\.25 mm", "Pixels per line\\s+720", "Lines\\s+8000", "Lost lines\\s+3",
                          "Filled lines\\s+6 \\(2 ranges\\)", "Picks\\s+not picked", "Snapshots\\s+0"})
    EXPECT_TRUE(std::regex_search(text, std::regex(row))) << row << " not in:\n" << text;
  // The run has no trailing bytes, so there is nothing to give notice of.
  EXPECT_EQ(text.find("Notice"), std::string::npos) << "a sound file has no notice";

  // Japanese is the report's own language.
  ASSERT_EQ(Vorlx({"report", Record()}).code, 0);
  const std::string japanese = PageText(1);
  for (const char* word : {"孔番号", "概要", "開始深度", "補完ライン"})
    EXPECT_NE(japanese.find(word), std::string::npos) << word;
}

TEST_F(ReportPdf, ImageRowsAtTheDepthsTheDepthFileGives) {
  // Marker lines every 10 cm sit on the axis ticks whose labels say their depth, and the image
  // starts at the row of the depth file's first line, in a deeper and a shallower run.
  struct Case {
    char direction;
    double start;
  } cases[] = {{'D', 1.0375}, {'U', 2.7625}};  // images from 1.0375 and from 1.0125 m
  for (const Case& c : cases) {
    SReportRun run;
    run.lines = 7000;
    run.direction = c.direction;
    run.startDepthM = c.start;
    ASSERT_TRUE(WriteReportRun(Record(), run));
    // export writes 012.json, whose first_line_um is the depth the report must place at the top of
    // the image.
    ASSERT_EQ(Vorlx({"export", Record()}).code, 0);
    const std::string json = Bytes(m_dir.Path() / "012.json");
    const long long firstUm = JsonInteger(json, "first_line_um");
    // Requiring a value above zero also catches the -1 that JsonInteger gives for a missing key.
    ASSERT_GT(firstUm, 0) << json;
    ASSERT_EQ(Vorlx({"report", Record(), "--lang", "en"}).code, 0);

    const SPage page = Render(Pdf(), 2, m_dir.Path());
    ASSERT_GT(page.width, 0);
    const SCanvasRect image = CReportPages::ImageRect(0);
    // The scan runs down the horizontal centre of the left image column.
    const int x = static_cast<int>(Px(image.x + image.w / 2));
    // The first image row: the first row below the column's top that is not the grey of "no lines".
    const int expectedTop = static_cast<int>(std::lround(Px(CReportPages::DepthY(firstUm, 1'000'000, 1'000'000))));
    // Starting 2 pixels inside the column's top steps past its edge. Rows where red and green both
    // exceed 200 are the light "no lines" fill, and a stripe (90 or 130) or a marker (green 0)
    // stops the scan.
    int top = static_cast<int>(Px(image.y)) + 2;
    while (top < page.height && page.At(x, top)[0] > 200 && page.At(x, top)[1] > 200) ++top;
    EXPECT_NEAR(top, expectedTop, 2) << c.direction << ": first line " << firstUm;

    const std::string bbox = RunTool({"pdftotext", "-bbox", "-f", "2", "-l", "2", Pdf(), "-"}, m_dir.Path()).out;
    int checked = 0;
    // All four depths lie within both runs' images on page 2, and each label must occur exactly
    // once there.
    for (const char* label : {"1.10", "1.30", "1.50", "1.90"}) {
      const std::vector<double> ys = WordCentres(bbox, label);
      ASSERT_EQ(ys.size(), 1u) << label;
      const int y = static_cast<int>(std::lround(Px(ys[0])));
      int red = -1;
      // A window of ±4 rows allows for the gap between a label's text centre and the 2 mm marker
      // band.
      for (int dy = -4; dy <= 4 && red < 0; ++dy)
        if (page.Red(x, y + dy)) red = y + dy;
      EXPECT_GE(red, 0) << c.direction << ": no marker line at the label " << label << " (row " << y << ")";
      checked += red >= 0;
    }
    EXPECT_EQ(checked, 4);
  }
}

TEST_F(ReportPdf, SnapshotsAtTheirDepthsAsTheirOwnJpegs) {
  SReportRun run;
  run.lines = 8000;
  ASSERT_TRUE(WriteReportRun(Record(), run));
  // The snapshot files are named by stem and depth, so the report places them at 1.250 m and 2.600
  // m.
  const fs::path green = m_dir.Path() / "012_1.250.jpg", blue = m_dir.Path() / "012_2.600.jpg";
  ASSERT_TRUE(WriteSnapshot(green.string(), 482, 0x00C000));
  ASSERT_TRUE(WriteSnapshot(blue.string(), 482, 0x0000C0));
  // export runs before the report so that the depth file lists the pictures.
  ASSERT_EQ(Vorlx({"export", Record()}).code, 0);
  const SRun r = Vorlx({"report", Record(), "--lang", "en"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("2 snapshots"), std::string::npos) << r.out;

  const std::string text = PageText(2);
  EXPECT_NE(text.find("1.250 m"), std::string::npos);
  EXPECT_NE(text.find("2.600 m"), std::string::npos);
  // Page 1 lists them with the page they are on.
  const std::string first = PageText(1);
  // Each row on page 1 gives depth, file name and page 2; the run from 1 to 3 m has one image
  // page.
  EXPECT_TRUE(std::regex_search(first, std::regex("1\\.250 m\\s+012_1\\.250\\.jpg\\s+2"))) << first;
  EXPECT_TRUE(std::regex_search(first, std::regex("2\\.600 m\\s+012_2\\.600\\.jpg\\s+2"))) << first;

  // Beside its depth: the green one in the left column's lane, at 1.25 m.
  const SPage page = Render(Pdf(), 2, m_dir.Path());
  const SCanvasRect image = CReportPages::ImageRect(0);
  // This is the centre of the snapshot, in the lane that starts kLaneGap to the right of the left
  // column, at the y of 1.25 m.
  const double laneX = image.x + image.w + CReportPages::kLaneGap + CReportPages::kSnapshotSize / 2;
  const unsigned char* px = page.At(static_cast<int>(Px(laneX)), static_cast<int>(Px(CReportPages::DepthY(1'250'000, 1'000'000, 1'000'000))));
  EXPECT_TRUE(px[1] > 150 && px[0] < 80 && px[2] < 80) << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);

  // Every picture a JPEG at its native size; the snapshots byte for byte.
  const std::string list = RunTool({"pdfimages", "-list", Pdf()}, m_dir.Path()).out;
  // 8000 lines split into two tiles of 4000 lines, one per column, and the two snapshots stay at
  // 482 by 482.
  const std::regex tile("image\\s+720\\s+4000\\s+rgb\\s+3\\s+8\\s+jpeg"), shot("image\\s+482\\s+482\\s+rgb\\s+3\\s+8\\s+jpeg");
  EXPECT_EQ(std::distance(std::sregex_iterator(list.begin(), list.end(), tile), std::sregex_iterator()), 2) << list;
  EXPECT_EQ(std::distance(std::sregex_iterator(list.begin(), list.end(), shot), std::sregex_iterator()), 2) << list;
  const fs::path extracted = m_dir.Path() / "x";
  fs::create_directory(extracted);
  // With -j, pdfimages writes JPEG streams out as .jpg files, so a snapshot embedded unchanged
  // compares equal byte for byte.
  RunTool({"pdfimages", "-j", Pdf(), (extracted / "img").string()}, m_dir.Path());
  int same = 0;
  for (const auto& e : fs::directory_iterator(extracted))
    same += Bytes(e.path()) == Bytes(green) || Bytes(e.path()) == Bytes(blue);
  EXPECT_EQ(same, 2);

  // No bigger than the run's JPEGs by half, plus room for text and fonts.
  const auto jpegs = fs::file_size(m_dir.Path() / "012.jpg") + fs::file_size(green) + fs::file_size(blue);
  // 012.jpg is read here as the run's JPEG written by export. The limit is 1.5 times all the JPEGs
  // plus 300 KiB.
  EXPECT_LE(fs::file_size(Pdf()), jpegs * 3 / 2 + 300 * 1024);
}

TEST_F(ReportPdf, FontsEmbedded) {
  SReportRun run;
  run.lines = 800;
  // Passing no options makes the report Japanese, which needs both a Latin and a Japanese face.
  Report(run, {});
  const std::string fonts = RunTool({"pdffonts", Pdf()}, m_dir.Path()).out;
  int faces = 0;
  std::istringstream lines(fonts);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("CID TrueType") == std::string::npos) continue;
    ++faces;
    // In pdffonts output the encoding column comes before the embedded flag, so "Identity-H yes"
    // means the face is embedded.
    EXPECT_TRUE(std::regex_search(line, std::regex("Identity-H\\s+yes"))) << line;
  }
  EXPECT_GE(faces, 2) << fonts;  // Latin and Japanese
}

TEST_F(ReportPdf, DamagedRecordFiles) {
  // A partial record: the report of what is readable, with the notice on page 1.
  SReportRun run;
  run.lines = 800;
  // 99 bytes is less than one 2164-byte record, so the record file ends in a partial record.
  run.trailingBytes = 99;
  Report(run);
  EXPECT_NE(PageText(1, "-raw").find("partial record (99 bytes)"), std::string::npos) << PageText(1, "-raw");

  // An unusable header: an error naming the file, no PDF, nothing left beside it.
  std::ofstream(m_dir.Path() / "bad.vorlx") << std::string(700, '#');
  const SRun bad = Vorlx({"report", (m_dir.Path() / "bad.vorlx").string()});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("bad.vorlx"), std::string::npos) << bad.err;
  EXPECT_FALSE(fs::exists(m_dir.Path() / "bad.pdf"));
  // RunTool has already removed its own .out and .err, so any dot-named entry here was left by the
  // report.
  for (const auto& e : fs::directory_iterator(m_dir.Path())) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST_F(ReportPdf, CommandLine) {
  SReportRun run;
  run.lines = 800;
  ASSERT_TRUE(WriteReportRun(Record(), run));
  const SRun progress = Vorlx({"report", Record(), "-o", (m_dir.Path() / "out.pdf").string(), "--progress"});
  EXPECT_EQ(progress.code, 0) << progress.err;
  // The --progress output goes to stderr and must reach "100 %".
  EXPECT_NE(progress.err.find("100 %"), std::string::npos) << progress.err;
  EXPECT_TRUE(fs::exists(m_dir.Path() / "out.pdf"));

  // The cases are a missing record, a zero or non-numeric page length, an unknown language, an
  // unknown option, and an output path that is the record itself; each must exit with 2 and a
  // message.
  struct Case {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"report"}, 2},
      {{"report", Record(), "--per-page", "0"}, 2},
      {{"report", Record(), "--per-page", "two"}, 2},
      {{"report", Record(), "--lang", "fr"}, 2},
      {{"report", Record(), "--bogus"}, 2},
      {{"report", Record(), "-o", Record()}, 2},
  };
  for (const Case& c : cases) {
    const SRun r = Vorlx(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.back() << ": " << r.err;
    EXPECT_FALSE(r.err.empty());
  }
  // 512 header bytes plus 800 records of 4 + 720 × 3 bytes give 1,731,712; any write through -o
  // Record() would change this.
  EXPECT_EQ(fs::file_size(Record()), 512u + 800u * 2164u) << "the record file is never touched";
}

namespace {

// A depth file with the picks a run's end writes.
void WritePicksDepthFile(const fs::path& path) {
  // There are three picks at 1.25, 1.6 and 2.4 m; their fields reappear in the picks table rows
  // checked below.
  std::ofstream(path)
      << R"({"depth_file_version":1,"file":"012.vorlx","picks":[)"
      << R"({"depth_um":1250000,"depth_m":1.2500,"dip_deg":30.0,"dip_direction_deg":180.0,"height_mm":38.1,)"
      << R"("confidence":0.91,"kind":"fracture","phase_deg":90.0,"contrast":40.0,"coverage":1.00},)"
      << R"({"depth_um":1600000,"depth_m":1.6000,"dip_deg":60.0,"dip_direction_deg":90.0,"height_mm":114.3,)"
      << R"("confidence":0.42,"kind":"boundary","phase_deg":0.0,"contrast":20.0,"coverage":0.70},)"
      << R"({"depth_um":2400000,"depth_m":2.4000,"dip_deg":10.0,"dip_direction_deg":300.0,"height_mm":11.6,)"
      << R"("confidence":0.66,"kind":"fracture","phase_deg":200.0,"contrast":30.0,"coverage":0.90}]})" << "\n";
}

}  // namespace

// Picks of the depth file: counted in the summary, a tadpole beside the image at each pick's
// depth, and one more page with their table and the stereonet of their poles.
TEST_F(ReportPdf, PicksOfTheDepthFileGetTheirTableTadpolesAndStereonet) {
  SReportRun run;
  // 8000 lines from 1.0 m end at 3.0 m, so the picks page makes a third page.
  run.lines = 8000;  // 1 .. 3 m: summary and one image page without picks
  ASSERT_TRUE(WriteReportRun(Record(), run));
  WritePicksDepthFile(m_dir.Path() / "012.json");
  const SRun r = Vorlx({"report", Record(), "--lang", "en"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("3 pages"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 picks"), std::string::npos) << r.out;
  ASSERT_EQ(Pages(), 3) << "the picks page after the image page";
  EXPECT_TRUE(std::regex_search(PageText(1), std::regex("Picks\\s+3"))) << PageText(1);
  EXPECT_NE(PageText(2).find("Page 2 / 3"), std::string::npos);

  const std::string last = PageText(3);
  EXPECT_NE(last.find("Page 3 / 3"), std::string::npos);
  EXPECT_NE(last.find("Picks (planar features)"), std::string::npos) << last;
  // Each pick a row: depth, dip, dip direction, height, confidence, kind, its image page.
  for (const char* row : {"1\\.250\\s+30\\.0\\s+180\\.0\\s+38\\.1\\s+0\\.91\\s+fracture\\s+2",
                          "1\\.600\\s+60\\.0\\s+90\\.0\\s+114\\.3\\s+0\\.42\\s+boundary\\s+2",
                          "2\\.400\\s+10\\.0\\s+300\\.0\\s+11\\.6\\s+0\\.66\\s+fracture\\s+2"})
    EXPECT_TRUE(std::regex_search(last, std::regex(row))) << row << " not in:\n" << last;

  // The stereonet: the pole of the plane dipping 30 degrees to 180 lies up from the centre (trend
  // 0) at R sqrt2 sin 15 degrees, a filled fracture mark.
  const double w = IReportCanvas::kPageWidth - 2 * CReportPages::kMargin;
  const double cx = CReportPages::kMargin + w / 2;
  // cy repeats the picks page's vertical layout down to the stereonet's centre.
  const double cy = CReportPages::kMargin + CReportPages::kTitleHeight + 16 + 22 + 20 + CReportPages::kStereonetRadius;
  double px = 0, py = 0;
  CReportPages::PolePoint(30.0, 180.0, cx, cy, &px, &py);
  EXPECT_NEAR(px, cx, 1e-6);
  // The pole has plunge 90 − 30 = 60 and trend 0. On the equal-area net it lies 30° from the
  // centre, at radius R√2 sin(30°/2), about 0.366 R.
  EXPECT_NEAR(cy - py, CReportPages::kStereonetRadius * std::sqrt(2.0) * std::sin(15.0 * 3.14159265358979 / 180), 1e-6);
  const SPage picksPage = Render(Pdf(), 3, m_dir.Path());
  ASSERT_GT(picksPage.width, 0);
  EXPECT_TRUE(picksPage.Red(static_cast<int>(Px(px)), static_cast<int>(Px(py)))) << "pole mark";
  EXPECT_FALSE(picksPage.Red(static_cast<int>(Px(cx + 40)), static_cast<int>(Px(cy + 40)))) << "empty elsewhere";

  // The tadpole of the pick at 1.250 m: a dot at its depth, dip 30 of 90 across the column.
  const SPage imagePage = Render(Pdf(), 2, m_dir.Path());
  const SCanvasRect image = CReportPages::ImageRect(0);
  // The dot starts half a lane gap plus 2 points right of the column and moves across
  // kTadpoleWidth − 4 in proportion to dip/90, here one third of the way.
  const double tx = image.x + image.w + CReportPages::kLaneGap / 2 + 2 + 30.0 / 90.0 * (CReportPages::kTadpoleWidth - 4);
  const double ty = CReportPages::DepthY(1'250'000, 1'000'000, 1'000'000);
  EXPECT_TRUE(imagePage.Red(static_cast<int>(Px(tx)), static_cast<int>(Px(ty)))) << "tadpole at 1.250 m";
  EXPECT_FALSE(imagePage.Red(static_cast<int>(Px(tx)), static_cast<int>(Px(ty + 20)))) << "nothing 20 points below";
}

// A run whose depth file has no picks is picked on request (--pick); its planes are listed at
// their true depths.
TEST_F(ReportPdf, PickOptionPicksARunWithoutPicks) {
  // The planes are centred at 1300 mm and 1700 mm, the depths the table must report within 5 mm.
  const std::vector<picktest::SPlane> planes = {{1300.0, 30.0, 60.0, false}, {1700.0, 50.0, 250.0, true}};
  SViewerRun run;
  // With zero lines only the header is written; the records are appended below.
  run.lines = 0;
  ASSERT_TRUE(WriteViewerRun(Record(), run));
  {
    std::ofstream out(Record(), std::ios::binary | std::ios::app);
    const int step = ViewerRunStepUm(run);
    std::vector<std::uint8_t> record(4 + run.pixels * 3);
    for (int i = 0; i < 4000; ++i) {  // 1.0 .. 2.0 m
      // The tag uses the same step/10 scale as the fixture's i × 25 for 250 µm lines.
      const std::uint32_t tag = static_cast<std::uint32_t>(i * step / 10);
      for (int b = 0; b < 4; ++b) record[b] = static_cast<std::uint8_t>(tag >> (24 - 8 * b));
      // The depth handed to DrawLine is in mm: the start in mm plus i × step µm / 1000.
      picktest::DrawLine(planes, run.pixels, run.startDepthM * 1000.0 + i * step / 1000.0, 0.0, record.data() + 4);
      out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
    ASSERT_TRUE(out.good());
  }
  // Without the option the run stays unpicked.
  ASSERT_EQ(Vorlx({"report", Record(), "--lang", "en"}).code, 0);
  EXPECT_TRUE(std::regex_search(PageText(1), std::regex("Picks\\s+not picked")));
  // Without --pick the picks page is absent: summary and image page only.
  EXPECT_EQ(Pages(), 2);

  const SRun r = Vorlx({"report", Record(), "--lang", "en", "--pick"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::regex_search(PageText(1), std::regex("Picks\\s+2"))) << PageText(1);
  ASSERT_EQ(Pages(), 3);
  const std::string last = PageText(3);
  std::vector<double> depths;
  // A table row is a depth with three decimals, then dip, dip direction and height with one
  // decimal each, a two-decimal confidence and the kind.
  const std::regex row("\\n\\s*(\\d\\.\\d{3})\\s+\\d+\\.\\d\\s+\\d+\\.\\d\\s+\\d+\\.\\d\\s+\\d\\.\\d\\d\\s+(fracture|boundary)");
  for (auto it = std::sregex_iterator(last.begin(), last.end(), row); it != std::sregex_iterator(); ++it)
    depths.push_back(std::stod((*it)[1]));
  ASSERT_EQ(depths.size(), planes.size()) << last;
  for (std::size_t k = 0; k < planes.size(); ++k) EXPECT_NEAR(depths[k] * 1000.0, planes[k].centreMm, 5.0) << k;
}

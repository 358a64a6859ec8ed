/*
 * Checks that CDevImgExport turns a recorded run into a picture of its whole-millimetre lines.
 * Compose streams the canvas in bands into a row sink and ExportJpeg writes the same canvas as a
 * JPEG. When the canvas would pass the encoder's height limit, ExportJpeg writes numbered sections
 * instead, with a depth file beside them. With the setup the fixture uses, the canvas has an 8-row
 * margin at top and bottom, a 60-column left margin carrying the depth axis, and an 8-column right
 * margin. WholeComposition builds the same canvas in one piece so banded output can be compared
 * byte for byte. The fixture's Record writes a record file from a layout, and FixtureRecordOf
 * reads back from a pixel which record it came from.
 */
#include "imaging/dev_img_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "capture_row_sink.h"
#include "export_fixture.h"
#include "imaging/axis_canvas.h"
#include "imaging/band_axis_canvas.h"
#include "imaging/dib_bmp_file_jpeg.h"
#include "jpeg_test_decode.h"
#include "record/vorl_file.h"

namespace fs = std::filesystem;

namespace {

std::vector<char> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

using DevImgExportTest = ExportFolderTest;

TEST_F(DevImgExportTest, DeeperRunLinesGoDownwardAndTheLastPartialMillimetreIsLeftOut) {
  // 1001 lines at 250 um cover 250.25 mm, and only the 1000 lines of whole millimetres are drawn.
  // The canvas is therefore 720 + 60 + 8 = 788 wide and 1000 + 8 + 8 = 1016 high.
  const std::string path = Record({.pixels = 720, .lines = 1001});
  CCaptureRowSink sink;
  ASSERT_EQ(exporter.Compose(path, sink), EDevImgExport::kOk) << exporter.ErrorText();
  EXPECT_EQ(exporter.ImageRows(), 1000);
  EXPECT_EQ(sink.width, 788);
  EXPECT_EQ(sink.height, 1016);
  EXPECT_TRUE(sink.finished);
  // Row 8 + i, column 60 is the first pixel of image line i; in a lowered run that line holds
  // record i, so depth grows downward.
  for (int i : {0, 1, 500, 999}) EXPECT_EQ(FixtureRecordOf(sink.Row(8 + i) + 60 * 3), i) << i;
  // Every pixel of a line is copied as it is, blue-green-red.
  uint8_t expected[3];
  // FixturePixel gives the bytes the fixture stored for record 999, pixel 719: the last pixel of
  // the last drawn line.
  FixturePixel({}, 999, 719, expected);
  EXPECT_EQ(0, std::memcmp(sink.Row(8 + 999) + (60 + 719) * 3, expected, 3));
  // Margins stay black: top, bottom, right.
  for (int y : {0, 7, 1008, 1015}) EXPECT_EQ(sink.Row(y)[400 * 3], 0) << y;
  // Column 787 is the canvas's last column, inside the 8-column right margin.
  EXPECT_EQ(sink.Row(300)[(788 - 1) * 3], 0);
  // The axis is there: the label band outline runs down the left margin.
  EXPECT_EQ(sink.Row(300)[(60 - 3) * 3], 0xFF);
}

TEST_F(DevImgExportTest, ShallowerRunPutsTheFirstLineAtTheBottom) {
  // Two counts per line make 500 um lines, so 402 lines are exactly 201 mm and none is dropped;
  // the canvas is 402 + 16 rows high.
  const std::string path = Record({.pixels = 360, .countsPerLine = 2, .direction = 'U', .startDepthM = 2.0,
                                   .lines = 402});
  CCaptureRowSink sink;
  ASSERT_EQ(exporter.Compose(path, sink), EDevImgExport::kOk) << exporter.ErrorText();
  ASSERT_EQ(exporter.ImageRows(), 402);  // 500 um lines: a multiple of 2
  EXPECT_EQ(sink.width, 360 + 60 + 8);
  EXPECT_EQ(FixtureRecordOf(sink.Row(8) + 60 * 3), 401);      // shallowest (last) line on top
  EXPECT_EQ(FixtureRecordOf(sink.Row(8 + 401) + 60 * 3), 0);  // first recorded, deepest line at the bottom
  // In a raised run, image row r shows record n - 1 - r, so row 100 shows 401 - 100 = 301.
  EXPECT_EQ(FixtureRecordOf(sink.Row(8 + 100) + 60 * 3), 301);
}

// The picture as described, composed in one piece: black canvas, the axis over the whole
// canvas, then every line read in one go and copied to its row.
std::vector<uint8_t> WholeComposition(const std::string& path, const SDevImgExportSetup& setup,
                                      IAxisTextRenderer& text, int* width, int* height) {
  CVorlFile file;
  EXPECT_TRUE(file.Open(path));
  // WholeMmLines is the drawn line count n; the canvas adds the setup's margins to n rows and
  // PixelsPerLine columns of three bytes each.
  const int n = file.WholeMmLines(), px = file.PixelsPerLine();
  *width = px + setup.leftMargin + setup.rightMargin;
  *height = n + setup.topMargin + setup.bottomMargin;
  const std::ptrdiff_t stride = *width * 3;
  std::vector<uint8_t> canvas(static_cast<size_t>(stride) * *height, 0);
  CGrAxisDepth axis = setup.axis;
  // The axis is laid out on the image rectangle but drawn on the whole canvas, so its labels reach
  // into the margins. Its range runs from UpperUm down n steps.
  axis.Layout({setup.leftMargin, setup.topMargin, setup.leftMargin + px, setup.topMargin + n});
  axis.SetRange(file.UpperUm(), file.UpperUm() + n * file.StepUm());
  axis.SetShortTicks(true);
  CBandAxisCanvas c(canvas.data(), stride, *width, *height, 0, &text);
  axis.Draw(c);
  std::vector<uint8_t> records(static_cast<size_t>(file.RecordSize()) * n);
  EXPECT_EQ(file.ReadRecords(n, records.data()), n);
  for (int i = 0; i < n; ++i) {
    // A negative direction sign puts the first record at the bottom image row, so depth still
    // grows downward.
    const int row = file.DirectionSign() < 0 ? n - 1 - i : i;
    // Each record starts with 4 bytes that are not pixels; only the px * 3 pixel bytes after them
    // are copied.
    std::memcpy(&canvas[(setup.topMargin + row) * stride + setup.leftMargin * 3],
                &records[static_cast<size_t>(i) * file.RecordSize() + 4], px * 3);
  }
  return canvas;
}

TEST_F(DevImgExportTest, StreamedBandsEqualTheWholeComposition) {
  for (char direction : {'D', 'U'}) {
    // A 0.995 m start with 1203 lines gives 1200 whole-millimetre lines and a 1216-row canvas.
    // Bands of 7 rows leave a short last band, while 64 divides it into 19.
    const std::string path = Record({.pixels = 100, .direction = direction, .startDepthM = 0.995, .lines = 1203});
    int w = 0, h = 0;
    CBoxTextRenderer wholeText;
    const auto whole = WholeComposition(path, ViewExportSetup(), wholeText, &w, &h);
    for (int band : {7, 64, CDevImgExport::kDefaultBandRows}) {
      exporter.SetBandRows(band);
      CCaptureRowSink sink;
      ASSERT_EQ(exporter.Compose(path, sink), EDevImgExport::kOk);
      ASSERT_EQ(sink.width, w);
      ASSERT_EQ(sink.height, h);
      // Bands are ceil(h / band): for h = 1216 and band 7, (1216 + 6) / 7 = 174, and the last band
      // holds 5 rows.
      EXPECT_EQ(sink.bands, (h + band - 1) / band);
      // The sink's rows, joined, must equal the one-piece canvas byte for byte, including axis
      // labels that cross band edges.
      EXPECT_TRUE(sink.rows == whole) << direction << " band " << band;
    }
  }
}

TEST_F(DevImgExportTest, LessThanOneMillimetreGivesNoFile) {
  // 3 lines at 250 um are 0.75 mm: no whole millimetre, so there is no line to draw.
  const std::string path = Record({.lines = 3});
  CCaptureRowSink sink;
  EXPECT_EQ(exporter.Compose(path, sink), EDevImgExport::kNoLines);
  // kNoLines is reported before the sink is begun.
  EXPECT_EQ(sink.begins, 0);
  EXPECT_EQ(exporter.ExportJpeg(path), EDevImgExport::kNoLines);
  // ExportJpeg stops at the same check and creates no JPEG.
  EXPECT_FALSE(fs::exists(dir.Path() / "run.jpg"));
}

TEST_F(DevImgExportTest, JpegBesideTheRecordFileAndASecondExportOverwrites) {
  // 40 lines give a (360 + 68) by (40 + 16) picture, written as run.jpg beside the record file.
  const std::string path = Record({.pixels = 360, .lines = 40});
  ASSERT_EQ(exporter.ExportJpeg(path), EDevImgExport::kOk) << exporter.ErrorText();
  const std::string jpeg = (dir.Path() / "run.jpg").string();
  DecodedJpeg first = DecodeJpegFile(jpeg, false);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.width, 360 + 68);
  EXPECT_EQ(first.height, 40 + 16);

  // Rewrites the same record file with 80 lines and another seed; the export must replace run.jpg
  // rather than add another name.
  Record({.pixels = 360, .lines = 80, .seed = 3});
  ASSERT_EQ(exporter.ExportJpeg(path), EDevImgExport::kOk);
  DecodedJpeg second = DecodeJpegFile(jpeg, false);
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.height, 80 + 16);
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 3);  // the record file, one JPEG and its depth file, no leftovers
}

TEST_F(DevImgExportTest, DefaultPathReplacesTheExtension) {
  // Only the file name's extension is replaced. A dot in a folder name is not an extension, so a
  // name without one just gains .jpg.
  EXPECT_EQ(CDevImgExport::DefaultJpegPath("/data/job/H01_0003.vorlx"), "/data/job/H01_0003.jpg");
  EXPECT_EQ(CDevImgExport::DefaultJpegPath("/data/job.v2/run"), "/data/job.v2/run.jpg");
  // An empty record path gives an empty default, which ExportJpeg reports as kNoPath.
  EXPECT_EQ(CDevImgExport::DefaultJpegPath(""), "");
  EXPECT_EQ(exporter.ExportJpeg(""), EDevImgExport::kNoPath);
}

TEST_F(DevImgExportTest, ARecordFileNamedJpgIsNeverOverwritten) {
  // A record named odd.jpg would be its own default target. Both the default and the explicit same
  // path are refused, and the unchanged size shows the record was not touched.
  const std::string path = Record({.pixels = 360, .lines = 40}, "odd.jpg");
  const auto size = fs::file_size(path);
  EXPECT_EQ(exporter.ExportJpeg(path), EDevImgExport::kSameFile);
  EXPECT_EQ(exporter.ExportJpeg(path, path), EDevImgExport::kSameFile);
  EXPECT_EQ(fs::file_size(path), size);
}

TEST_F(DevImgExportTest, MissingOrForeignFilesGiveNoJpeg) {
  // A missing file and a file of 2000 'x' bytes both fail at opening, and ErrorText says why.
  EXPECT_EQ(exporter.ExportJpeg((dir.Path() / "none.vorlx").string()), EDevImgExport::kOpenFailed);
  EXPECT_FALSE(exporter.ErrorText().empty());
  std::ofstream((dir.Path() / "junk.vorlx").string()) << std::string(2000, 'x');
  EXPECT_EQ(exporter.ExportJpeg((dir.Path() / "junk.vorlx").string()), EDevImgExport::kOpenFailed);
  EXPECT_FALSE(fs::exists(dir.Path() / "none.jpg"));
  EXPECT_FALSE(fs::exists(dir.Path() / "junk.jpg"));
}

TEST_F(DevImgExportTest, AnUnwritableTargetFailsAndLeavesNothing) {
  const std::string path = Record({.pixels = 360, .lines = 40});
  // The target's folder does not exist, so writing fails, and no folder is created for it.
  const std::string out = (dir.Path() / "missing" / "run.jpg").string();
  EXPECT_EQ(exporter.ExportJpeg(path, out), EDevImgExport::kWriteFailed);
  EXPECT_FALSE(exporter.ErrorText().empty());
  EXPECT_FALSE(fs::exists(out));
}

// The encoder's limit is 65,500 rows: 65,484 lines plus 16 margin rows still fit, in one file
// that is exactly the whole composition encoded in one go. One millimetre more gives sections,
// never one picture.
TEST_F(DevImgExportTest, TallestRunStillGivesOneJpegOneMillimetreMoreGivesSections) {
  const std::string fits = Record({.pixels = 8, .lines = 65484}, "fits.vorlx");
  ASSERT_EQ(exporter.ExportJpeg(fits), EDevImgExport::kOk) << exporter.ErrorText();
  // 65,484 lines plus 16 margin rows make exactly 65,500.
  EXPECT_EQ(exporter.CanvasHeight(), 65500);
  ASSERT_EQ(exporter.Pictures().size(), 1u);
  EXPECT_EQ(exporter.Pictures()[0].path, (dir.Path() / "fits.jpg").string());
  int w = 0, h = 0;
  CBoxTextRenderer wholeText;
  const auto whole = WholeComposition(fits, ViewExportSetup(), wholeText, &w, &h);
  // The reference encodes the one-piece canvas in a single WriteRows call; equal bytes show that
  // banded writing changes nothing in the file.
  RDIBmpFileJpeg reference;
  const std::string referencePath = (dir.Path() / "reference.jpg").string();
  ASSERT_TRUE(reference.Begin(w, h, referencePath.c_str()));
  ASSERT_TRUE(reference.WriteRows(whole.data(), w * 3, h));
  ASSERT_TRUE(reference.Finish());
  EXPECT_TRUE(Bytes(dir.Path() / "fits.jpg") == Bytes(referencePath));
  EXPECT_FALSE(fs::exists(dir.Path() / "fits_part01.jpg"));

  // One millimetre more, 4 lines at 250 um, makes the canvas 65,504 rows.
  const std::string tall = Record({.pixels = 8, .lines = 65488, .sparse = true}, "tall.vorlx");
  CCaptureRowSink sink;
  // Compose makes a single picture, so it refuses the run before beginning the sink, while
  // ExportJpeg plans sections instead.
  EXPECT_EQ(exporter.Compose(tall, sink), EDevImgExport::kTooTall);
  EXPECT_EQ(sink.begins, 0);
  EXPECT_EQ(exporter.CanvasHeight(), 65504);
  // The error text names the limit.
  EXPECT_NE(exporter.ErrorText().find("65500"), std::string::npos);
  ASSERT_EQ(exporter.ExportJpeg(tall), EDevImgExport::kOk) << exporter.ErrorText();
  EXPECT_FALSE(fs::exists(dir.Path() / "tall.jpg"));
  EXPECT_TRUE(fs::exists(dir.Path() / "tall_part01.jpg"));
  EXPECT_TRUE(fs::exists(dir.Path() / "tall_part02.jpg"));
  EXPECT_TRUE(fs::exists(dir.Path() / "tall.json"));
}

// The record file shrinks while the picture is being written: the export stops with a clear
// reason and the sink drops what it had.
TEST_F(DevImgExportTest, RecordsVanishingDuringTheExportGiveNoPicture) {
  const std::string path = Record({.pixels = 16, .lines = 400});
  struct CShrinkingSink : CCaptureRowSink {
    std::string file;
    bool WriteRows(const uint8_t* data, std::ptrdiff_t stride, int count) override {
      // Before the first band is passed on, the record file is cut to its 512-byte header plus 10
      // records of 4 + 16 * 3 bytes, far fewer than the 400 lines still to be read.
      if (bands == 0) fs::resize_file(file, 512 + 10 * (4 + 16 * 3));
      return CCaptureRowSink::WriteRows(data, stride, count);
    }
  } sink;
  sink.file = path;
  // 16-row bands make the reads for later lines come after the cut.
  exporter.SetBandRows(16);
  EXPECT_EQ(exporter.Compose(path, sink), EDevImgExport::kReadFailed);
  // A failed read aborts the sink rather than finishing it.
  EXPECT_TRUE(sink.aborted);
  EXPECT_FALSE(sink.finished);
  EXPECT_NE(exporter.ErrorText().find("could not be read"), std::string::npos);
}

TEST_F(DevImgExportTest, ProgressReachesTheCanvasHeight) {
  const std::string path = Record({.pixels = 16, .lines = 600});
  int last = 0, total = 0, calls = 0;
  // Each report must show more rows done than the last one; total keeps the last reported canvas
  // size.
  exporter.SetProgress([&](int done, int all) {
    EXPECT_GT(done, last);
    last = done;
    total = all;
    ++calls;
  });
  CCaptureRowSink sink;
  ASSERT_EQ(exporter.Compose(path, sink), EDevImgExport::kOk);
  // 600 lines are 150 mm, so the canvas is 600 + 16 = 616 rows and the last report is 616 of 616.
  EXPECT_EQ(last, 616);
  EXPECT_EQ(total, 616);
  EXPECT_EQ(calls, 3);
}

}  // namespace

/*
 * Drives the depth-strip view through its fixture. Layout fits a strip whose rows are a multiple
 * of 20 into the area, with an axis band on its left. SetRunQuantities and StartRun fix the depth
 * window, and lines added to the drift image and traces added to the view are drawn by Draw or
 * Refresh. FollowDepth slides the window along with the newest line. Export tests build a
 * reference picture with QPainter and require the banded JPEG export to match it pixel for pixel,
 * whether it runs on the UI thread or a worker.
 */
#include "imaging/vw_proj_img.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "capture_row_sink.h"
#include "imaging/dev_img_jpeg_export.h"
#include "imaging/qt_axis_text_renderer.h"
#include "jpeg_test_decode.h"
#include "record/vorl_file.h"
#include "record_fixture.h"
#include "support/temp_dir.h"

namespace {

// QImage::pixel returns ARGB, and masking drops the alpha so values compare as 0xRRGGBB.
uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

class VwProjImgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.Init(nullptr);
    // Every test starts from a 900 × 500 area at (40, 100) with 720 pixels per line.
    EXPECT_TRUE(view.Layout(QRect(40, 100, 900, 500), 720, 250));
  }
  // A prepared line of one colour.
  void AddLine(uint32_t rgb) {
    std::vector<uint8_t> row(720 * 3);
    for (int x = 0; x < 720; ++x) {
      // Rows are written blue, green, red, so AddLine(0xFF0000) reads back as red through Rgb.
      row[x * 3] = rgb & 0xFF;
      row[x * 3 + 1] = (rgb >> 8) & 0xFF;
      row[x * 3 + 2] = (rgb >> 16) & 0xFF;
    }
    view.DriftImage().AddLine(row.data());
  }
  QImage Drawn(bool active) {
    QImage screen(1000, 700, QImage::Format_RGB32);
    screen.fill(Qt::blue);
    QPainter painter(&screen);
    view.Draw(painter, active);
    painter.end();
    // The screen is filled blue first, so a black pixel inside the area was painted by the view.
    return screen.copy(view.Area());
  }

  CVwProjImg view;
};

TEST_F(VwProjImgTest, InitTakesTheLeftMarginFromTheLabelBand) {
  const QFontMetrics metrics(view.LabelFont());
  const int labelWidth = metrics.horizontalAdvance(QStringLiteral("88.888"));
  EXPECT_EQ(view.Axis().LabelWidth(), labelWidth);
  EXPECT_EQ(view.Axis().LabelHeight(), metrics.height());
  // The label width is that of the text 88.888 in the label font, and the left margin adds 18
  // pixels to it.
  EXPECT_EQ(view.LeftMargin(), labelWidth + 18);
  EXPECT_EQ(view.LabelFont().pixelSize(), 20);
}

TEST_F(VwProjImgTest, AreaOf500RowsGivesA480RowStripInTheMiddle) {
  // The strip height is (500 − 16) / 20 × 20 = 480 rows, and it is centred (500 − 480) / 2 = 10
  // rows below the area's top.
  EXPECT_EQ(view.StripRect(), QRect(view.LeftMargin(), 10, 720, 480));
  EXPECT_EQ(view.StripRect().bottom(), 489);
  EXPECT_EQ(view.DriftImage().Height(), 480);
  EXPECT_EQ(view.DriftImage().Width(), 720);
  // The axis band spans the label width plus 8 pixels, ends 2 pixels left of the strip and covers
  // the strip's rows.
  EXPECT_EQ(view.AxisBand(), QRect(view.LeftMargin() - 10 - view.Axis().LabelWidth(), 10,
                                   view.Axis().LabelWidth() + 8, 480));
  EXPECT_TRUE(view.Layout(QRect(0, 0, 900, 517), 360, 500));
  EXPECT_EQ(view.StripRect().height(), 500);  // (517 - 16) / 20 * 20
  EXPECT_EQ(view.DriftImage().Width(), 360);
}

TEST_F(VwProjImgTest, DeeperRunWindowAndFollowingTheNewestLine) {
  view.SetRunQuantities({.linePitch = 250, .shallower = false, .startDepth = 1'000'000});
  // StartRun returns the span of a full strip, 480 lines × 250 µm = 120000. The bottom row is 479
  // pitches below the top, at 1119750.
  EXPECT_EQ(view.StartRun(), 250 * 480);
  EXPECT_EQ(view.TopDepth(), 1'000'000);
  EXPECT_EQ(view.BottomDepth(), 1'119'750);
  EXPECT_EQ(view.Axis().Minimum(), 1'000'000);
  EXPECT_EQ(view.Axis().Maximum(), 1'119'750);
  // A depth 100000 µm below the top is 400 rows down at 250 µm a row, plus the strip's top offset
  // of 10. The label shows depth / 10000.
  EXPECT_EQ(view.Axis().DepthToY(1'100'000), 10 + 400);  // label 110

  // A line past the window's end becomes the bottom row, and the top moves down one pitch to
  // 1000250.
  view.FollowDepth(1'000'000 + 480 * 250);  // the 481st line
  EXPECT_EQ(view.BottomDepth(), 1'120'000);
  EXPECT_EQ(view.TopDepth(), 1'000'250);
  EXPECT_EQ(view.Axis().Maximum(), 1'120'000);
}

TEST_F(VwProjImgTest, ShallowerRunWindowEndsAtTheStartDepth) {
  view.SetRunQuantities({.linePitch = 500, .shallower = true, .startDepth = 2'000'000});
  view.StartRun();
  EXPECT_EQ(view.BottomDepth(), 2'000'000);
  // A shallower run ends at the start depth, with the top 479 pitches of 500 above it.
  EXPECT_EQ(view.TopDepth(), 2'000'000 - 240'000 + 500);
  EXPECT_EQ(view.DriftImage().Direction(), 1);
  // Going up, the followed depth becomes the top row and the bottom trails 479 pitches below it.
  view.FollowDepth(1'700'000);
  EXPECT_EQ(view.TopDepth(), 1'700'000);
  EXPECT_EQ(view.BottomDepth(), 1'700'000 + 240'000 - 500);
}

TEST_F(VwProjImgTest, DrawnStripInBothDirections) {
  const QRect strip = view.StripRect();
  const int x = strip.left() + 100;

  view.SetRunQuantities({.linePitch = 250, .shallower = false, .startDepth = 0});
  view.StartRun();
  AddLine(0xFF0000);
  AddLine(0x00FF00);
  QImage picture = Drawn(true);
  // A deeper run fills from the top. Rows not yet written stay black, and the area outside the
  // strip is black too.
  EXPECT_EQ(Rgb(picture, x, strip.top()), 0xFF0000u);  // first line at the top
  EXPECT_EQ(Rgb(picture, x, strip.top() + 1), 0x00FF00u);
  EXPECT_EQ(Rgb(picture, x, strip.top() + 2), 0x000000u);
  EXPECT_EQ(Rgb(picture, strip.left() - 1, strip.top() + 1), 0u);  // nothing left of the strip
  EXPECT_EQ(Rgb(picture, strip.right() + 1, strip.top()), 0u);

  view.SetRunQuantities({.linePitch = 250, .shallower = true, .startDepth = 0});
  view.StartRun();
  AddLine(0xFF0000);
  AddLine(0x00FF00);
  picture = Drawn(true);
  // A shallower run fills from the bottom edge upward.
  EXPECT_EQ(Rgb(picture, x, strip.bottom()), 0xFF0000u);  // first line at the bottom edge
  EXPECT_EQ(Rgb(picture, x, strip.bottom() - 1), 0x00FF00u);
  EXPECT_EQ(Rgb(picture, x, strip.top()), 0x000000u);
  for (int i = 2; i < 480 + 5; ++i) AddLine(i % 2 ? 0x0000FF : 0xFFFF00);
  picture = Drawn(true);
  EXPECT_EQ(Rgb(picture, x, strip.top()), 0xFFFF00u);  // the newest line (484, even) at the top edge
  EXPECT_EQ(Rgb(picture, x, strip.top() + 1), 0x0000FFu);
  EXPECT_EQ(Rgb(picture, x, strip.bottom()), 0x0000FFu);  // line 5, the oldest still shown
}

TEST_F(VwProjImgTest, PlanesFoundDuringTheRunAreDrawnAsTheirSinusoidsUntilTheNextRun) {
  const QRect strip = view.StripRect();
  view.SetRunQuantities({.linePitch = 250, .shallower = false, .startDepth = 1000000});
  view.StartRun();
  for (int i = 0; i < 480; ++i) AddLine(0x202020);
  // Centre 50 mm below the top (row 200), 20 mm high, deepest at pixel 180 (90 degrees).
  view.AddTrace({1050000.0, 20.0, 90.0, true});
  // A zero height draws a flat line in the boundary colour, 90000 µm down at row 360.
  view.AddTrace({1090000.0, 0.0, 0.0, false});  // a level boundary at row 360
  QImage picture = Drawn(true);
  auto isTrace = [&](int x, int row, uint32_t rgb) {
    // One row either side is allowed for the rounding of the drawn curve.
    for (int dy = -1; dy <= 1; ++dy)
      if (Rgb(picture, strip.left() + x, strip.top() + row + dy) == rgb) return true;
    return false;
  };
  EXPECT_TRUE(isTrace(180, 240, CVwProjImg::kFractureTraceRgb));  // deepest: 10 mm = 40 rows below the centre
  EXPECT_TRUE(isTrace(540, 160, CVwProjImg::kFractureTraceRgb));  // highest
  EXPECT_TRUE(isTrace(0, 200, CVwProjImg::kFractureTraceRgb));    // at the centre a quarter turn away
  EXPECT_TRUE(isTrace(360, 200, CVwProjImg::kFractureTraceRgb));
  // At pixel 180 the trace is at its deepest row, so it does not reach row 160 there; row 160
  // belongs to pixel 540.
  EXPECT_FALSE(isTrace(180, 160, CVwProjImg::kFractureTraceRgb));
  for (int x : {0, 300, 719}) EXPECT_TRUE(isTrace(x, 360, CVwProjImg::kBoundaryTraceRgb)) << x;
  EXPECT_EQ(Rgb(picture, strip.left() + 300, strip.top() + 100), 0x202020u);  // the picture elsewhere

  // Adding five traces past kMaxTraces keeps only the newest ones, with the last added at the
  // back.
  for (std::size_t i = 0; i < CVwProjImg::kMaxTraces + 5; ++i) view.AddTrace({1000000.0 + i, 1.0, 0.0, false});
  EXPECT_EQ(view.Traces().size(), CVwProjImg::kMaxTraces);
  EXPECT_EQ(view.Traces().back().centreUm, 1000000.0 + CVwProjImg::kMaxTraces + 4);
  // A new run clears every trace.
  view.StartRun();
  EXPECT_TRUE(view.Traces().empty());
}

TEST_F(VwProjImgTest, IdleAreaShowsAGreyStripAndTheAxisOnlyWhenAsked) {
  const QRect strip = view.StripRect();
  const QRect band = view.AxisBand();
  QImage picture = Drawn(false);
  // When idle, the strip is grey and the margin above it is black.
  EXPECT_EQ(Rgb(picture, strip.left() + 5, strip.top() + 5), 0x808080u);
  EXPECT_EQ(Rgb(picture, strip.left() + 5, strip.top() - 1), 0u);
  // The band's left edge is where its white outline would fall.
  EXPECT_EQ(Rgb(picture, band.left(), band.top() + 50), 0u);  // no outline without the idle axis

  view.SetIdleAxis(true);
  picture = Drawn(false);
  EXPECT_EQ(Rgb(picture, band.left(), band.top() + 50), 0xFFFFFFu);
  EXPECT_EQ(Rgb(picture, strip.left() + 5, strip.top() + 5), 0x808080u);
}

TEST_F(VwProjImgTest, RefreshRedrawsAxisAndStrip) {
  view.SetRunQuantities({.linePitch = 250, .shallower = false, .startDepth = 1'000'000});
  view.StartRun();
  AddLine(0x123456);
  QImage screen(1000, 700, QImage::Format_RGB32);
  QPainter painter(&screen);
  view.Refresh(painter);
  painter.end();
  // Refresh paints at the area's position on the screen, so strip and band are shifted here by the
  // area's top-left corner.
  const QRect strip = view.StripRect().translated(view.Area().topLeft());
  EXPECT_EQ(Rgb(screen, strip.left() + 3, strip.top()), 0x123456u);
  const QRect band = view.AxisBand().translated(view.Area().topLeft());
  // Refresh draws the band outline even without SetIdleAxis.
  EXPECT_EQ(Rgb(screen, band.left(), band.top() + 50), 0xFFFFFFu);
}

// The exported picture, composed band by band with the view's font, equals the picture
// drawn in one piece with QPainter as described: black canvas, ticks, labels clipped to
// the label band, band outline, then every line at its row.
QImage ReferencePicture(const std::string& path, const CVwProjImg& view) {
  CVorlFile file;
  EXPECT_TRUE(file.Open(path));
  const int n = file.WholeMmLines(), px = file.PixelsPerLine();
  const int left = view.LeftMargin();
  // The canvas is the line width plus the left margin and 8 pixels on the right, and the file's
  // rows plus an 8-row margin above and below.
  QImage canvas(px + left + 8, n + 16, QImage::Format_BGR888);
  canvas.fill(Qt::black);
  CGrAxisDepth axis = view.Axis();
  // A copy of the view's axis is laid out over picture rows 8 to 8 + n and ranged over the file's
  // depths, leaving the view's own axis untouched.
  axis.Layout({left, 8, left + px, 8 + n});
  axis.SetRange(file.UpperUm(), file.UpperUm() + n * file.StepUm());
  axis.SetShortTicks(true);

  QPainter p(&canvas);
  p.setFont(view.LabelFont());
  p.setPen(Qt::white);
  const int L = left;
  auto line = [&](int x1, int x2, int y) { p.fillRect(QRect(x1, y, x2 - x1, 1), Qt::white); };
  // Short ticks every 10000 are 4 pixels long and medium ticks every 50000 are 12 pixels long;
  // both end 3 pixels left of the picture.
  for (int64_t v = axis.FirstShortTick(); v < axis.Maximum(); v += 10000) line(L - 7, L - 3, axis.DepthToY(v));
  for (int64_t v = axis.FirstMediumTick(); v < axis.Maximum(); v += 50000) line(L - 15, L - 3, axis.DepthToY(v));
  const SPixRect band = axis.LabelBand();
  p.setClipRect(QRect(band.left, band.top, band.Width(), band.Height()));
  const int lw = axis.LabelWidth(), lh = axis.LabelHeight();
  // Long ticks every 100000 reach from the band's left edge to 2 pixels before the picture, and
  // carry depth / 10000 as a label clipped to the label band.
  for (int64_t v = axis.FirstLongTick(); v <= axis.LastLongTick(); v += 100000) {
    const int y = axis.DepthToY(v);
    line(band.left, L - 2, y);
    p.drawText(QRect(L - 10 - lw, y - lh + 2, lw, lh), CQtAxisTextRenderer::QtFlags(axis.TextFormat()),
               QString::number(v / 10000));
  }
  p.setClipping(false);
  // The outline's bottom and right lines sit one pixel inside band.bottom and band.right.
  p.fillRect(QRect(band.left, band.top, band.Width(), 1), Qt::white);
  p.fillRect(QRect(band.left, band.bottom - 1, band.Width(), 1), Qt::white);
  p.fillRect(QRect(band.left, band.top, 1, band.Height()), Qt::white);
  p.fillRect(QRect(band.right - 1, band.top, 1, band.Height()), Qt::white);
  p.end();

  std::vector<uint8_t> records(static_cast<size_t>(file.RecordSize()) * n);
  EXPECT_EQ(file.ReadRecords(n, records.data()), n);
  for (int i = 0; i < n; ++i) {
    // Records from a file with a negative direction sign fill from the bottom row up. The first 4
    // bytes of each record are skipped and the rest are copied as pixels.
    const int row = file.DirectionSign() < 0 ? n - 1 - i : i;
    std::memcpy(canvas.scanLine(8 + row) + left * 3, &records[static_cast<size_t>(i) * file.RecordSize() + 4],
                px * 3);
  }
  return canvas;
}

TEST_F(VwProjImgTest, StreamedExportEqualsTheWholePicturePixelForPixel) {
  CTempDir dir;
  for (char direction : {'D', 'U'}) {
    const std::string path = (dir.Path() / "run.vorlx").string();
    ASSERT_TRUE(WriteRecordFile(path, {.pixels = 360, .direction = direction, .startDepthM = 0.9853,
                                       .lines = 2411}));
    const QImage reference = ReferencePicture(path, view);
    bool labelDrawn = false;
    // A blue channel strictly between 0 and 255 in the label area means antialiased text, not just
    // black and white ticks.
    for (int y = 0; y < reference.height() && !labelDrawn; ++y)
      for (int x = 2; x < view.LeftMargin() - 12 && !labelDrawn; ++x)
        labelDrawn = (reference.pixel(x, y) & 0xFF) != 0 && (reference.pixel(x, y) & 0xFF) != 0xFF;
    EXPECT_TRUE(labelDrawn) << "the reference should carry antialiased label text";

    // Bands of 5 rows split labels and ticks across band edges, and 256 rows take larger slices;
    // both must reproduce the reference exactly.
    for (int band : {5, 256}) {
      CDevImgJpegExport exporter(view.ExportSetup(), view.LabelFont());
      exporter.Export().SetBandRows(band);
      CCaptureRowSink sink;
      ASSERT_EQ(exporter.Export().Compose(path, sink), EDevImgExport::kOk);
      ASSERT_EQ(sink.width, reference.width());
      ASSERT_EQ(sink.height, reference.height());
      int differing = 0;
      for (int y = 0; y < sink.height; ++y)
        if (std::memcmp(sink.Row(y), reference.constScanLine(y), sink.width * 3) != 0) ++differing;
      EXPECT_EQ(differing, 0) << direction << " band " << band;
    }
  }
}

// The export takes copies of the view's configuration and may then run on another thread
// while the view keeps drawing; the file is the same as one written on the UI thread.
TEST_F(VwProjImgTest, ExportOnAWorkerThreadGivesTheSameFile) {
  CTempDir dir;
  const std::string path = (dir.Path() / "run.vorlx").string();
  ASSERT_TRUE(WriteRecordFile(path, {.pixels = 360, .direction = 'U', .lines = 3000}));
  const std::string onWorker = (dir.Path() / "worker.jpg").string();
  const std::string onUi = (dir.Path() / "ui.jpg").string();

  // The exporter is built from ExportSetup and the label font before the view starts a run and
  // keeps drawing while the worker exports.
  CDevImgJpegExport exporter(view.ExportSetup(), view.LabelFont());
  EDevImgExport workerResult = EDevImgExport::kNoPath;
  std::thread worker([&] { workerResult = exporter.Run(path, onWorker); });
  view.SetRunQuantities({.linePitch = 250, .shallower = false, .startDepth = 0});
  view.StartRun();
  for (int i = 0; i < 20; ++i) {
    AddLine(0x102030 * i);
    view.FollowDepth(i * 250);
    Drawn(true);
  }
  worker.join();
  ASSERT_EQ(workerResult, EDevImgExport::kOk) << exporter.ErrorText();
  // The UI-thread export runs after the view has changed, so equal files show that the view's
  // later state does not enter the export.
  ASSERT_EQ(view.ExportJpeg(path, onUi, nullptr), EDevImgExport::kOk);

  auto bytes = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  };
  const auto a = bytes(onWorker), b = bytes(onUi);
  // More than 1000 bytes rules out two equal empty or truncated files.
  EXPECT_GT(a.size(), 1000u);
  EXPECT_TRUE(a == b);
}

TEST_F(VwProjImgTest, ExportJpegWritesBesideTheRecordFile) {
  CTempDir dir;
  const std::string path = (dir.Path() / "H01_0001.vorlx").string();
  ASSERT_TRUE(WriteRecordFile(path, {.pixels = 720, .lines = 1001}));
  ASSERT_TRUE(view.ExportJpeg(path.c_str()));
  const DecodedJpeg jpeg = DecodeJpegFile((dir.Path() / "H01_0001.jpg").string());
  ASSERT_TRUE(jpeg.ok);
  // The JPEG is written beside the record file with the .jpg extension. The 1001-line file gives
  // 1000 picture rows, plus the two 8-row margins.
  EXPECT_EQ(jpeg.width, 720 + view.LeftMargin() + 8);
  EXPECT_EQ(jpeg.height, 1000 + 16);
  // A null path makes ExportJpeg fail.
  EXPECT_FALSE(view.ExportJpeg(nullptr));
}

}  // namespace

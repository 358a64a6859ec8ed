// The record viewer as a person uses it, on the offscreen screen: runs of each pixel mode and
// direction, scrolling, zoom, the cursor's depth against the depth file, snapshots, filled
// ranges, a growing file and damaged ones. Pixels are read back from the drawn viewport; the
// fixture's pixels say which record they come from.
#include "viewer/record_viewer_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "jpeg_test_decode.h"
#include "support/temp_dir.h"
#include "viewer/record_page.h"
#include "viewer/record_view.h"
#include "viewer_runs.h"

namespace fs = std::filesystem;

namespace {

// One window per test; each test writes fixture runs into its temp folder and opens them as tabs.
class RecordViewerTest : public testing::Test {
 protected:
  void SetUp() override {
    window.resize(1280, 860);
    window.show();
  }
  // EXPECT rather than ASSERT because the helper returns a value; a failed write is still
  // reported.
  std::string Write(const SViewerRun& run, const char* name = "012.vorlx") {
    const std::string path = (dir.Path() / name).string();
    EXPECT_TRUE(WriteViewerRun(path, run));
    return path;
  }
  // Waits for the run's picks too: their table comes in beside the image when they are read or
  // picked, and positions taken before that would point elsewhere after it.
  CRecordPage* Open(const std::string& path) {
    window.OpenFiles({QString::fromStdString(path)});
    QApplication::processEvents();
    CRecordPage* page = window.CurrentPage();
    // processEvents lets the new tab become current; the loop then polls every 5 ms for at most 30
    // s and returns the page even if its picks never settle.
    QElapsedTimer timer;
    timer.start();
    while (page != nullptr && !page->PicksSettled() && timer.elapsed() < 30000) QTest::qWait(5);
    return page;
  }
  // The record the fixture pixel at viewport point (x, y) comes from.
  static int RecordAt(CRecordView* view, int x, int y) {
    return FixtureRecordOfRgb(view->VisibleImage().pixel(x, y));
  }
  // Five pixels inside the image's left edge, clear of the axis band beside it.
  static int ImageX(CRecordView* view) { return view->ImageRect().left() + 5; }

  CTempDir dir;
  CRecordViewerWindow window;
};

// With direction 'U' the test expects rows in reverse record order, with 'D' in record order.
struct SModeCase {
  const char* name;
  int pixels;
  int countsPerLine;
  char direction;
};

class RecordViewerModeTest : public RecordViewerTest, public testing::WithParamInterface<SModeCase> {};

TEST_P(RecordViewerModeTest, ShowsTheShallowestLineAtTheTopAndEachRowItsRecord) {
  const SModeCase& c = GetParam();
  SViewerRun run;
  run.pixels = c.pixels;
  run.countsPerLine = c.countsPerLine;
  run.direction = c.direction;
  run.startDepthM = 5.0;
  run.lines = 4000;
  CRecordPage* page = Open(Write(run));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->Readable()) << page->Problem().toStdString();
  EXPECT_TRUE(page->Problem().isEmpty()) << page->Problem().toStdString();
  CRecordView* view = page->View();
  // At one to one each record is one screen row and the image is c.pixels wide.
  view->SetZoom(EViewZoom::kOneToOne);
  const int rows = page->Lines().Rows();
  const QRect image = view->ImageRect();
  EXPECT_EQ(image.width(), c.pixels);
  for (const int row : {0, 1, 100, 500}) {
    const int y = static_cast<int>(view->RowToY(row));
    // A 'U' run shows its last record at row 0, so row r holds record rows - 1 - r; a 'D' run
    // shows record r.
    EXPECT_EQ(RecordAt(view, ImageX(view), y), c.direction == 'U' ? rows - 1 - row : row) << "row " << row;
  }
  // Left of the image the axis band, black under its labels' gaps; right of it the margin.
  EXPECT_EQ(view->VisibleImage().pixel(image.left() - 1, static_cast<int>(view->RowToY(3))) & 0xFFFFFF, 0u);

  // The end of the run at the bottom after End.
  QTest::keyClick(view, Qt::Key_End);
  // After End the last row must lie inside the viewport and show the deepest record: 0 for 'U',
  // rows - 1 for 'D'.
  const int last = static_cast<int>(view->RowToY(rows - 1));
  ASSERT_LT(last, view->viewport()->height());
  EXPECT_EQ(RecordAt(view, ImageX(view), last), c.direction == 'U' ? 0 : rows - 1);
  // The bottom depth may fall short of LowerUm by at most one step.
  EXPECT_EQ(view->BottomDepthUm() >= page->Lines().LowerUm() - page->Lines().StepUm(), true);
}

// The case names become the test name suffixes.
INSTANTIATE_TEST_SUITE_P(Modes, RecordViewerModeTest,
                         testing::Values(SModeCase{"lowered_720", 720, 1, 'D'},
                                         SModeCase{"raised_720", 720, 1, 'U'},
                                         SModeCase{"lowered_360", 360, 2, 'D'},
                                         SModeCase{"raised_360", 360, 2, 'U'}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordViewerTest, KeysWheelAndScrollBarScroll) {
  SViewerRun run;
  run.lines = 20000;
  CRecordView* view = Open(Write(run))->View();
  view->SetZoom(EViewZoom::kOneToOne);
  QScrollBar* bar = view->verticalScrollBar();
  ASSERT_EQ(bar->value(), 0);
  // One Down moves the bar by a positive amount; PageDown must then move it more than half the
  // viewport's height further.
  QTest::keyClick(view, Qt::Key_Down);
  const int line = bar->value();
  EXPECT_GT(line, 0);
  QTest::keyClick(view, Qt::Key_PageDown);
  EXPECT_GT(bar->value(), line + view->viewport()->height() / 2);
  QTest::keyClick(view, Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);

  const QPoint at = view->viewport()->rect().center();
  // An angle delta of -120 is one notch toward the user, which scrolls down.
  QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &wheel);
  EXPECT_GT(bar->value(), 0);

  // The scroll range has kMargin rows above record 0: at value 12345 the top screen row shows
  // record 12345 - kMargin, at 1000000 + (12345 - kMargin) * 250 µm as the expected depth takes
  // the default run's start and step.
  bar->setValue(12345);
  // RowToY(0) is negative once scrolled, so the sampled row is clamped to 0 and rounded up to a
  // whole screen row.
  const int top = static_cast<int>(std::ceil(view->RowToY(0) < 0 ? 0 : view->RowToY(0)));
  EXPECT_EQ(RecordAt(view, ImageX(view), top), 12345 - CRecordView::kMargin);
  EXPECT_EQ(view->TopDepthUm(), 1000000 + (12345 - CRecordView::kMargin) * 250);
}

// A paint never waits for the file: a tile not made yet is drawn as a placeholder and asked for;
// its thread makes it and the view shows it.
TEST_F(RecordViewerTest, TilesAreMadeOffTheScreensThread) {
  SViewerRun run;
  run.lines = 30000;
  CRecordView* view = Open(Write(run))->View();
  view->SetZoom(EViewZoom::kOneToOne);
  view->verticalScrollBar()->setValue(20000);
  // repaint draws at once, before the tile thread can answer, so tiles near 20000 are still
  // missing; SettleTiles waits for them and gives false if they never come.
  view->viewport()->repaint();
  EXPECT_GT(view->MissingTiles(), 0);
  ASSERT_TRUE(view->SettleTiles());
  EXPECT_EQ(view->MissingTiles(), 0);
  EXPECT_EQ(RecordAt(view, ImageX(view), 0), 20000 - CRecordView::kMargin);
  // What it made stays within the cache's budget however far the view went.
  for (int value = 0; value < view->verticalScrollBar()->maximum(); value += 3000) {
    view->verticalScrollBar()->setValue(value);
    ASSERT_TRUE(view->SettleTiles());
  }
  EXPECT_LE(view->Tiles().Bytes(), CRecordView::kTileBudgetBytes);
}

TEST_F(RecordViewerTest, ZoomsKeepTheDepthAtTheTopAndScaleTheImage) {
  SViewerRun run;
  run.lines = 40000;
  CRecordView* view = Open(Write(run))->View();
  view->SetZoom(EViewZoom::kOneToOne);
  // 4 m is (4000000 - 1000000) / 250 = 12000 rows below the 1 m start, so record 12000 must be at
  // the top.
  ASSERT_TRUE(view->GoToDepth(4000000));
  EXPECT_EQ(view->TopDepthUm(), 4000000);
  EXPECT_EQ(RecordAt(view, ImageX(view), static_cast<int>(view->RowToY(12000))), 12000);

  // Two to one doubles 720 to 1440 columns, wider than the 1280-pixel window, and gives each
  // record two screen rows; the top may drift by one 250 µm line.
  view->SetZoom(EViewZoom::kTwoToOne);
  EXPECT_EQ(view->ImageRect().width(), 1440);
  EXPECT_GT(view->horizontalScrollBar()->maximum(), 0) << "wider than the window";
  EXPECT_NEAR(static_cast<double>(view->TopDepthUm()), 4000000.0, 250.0);
  const int y = static_cast<int>(view->RowToY(12010));
  EXPECT_EQ(RecordAt(view, ImageX(view), y), 12010);
  EXPECT_EQ(RecordAt(view, ImageX(view), y + 1), 12010) << "one line, two screen rows";

  // Depth compressed shows every 8th record, 8 * 250 µm = 2 mm a row, so the top may be off by one
  // such row and a sample up to 8 records from 12800.
  view->SetZoom(EViewZoom::kDepthCompressed);
  EXPECT_EQ(view->Scale().every, 8);
  EXPECT_NEAR(static_cast<double>(view->TopDepthUm()), 4000000.0, 2000.0);
  // About 2 mm a row: the window shows metres.
  EXPECT_GT(view->BottomDepthUm() - view->TopDepthUm(), 1000000);
  const int yc = static_cast<int>(std::ceil(view->RowToY(12800)));
  EXPECT_NEAR(RecordAt(view, ImageX(view), yc), 12800, 8);

  // Fit width scales the image into the viewport, leaving nothing to scroll sideways.
  view->SetZoom(EViewZoom::kFitWidth);
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
  EXPECT_LE(view->ImageRect().right(), view->viewport()->width());
}

TEST_F(RecordViewerTest, CursorReadsTheDepthTheDepthFileGivesItsRow) {
  // Each direction gets its own file name so the second opens as a new tab instead of showing the
  // first.
  for (const char direction : {'D', 'U'}) {
    SViewerRun run;
    run.direction = direction;
    run.lines = 3001;
    run.startDepthM = 2.5;
    const std::string path = Write(run, direction == 'D' ? "020.vorlx" : "021.vorlx");
    const std::string jpeg = fs::path(path).replace_extension(".jpg").string();
    // The JPEG export also writes the depth file beside the record with a .json extension; its
    // first picture gives the first line's depth and millimetres per row.
    ASSERT_EQ(window.ExportJpegNow(QString::fromStdString(path), QString::fromStdString(jpeg)), QString());
    QFile depthFile(QString::fromStdString(fs::path(path).replace_extension(".json").string()));
    ASSERT_TRUE(depthFile.open(QIODevice::ReadOnly));
    const QJsonObject picture =
        QJsonDocument::fromJson(depthFile.readAll()).object().value("pictures").toArray().at(0).toObject();
    const double firstUm = picture.value("first_line_um").toDouble();
    const double mmPerRow = picture.value("mm_per_row").toDouble();
    ASSERT_GT(mmPerRow, 0);

    CRecordView* view = Open(path)->View();
    view->SetZoom(EViewZoom::kOneToOne);
    for (const int row : {0, 7, 333}) {
      const int y = static_cast<int>(std::lround(view->RowToY(row)));
      QTest::mouseMove(view->viewport(), QPoint(ImageX(view) + 180, y));
      // The readout must show that depth in metres to three places; a 2500000 µm first line at
      // 0.25 mm a row would put row 333 at 2583250 µm, shown as 2.583 m.
      const double expected = (firstUm + row * mmPerRow * 1000.0) / 1e6;
      const QString readout = window.CursorText();
      EXPECT_TRUE(readout.contains(QString::number(expected, 'f', 3) + QStringLiteral(" m")))
          << direction << " row " << row << ": " << readout.toStdString();
    }
    // Azimuth: the header's reference angle (-90) at the left edge, 185 columns on is 92.5 degrees on.
    QTest::mouseMove(view->viewport(), QPoint(view->ImageRect().left() + 185, static_cast<int>(view->RowToY(2))));
    EXPECT_TRUE(window.CursorText().contains(QStringLiteral("92.5°"))) << window.CursorText().toStdString();
    EXPECT_TRUE(window.CursorText().contains(QStringLiteral("2.5°"))) << window.CursorText().toStdString();
    // Outside the image there is nothing to read.
    QTest::mouseMove(view->viewport(), QPoint(2, 2));
    EXPECT_TRUE(window.CursorText().isEmpty());
  }
}

TEST_F(RecordViewerTest, TruncatedFileShowsItsRecordsAndSaysWhatIsMissing) {
  SViewerRun run;
  run.lines = 1000;
  const std::string path = Write(run);
  // The cut leaves 600 readable rows as expected below, and the problem text must mention 77.
  fs::resize_file(path, 512 + 2164 * 600 + 77);
  CRecordPage* page = Open(path);
  ASSERT_TRUE(page->Readable());
  EXPECT_TRUE(page->Problem().contains(QStringLiteral("77"))) << page->Problem().toStdString();
  EXPECT_EQ(page->Lines().Rows(), 600);
  CRecordView* view = page->View();
  view->SetZoom(EViewZoom::kOneToOne);
  QTest::keyClick(view, Qt::Key_End);
  // End must reach record 599, the last to survive the cut.
  EXPECT_EQ(RecordAt(view, ImageX(view), static_cast<int>(view->RowToY(599))), 599);
}

// A file that loses its end while it is shown: the lines that are gone are drawn hatched, the
// page says why, and the next look at the file shows what is left.
TEST_F(RecordViewerTest, AFileCutWhileShownMarksWhatIsGoneAndSaysSo) {
  SViewerRun run;
  run.lines = 4000;
  const std::string path = Write(run);
  CRecordPage* page = Open(path);
  CRecordView* view = page->View();
  view->SetZoom(EViewZoom::kOneToOne);
  // Cut after the page opened, so the reader keeps counting 4000 lines until Follow re-reads the
  // file.
  fs::resize_file(path, 512 + 2164 * 1000);
  // Row 3000 lies past the cut; its tiles fail to read and are drawn in the hatch colour (96, 0,
  // 0), sampled down one column of the image.
  ASSERT_TRUE(view->GoToDepth(1000000 + 3000 * 250));
  const QImage picture = view->VisibleImage();
  const QRgb hatch = QColor(96, 0, 0).rgb();
  int hatched = 0;
  for (int y = 0; y < picture.height(); ++y) hatched += picture.pixel(ImageX(view) + 20, y) == hatch;
  EXPECT_GT(hatched, 10);
  EXPECT_FALSE(view->TileError().empty());
  // Follow re-reads the file and finds 1000 rows, while the problem text keeps telling of the
  // loss.
  page->Follow();
  EXPECT_EQ(page->Lines().Rows(), 1000);
  EXPECT_FALSE(page->Problem().isEmpty());
  QTest::keyClick(view, Qt::Key_End);
  EXPECT_EQ(RecordAt(view, ImageX(view), static_cast<int>(view->RowToY(999))), 999);
}

TEST_F(RecordViewerTest, FilesThatCannotBeShownSayWhyAndTheOthersStayOpen) {
  SViewerRun run;
  run.lines = 100;
  const std::string good = Write(run);
  const std::string garbage = (dir.Path() / "013.vorlx").string();
  // 3000 bytes of 'z' are long enough for a header but not recognised, the 3-byte file is shorter
  // than the header, and 015.vorlx is never written, so it cannot be opened.
  std::ofstream(garbage, std::ios::binary) << std::string(3000, 'z');
  const std::string shortFile = (dir.Path() / "014.vorlx").string();
  std::ofstream(shortFile, std::ios::binary) << "BHC";
  window.OpenFiles({QString::fromStdString(good), QString::fromStdString(garbage), QString::fromStdString(shortFile),
                    QString::fromStdString((dir.Path() / "015.vorlx").string())});
  ASSERT_EQ(window.Tabs()->count(), 4);
  // The reasons line up with tabs 1 to 3 in the order the files were opened.
  const char* reasons[] = {"header not recognised", "shorter than the 512-byte header", "cannot open"};
  for (int i = 1; i < 4; ++i) {
    auto* page = qobject_cast<CRecordPage*>(window.Tabs()->widget(i));
    EXPECT_FALSE(page->Readable());
    EXPECT_TRUE(page->Problem().contains(QString::fromLatin1(reasons[i - 1]))) << page->Problem().toStdString();
    window.Tabs()->setCurrentIndex(i);
    // Each unreadable page still draws a non-null image when shown.
    EXPECT_FALSE(page->View()->VisibleImage().isNull()) << "draws an empty view";
  }
  // Opening the same file again shows its tab instead of a second one.
  window.OpenFiles({QString::fromStdString(good)});
  EXPECT_EQ(window.Tabs()->count(), 4);
  // The existing tab, index 0, is made current.
  EXPECT_EQ(window.Tabs()->currentIndex(), 0);
}

TEST_F(RecordViewerTest, HeaderPanelNamesTheRun) {
  SViewerRun run;
  run.lines = 2000;
  run.job = "Route 12";
  run.hole = "B-07";
  run.operatorName = "Sato";
  run.startDepthM = 1.25;
  CRecordPage* page = Open(Write(run));
  const QString text = page->HeaderText();
  // 1.750 m is the end depth: 1.25 m plus 2000 lines of 0.25 mm, which is 0.5 m more.
  for (const char* want : {"Route 12", "B-07", "Sato", "2026-12-13 10:31:07", "1.250 m", "1.750 m", "66.00 mm",
                           "0.25 mm", "720", "600"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
}

TEST_F(RecordViewerTest, SnapshotsSitAtTheirDepthAndOpenLargeOnAClick) {
  SViewerRun run;
  run.lines = 4000;
  const std::string path = Write(run);
  QImage snap(482, 482, QImage::Format_RGB32);
  snap.fill(QColor(0, 200, 0));
  // Saved beside 012.vorlx, the snapshot is found when the record opens and placed at the depth in
  // its name.
  ASSERT_TRUE(snap.save(QString::fromStdString((dir.Path() / "012_1.200.jpg").string()), "JPEG"));
  CRecordView* view = Open(path)->View();
  view->SetZoom(EViewZoom::kOneToOne);
  ASSERT_EQ(view->Snapshots().size(), 1u);
  ASSERT_TRUE(view->GoToDepth(1100000));
  view->VisibleImage();  // lays the thumbnails out
  const QRect thumb = view->ThumbRects().at(0);
  ASSERT_FALSE(thumb.isEmpty());
  // (1.2 m - 1.0 m) / 250 µm = 800 rows, so the thumbnail must be centred within 2 pixels of row
  // 800.
  const double depthY = view->RowToY(800);  // 1.200 m
  EXPECT_NEAR(thumb.center().y(), depthY, 2.0);
  // The centre pixel must be the snapshot's green, so the thumbnail is drawn at that place.
  const QRgb centre = view->VisibleImage().pixel(thumb.center());
  EXPECT_GT(qGreen(centre), 150);
  EXPECT_LT(qRed(centre), 60);

  // A click on the thumbnail opens a dialog named snapshot whose label shows the picture at its
  // full 482 pixels.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, thumb.center());
  auto* dialog = view->window()->findChild<QDialog*>(QStringLiteral("snapshot"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  auto* label = dialog->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->pixmap().width(), 482) << "shown large";
  dialog->close();
}

TEST_F(RecordViewerTest, FilledRangesOfTheDepthFileAreMarkedInTheMargin) {
  SViewerRun run;
  run.lines = 4000;
  const std::string path = Write(run);
  // 1100000 to 1102500 µm is rows 400 to 410 from the 1 m start at 250 µm a line, 11 lines,
  // matching the count the header must show.
  std::ofstream(dir.Path() / "012.json")
      << R"({"depth_file_version":1,"file":"012.vorlx","filled_ranges":[{"first_um":1100000,"last_um":1102500,"count":11}]})"
      << "\n";
  // Wide enough for the picks table beside the image and the fill strip at 1:1.
  window.resize(1700, 860);
  CRecordPage* page = Open(path);
  EXPECT_TRUE(page->HeaderText().contains(QStringLiteral(": 11"))) << page->HeaderText().toStdString();
  CRecordView* view = page->View();
  view->SetZoom(EViewZoom::kOneToOne);
  const QImage picture = view->VisibleImage();
  // The middle of the fill strip, which starts four pixels right of the image.
  const int x = view->ImageRect().right() + 1 + 4 + CRecordView::kFillStrip / 2;
  // Row 405 lies inside the filled range and must show strong red and some green; row 380 lies
  // outside it and must stay black.
  const QRgb marked = picture.pixel(x, static_cast<int>(view->RowToY(405)));
  EXPECT_GT(qRed(marked), 200);
  EXPECT_GT(qGreen(marked), 100);
  EXPECT_EQ(picture.pixel(x, static_cast<int>(view->RowToY(380))) & 0xFFFFFF, 0u) << "unmarked elsewhere";
}

TEST_F(RecordViewerTest, FollowsAFileThatIsStillBeingWritten) {
  SViewerRun run;
  run.lines = 2000;
  const std::string path = Write(run);
  CRecordPage* page = Open(path);
  CRecordView* view = page->View();
  view->SetZoom(EViewZoom::kOneToOne);
  // End first, so the view sits at the newest line when the file grows; Follow must keep it there
  // after 1000 more records.
  QTest::keyClick(view, Qt::Key_End);
  ASSERT_TRUE(AppendViewerRecords(path, run, 2000, 1000));
  page->Follow();
  EXPECT_EQ(page->Lines().Rows(), 3000);
  EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum()) << "stays at the newest line";
  EXPECT_EQ(RecordAt(view, ImageX(view), static_cast<int>(view->RowToY(2999))), 2999);
}

TEST_F(RecordViewerTest, ExportsThePngOfTheVisiblePartAndTheJpegAsVorlxDoes) {
  SViewerRun run;
  run.lines = 1000;
  const std::string path = Write(run);
  CRecordView* view = Open(path)->View();
  const std::string png = (dir.Path() / "view.png").string();
  // An empty QString means the export succeeded.
  ASSERT_EQ(window.ExportVisiblePng(QString::fromStdString(png)), QString());
  const QImage written(QString::fromStdString(png));
  // The PNG is the viewport as drawn, with the same size and pixels.
  EXPECT_EQ(written.size(), view->viewport()->size());
  EXPECT_EQ(written.pixel(10, 10), view->VisibleImage().pixel(10, 10));

  const std::string jpeg = (dir.Path() / "012.jpg").string();
  ASSERT_EQ(window.ExportJpegNow(QString::fromStdString(path), QString::fromStdString(jpeg)), QString());
  const DecodedJpeg decoded = DecodeJpegFile(jpeg);
  ASSERT_TRUE(decoded.ok);
  // 1000 records must give a 1016-row JPEG, and the export writes the depth file beside the
  // record.
  EXPECT_EQ(decoded.height, 1000 + 16);
  EXPECT_TRUE(fs::exists(dir.Path() / "012.json"));
  // A record file that does not exist gives a non-empty error text.
  EXPECT_FALSE(window.ExportJpegNow(QString::fromStdString((dir.Path() / "none.vorlx").string()),
                                    QString::fromStdString(jpeg)).isEmpty());
}

}  // namespace

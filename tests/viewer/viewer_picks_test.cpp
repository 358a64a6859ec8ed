// The run's picks in the record viewer, on the offscreen screen: the depth file's picks or, when
// it has none, the record file picked off the screen's thread; each drawn as its sinusoid over the
// image and listed in the table whose rows scroll the view to their depth.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "picking_fixture.h"
#include "support/temp_dir.h"
#include "viewer/picks_table.h"
#include "viewer/record_page.h"
#include "viewer/record_view.h"
#include "viewer/record_viewer_window.h"
#include "viewer_runs.h"

namespace {

const QRgb kYellow = QColor(255, 255, 0).rgb();
const QRgb kCyan = QColor(0, 255, 255).rgb();

class ViewerPicksTest : public testing::Test {
 protected:
  void SetUp() override {
    window.resize(1280, 860);
    window.show();
  }
  CRecordPage* OpenAndSettle(const std::string& path) {
    window.OpenFiles({QString::fromStdString(path)});
    CRecordPage* page = window.CurrentPage();
    QElapsedTimer timer;
    timer.start();
    while (page != nullptr && !page->PicksSettled() && timer.elapsed() < 30000) QTest::qWait(5);
    return page;
  }
  // Viewport rows in column x whose pixel has the colour `rgb`.
  static std::vector<int> RowsOfColour(const QImage& picture, int x, QRgb rgb) {
    std::vector<int> rows;
    for (int y = 0; y < picture.height(); ++y)
      if ((picture.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) rows.push_back(y);
    return rows;
  }
  static bool HasNear(const std::vector<int>& rows, double y, double within) {
    for (const int r : rows)
      if (std::abs(r - y) <= within) return true;
    return false;
  }
  static QString Cell(CRecordPage* page, int row, int column) {
    const QTableWidgetItem* item = page->PicksTable()->Table()->item(row, column);
    return item != nullptr ? item->text() : QString();
  }

  CTempDir dir;
  CRecordViewerWindow window;
};

// The depth file's picks are shown as they stand; the trace of each lies where its formula puts
// it: at the centre depth a quarter turn from the deepest point, half the height below at it.
TEST_F(ViewerPicksTest, DepthFilePicksAreListedAndDrawnWhereTheirTraceLies) {
  SViewerRun run;
  run.lines = 4000;  // 1.0 .. 2.0 m, 0.25 mm a line
  const std::string path = (dir.Path() / "012.vorlx").string();
  ASSERT_TRUE(WriteViewerRun(path, run));
  std::ofstream(dir.Path() / "012.json")
      << R"({"depth_file_version":1,"file":"012.vorlx","picks":[)"
      << R"({"depth_um":1300000,"depth_m":1.3000,"dip_deg":31.2,"dip_direction_deg":180.0,"height_mm":40.0,)"
      << R"("confidence":0.87,"kind":"fracture","phase_deg":90.0,"contrast":40.0,"coverage":1.00},)"
      << R"({"depth_um":1600000,"depth_m":1.6000,"dip_deg":8.6,"dip_direction_deg":290.0,"height_mm":10.0,)"
      << R"("confidence":0.55,"kind":"boundary","phase_deg":200.0,"contrast":20.0,"coverage":0.80}]})" << "\n";
  CRecordPage* page = OpenAndSettle(path);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->PicksSettled());
  EXPECT_TRUE(page->PicksTable()->StateText().contains(QStringLiteral("2"))) << page->PicksTable()->StateText().toStdString();
  ASSERT_EQ(page->PicksTable()->Table()->rowCount(), 2);
  const char* rows[2][6] = {{"1.300", "31.2", "180.0", "40.0", "0.87", "割れ目"},
                            {"1.600", "8.6", "290.0", "10.0", "0.55", "層境界"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(Cell(page, r, c), QString::fromUtf8(rows[r][c])) << r << "," << c;

  CRecordView* view = page->View();
  view->SetZoom(EViewZoom::kOneToOne);
  ASSERT_TRUE(view->GoToDepth(1250000));
  const QImage picture = view->VisibleImage();
  const int left = view->ImageRect().left();
  // Column 180 of 720 is 90 degrees, the deepest point: 1.300 m + 20 mm, line 1280.
  const std::vector<int> deepest = RowsOfColour(picture, left + 180, kYellow);
  EXPECT_TRUE(HasNear(deepest, view->RowToY(1280), 1.0)) << "yellow rows " << deepest.size();
  EXPECT_FALSE(HasNear(deepest, view->RowToY(1200), 10.0)) << "nowhere else in that column";
  // Column 0 (0 degrees) and column 360 (180 degrees): the centre depth, line 1200.
  EXPECT_TRUE(HasNear(RowsOfColour(picture, left + 0, kYellow), view->RowToY(1200), 1.0));
  EXPECT_TRUE(HasNear(RowsOfColour(picture, left + 360, kYellow), view->RowToY(1200), 1.0));
  // Column 540 (270 degrees): the shallowest point, 1.280 m, line 1120.
  EXPECT_TRUE(HasNear(RowsOfColour(picture, left + 540, kYellow), view->RowToY(1120), 1.0));

  // A click on the boundary's row brings its depth into the middle of the view, drawn in cyan.
  const QTableWidget* table = page->PicksTable()->Table();
  const QRect cell = table->visualItemRect(table->item(1, 0));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  const double centreY = view->RowToY(2400);
  EXPECT_NEAR(centreY, view->viewport()->height() / 2.0, 2.0);
  // 200 degrees is column 400: 1.600 m + 5 mm, line 2420.
  const QImage moved = view->VisibleImage();
  EXPECT_TRUE(HasNear(RowsOfColour(moved, left + 400, kCyan), view->RowToY(2420), 1.0));
}

// Without a depth file the record file is picked on a thread of its own; the table's depths and
// the drawn traces match the planes the wall was drawn with.
TEST_F(ViewerPicksTest, ARunWithoutPicksIsPickedAndItsPlanesShownAtTheirTrueDepths) {
  const std::vector<picktest::SPlane> planes = {{1300.0, 30.0, 60.0, false}, {1700.0, 50.0, 250.0, true}};
  SViewerRun run;
  run.lines = 0;
  const std::string path = (dir.Path() / "014.vorlx").string();
  ASSERT_TRUE(WriteViewerRun(path, run));
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    const int step = ViewerRunStepUm(run);
    std::vector<std::uint8_t> record(4 + run.pixels * 3);
    for (int i = 0; i < 4000; ++i) {  // 1.0 .. 2.0 m
      const std::uint32_t tag = static_cast<std::uint32_t>(i * step / 10);
      for (int b = 0; b < 4; ++b) record[b] = static_cast<std::uint8_t>(tag >> (24 - 8 * b));
      picktest::DrawLine(planes, run.pixels, run.startDepthM * 1000.0 + i * step / 1000.0, 0.0, record.data() + 4);
      out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
    ASSERT_TRUE(out.good());
  }
  CRecordPage* page = OpenAndSettle(path);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->PicksSettled()) << "picked within 30 s";
  ASSERT_EQ(page->PicksTable()->Table()->rowCount(), 2) << page->PicksTable()->StateText().toStdString();
  for (int r = 0; r < 2; ++r) {
    const double depthM = Cell(page, r, 0).toDouble();
    EXPECT_NEAR(depthM * 1000.0, planes[static_cast<std::size_t>(r)].centreMm, 5.0) << "row " << r;
    EXPECT_EQ(Cell(page, r, 5), planes[static_cast<std::size_t>(r)].fracture ? QStringLiteral("割れ目")
                                                                               : QStringLiteral("層境界"));
  }

  CRecordView* view = page->View();
  view->SetZoom(EViewZoom::kOneToOne);
  const int left = view->ImageRect().left();
  const int step = ViewerRunStepUm(run);
  for (std::size_t k = 0; k < planes.size(); ++k) {
    const picktest::SPlane& plane = planes[k];
    ASSERT_TRUE(view->GoToDepth(static_cast<std::int64_t>((plane.centreMm - 60.0) * 1000.0)));
    const QImage picture = view->VisibleImage();
    // At the deepest point's column the trace lies half the height below the centre.
    const int column = static_cast<int>(std::lround(plane.phaseDeg / 360.0 * run.pixels));
    const double trueRow = ((plane.centreMm + plane.heightMm / 2) * 1000.0 - run.startDepthM * 1e6) / step;
    const std::vector<int> drawn = RowsOfColour(picture, left + column, plane.fracture ? kYellow : kCyan);
    // Within the picker's 5 mm of depth: 20 lines at one line a screen row.
    EXPECT_TRUE(HasNear(drawn, view->RowToY(trueRow), 5000.0 / step)) << "plane " << k << ", " << drawn.size()
                                                                         << " drawn rows";
  }
}

// A record file that cannot be picked says why in place of the table.
TEST_F(ViewerPicksTest, ARunThatCannotBePickedSaysWhy) {
  SViewerRun run;
  run.pixels = 120;  // too coarse to pick
  run.lines = 400;
  const std::string path = (dir.Path() / "015.vorlx").string();
  ASSERT_TRUE(WriteViewerRun(path, run));
  CRecordPage* page = OpenAndSettle(path);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->PicksSettled());
  EXPECT_EQ(page->PicksTable()->Table()->rowCount(), 0);
  EXPECT_TRUE(page->PicksTable()->StateText().contains(QStringLiteral("coarse")))
      << page->PicksTable()->StateText().toStdString();
  EXPECT_TRUE(page->View()->Picks().empty());
}

}  // namespace

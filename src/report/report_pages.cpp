/*
 * Lays out every page of a hole report on an IReportCanvas from the gathered SReportFacts. Draw
 * makes page 1 (title block, summary, notices and snapshot list), then the plan's column pages,
 * each column with developed image, depth axis, azimuth scale, tadpoles and thumbnails, then the
 * picks pages with a stereonet and a table. Every picture goes through Place, which gives the
 * canvas the next image index and appends the path to m_placed in the same order, so the merge
 * pass can pair placeholders with JPEG files. All positions are in points, and depth maps linearly
 * to y within each column.
 */
#include "report/report_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/ui_text.h"

namespace {

constexpr unsigned kGrey = 0x606060;
constexpr unsigned kLight = 0xB0B0B0;
constexpr unsigned kFractureColour = 0xC00000;
constexpr unsigned kBoundaryColour = 0x0060C0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

// Micrometres to metres with `decimals` places; 1234567 gives "1.235 m".
std::string Metres(std::int64_t um, int decimals = 3) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f m", decimals, static_cast<double>(um) / 1e6);
  return text;
}

std::string Range(std::int64_t fromUm, std::int64_t toUm) {
  char text[96];
  std::snprintf(text, sizeof text, "%.3f - %.3f m", static_cast<double>(fromUm) / 1e6, static_cast<double>(toUm) / 1e6);
  return text;
}

// The model name is copied whole from its header field, so trailing blanks and NULs are cut off.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

std::string Number(long long value) { return std::to_string(value); }

}  // namespace

// Slot 0 is the left half of the printable width and slot 1 the right. The image starts kAxisWidth
// into its slot to leave room for depth labels, and runs from below the title block and azimuth
// band to 4 points above the bottom margin.
SCanvasRect CReportPages::ImageRect(int slot) {
  const double slotWidth = (IReportCanvas::kPageWidth - 2 * kMargin) / 2;
  const double top = kMargin + kTitleHeight + 8 + kAzimuthBand;
  const double bottom = IReportCanvas::kPageHeight - kMargin - 4;
  return {kMargin + slot * slotWidth + kAxisWidth, top, kImageWidth, bottom - top};
}

// Linear: the column top lands on the image top and topUm + columnUm lands on its bottom; every
// slot has the height of slot 0.
double CReportPages::DepthY(std::int64_t depthUm, std::int64_t columnTopUm, std::int64_t columnUm) {
  const SCanvasRect image = ImageRect(0);
  return image.y + static_cast<double>(depthUm - columnTopUm) * image.h / static_cast<double>(columnUm);
}

std::int64_t CReportPages::LabelStepUm(std::int64_t columnUm) {
  // Labels at least 40 points apart, on a 1-2-5 sequence.
  const double pointsPerUm = ImageRect(0).h / static_cast<double>(columnUm);
  // For example, a 700-point image for a 1 m column gives 0.0007 points per micrometre: 50,000 um
  // spans 35 points and 100,000 um spans 70, so labels go every 0.1 m.
  for (std::int64_t decade = 1000; decade <= 100'000'000; decade *= 10)
    for (int m : {1, 2, 5})
      if (static_cast<double>(decade * m) * pointsPerUm >= 40.0) return decade * m;
  // Used when not even 500 m spans 40 points.
  return 100'000'000;
}

void CReportPages::Draw() {
  const CReportPlan& plan = m_facts.plan;
  // page starts at 1, the summary page; each change in a column's page number opens a new page
  // with its own title block.
  m_canvas.NewPage();
  TitleBlock(1, m_facts.upperUm, m_facts.lowerUm);
  Summary();
  int page = 1;
  for (std::size_t i = 0; i < plan.Columns().size(); ++i) {
    const SReportColumn& column = plan.Columns()[i];
    if (column.page != page) {
      page = column.page;
      m_canvas.NewPage();
      // The title shows the range from this column's top to the bottom of the last column the page
      // can hold, capped at the last column. With two columns a page and five columns, the page
      // starting at index 4 shows column 4 alone.
      const std::size_t last = std::min(i + CReportPlan::kColumnsPerPage, plan.Columns().size()) - 1;
      TitleBlock(page, column.topUm, plan.Columns()[last].bottomUm);
    }
    Column(column, static_cast<int>(i));
  }
  // Picks pages are numbered on from the plan's last page.
  if (!m_facts.pickList.empty()) PicksPages(plan.Pages() + 1);
}

void CReportPages::TitleBlock(int page, std::int64_t topUm, std::int64_t bottomUm) {
  const CVorlHeader& h = m_facts.header;
  const double x = kMargin, y = kMargin, w = IReportCanvas::kPageWidth - 2 * kMargin;
  m_canvas.Text({x, y, w * 0.7, 18}, UiText("CReportPages", "孔壁展開画像レポート"), {12.0, true});
  char pageText[96];
  std::snprintf(pageText, sizeof pageText, "%s %d / %d", UiText("CReportPages", "ページ").c_str(), page, Pages());
  m_canvas.Text({x + w * 0.7, y, w * 0.3, 18}, pageText, {9.0, false, ECanvasAlign::kRight});

  char date[64];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", h.m_year, h.m_month, h.m_day, h.m_hour, h.m_minute,
                h.m_second);
  char diameter[32];
  std::snprintf(diameter, sizeof diameter, "%.2f mm", h.m_holeDiameterMm);
  const std::string direction = h.m_direction == 'U' ? UiText("CReportPages", "上向き (U)") : UiText("CReportPages", "下向き (D)");
  // Nine label and value pairs, filled into a 3 by 3 grid row by row.
  const std::string cells[9][2] = {
      {UiText("CReportPages", "作業名"), h.m_jobName.Utf8()},
      {UiText("CReportPages", "孔番号"), h.m_holeNumber.Utf8()},
      {UiText("CReportPages", "計測者"), h.m_operatorName.Utf8()},
      {UiText("CReportPages", "計測日時"), date},
      {UiText("CReportPages", "機種"), Trimmed(std::string(h.m_modelName.begin(), h.m_modelName.end()))},
      {UiText("CReportPages", "孔径"), diameter},
      {UiText("CReportPages", "方向"), direction},
      {UiText("CReportPages", "深度範囲"), Range(topUm, bottomUm)},
      {UiText("CReportPages", "記録ファイル"), m_facts.recordName},
  };
  const double gridTop = y + 20, rowH = 20, colW = w / 3;
  m_canvas.Frame({x, gridTop, w, 3 * rowH}, 0.8);
  for (int r = 1; r < 3; ++r) m_canvas.Line(x, gridTop + r * rowH, x + w, gridTop + r * rowH, 0.4, kLight);
  for (int c = 1; c < 3; ++c) m_canvas.Line(x + c * colW, gridTop, x + c * colW, gridTop + 3 * rowH, 0.4, kLight);
  for (int i = 0; i < 9; ++i) {
    // Cell i sits in column i % 3 and row i / 3, so cell 5 (the diameter) is the third column of
    // the second row; a small grey label sits above a 9-point value.
    const double cx = x + (i % 3) * colW + 3, cy = gridTop + (i / 3) * rowH;
    m_canvas.Text({cx, cy + 1, colW - 6, 7}, cells[i][0], {6.0, false, ECanvasAlign::kLeft, kGrey});
    m_canvas.Text({cx, cy + 8, colW - 6, 11}, cells[i][1], {9.0});
  }
}

void CReportPages::Summary() {
  const double x = kMargin, w = IReportCanvas::kPageWidth - 2 * kMargin;
  double y = kMargin + kTitleHeight + 16;
  m_canvas.Text({x, y, w, 16}, UiText("CReportPages", "概要"), {11.0, true});
  y += 22;
  const std::string unknown = UiText("CReportPages", "記録なし");
  const SReportDepthFills& fills = m_facts.fills;
  char step[32];
  std::snprintf(step, sizeof step, "%.2f mm", m_facts.stepUm / 1000.0);
  // Widened to 64 bits before multiplying, so many lines at a large step cannot overflow int.
  const std::int64_t length = std::int64_t{m_facts.lines} * m_facts.stepUm;
  // An empty optional means the depth file did not say, and it prints the "unknown" text rather
  // than 0.
  std::string filled = fills.filledLines ? Number(*fills.filledLines) : unknown;
  if (fills.filledRanges && *fills.filledRanges > 0)
    filled += " " + WithArg(UiText("CReportPages", "(%1 か所)"), Number(*fills.filledRanges));
  const std::string rows[][2] = {
      {UiText("CReportPages", "開始深度"), Metres(m_facts.startUm)},
      {UiText("CReportPages", "終了深度"), Metres(m_facts.endUm)},
      {UiText("CReportPages", "計測長"), Metres(length)},
      {UiText("CReportPages", "ライン間隔"), step},
      {UiText("CReportPages", "ライン画素数"), Number(m_facts.pixelsPerLine)},
      {UiText("CReportPages", "ライン数"), Number(m_facts.lines)},
      {UiText("CReportPages", "欠落ライン"), fills.lostRecords ? Number(*fills.lostRecords) : unknown},
      {UiText("CReportPages", "補完ライン"), filled},
      {UiText("CReportPages", "ピック数"), m_facts.picks ? Number(*m_facts.picks) : UiText("CReportPages", "未実施")},
      {UiText("CReportPages", "スナップショット"), Number(static_cast<long long>(m_facts.snapshots.size()))},
  };
  for (const auto& row : rows) {
    m_canvas.Text({x + 6, y, 150, 14}, row[0], {9.5, false, ECanvasAlign::kLeft, kGrey});
    m_canvas.Text({x + 160, y, w - 166, 14}, row[1], {9.5});
    m_canvas.Line(x, y + 15, x + w, y + 15, 0.3, kLight);
    y += 17;
  }
  if (!m_facts.notices.empty()) {
    y += 14;
    const double boxTop = y;
    m_canvas.Text({x + 6, y + 4, w - 12, 14}, UiText("CReportPages", "注意"), {10.0, true, ECanvasAlign::kLeft, 0xB00000});
    y += 20;
    // A page holds a dozen; the rest is counted (many unusable snapshots, say).
    constexpr std::size_t kShown = 12;
    const std::size_t count = m_facts.notices.size();
    for (std::size_t i = 0; i < count; ++i) {
      // With more than 12 notices, the 12th line becomes a count of the rest. For example, 20
      // notices show 11 lines and then a count of 9 (20 - 11).
      const bool last = i + 1 == kShown && count > kShown;
      m_canvas.Text({x + 12, y, w - 24, 13},
                    last ? WithArg(UiText("CReportPages", "ほか %1 件"), Number(static_cast<long long>(count - i)))
                         : m_facts.notices[i],
                    {9.0});
      y += 14;
      if (last) break;
    }
    // Drawn after the lines, so its height matches what was written.
    m_canvas.Frame({x, boxTop, w, y - boxTop + 4}, 1.2, 0xB00000);
    y += 4;
  }
  SnapshotList(y + 18);
}

void CReportPages::SnapshotList(double y) {
  if (m_facts.snapshots.empty()) return;
  const double x = kMargin, w = IReportCanvas::kPageWidth - 2 * kMargin, rowH = 13;
  const double bottom = IReportCanvas::kPageHeight - kMargin;
  m_canvas.Text({x, y, w, 16}, UiText("CReportPages", "スナップショット一覧"), {11.0, true});
  y += 20;
  const SCanvasText head{8.0, false, ECanvasAlign::kLeft, kGrey};
  m_canvas.Text({x + 6, y, 80, rowH}, UiText("CReportPages", "深度"), {8.0, false, ECanvasAlign::kRight, kGrey});
  m_canvas.Text({x + 110, y, 250, rowH}, UiText("CReportPages", "ファイル"), head);
  m_canvas.Text({x + 370, y, 60, rowH}, UiText("CReportPages", "ページ"), head);
  y += rowH + 2;
  const std::size_t count = m_facts.snapshots.size();
  for (std::size_t i = 0; i < count; ++i) {
    // If this row and one more would cross the bottom margin while more snapshots remain, one
    // count line replaces the rest; the final snapshot is drawn in place of that line.
    if (y + 2 * rowH > bottom && i + 1 < count) {
      m_canvas.Text({x + 110, y, w - 110, rowH},
                    WithArg(UiText("CReportPages", "ほか %1 枚"), Number(static_cast<long long>(count - i))), {9.0});
      return;
    }
    const SReportSnapshot& shot = m_facts.snapshots[i];
    // -1 means the depth lies in no column, and the page cell is then left empty.
    const int column = m_facts.plan.ColumnOf(shot.depthUm);
    m_canvas.Text({x + 6, y, 80, rowH}, Metres(shot.depthUm), {9.0, false, ECanvasAlign::kRight});
    m_canvas.Text({x + 110, y, 250, rowH}, shot.name, {9.0});
    if (column >= 0) m_canvas.Text({x + 370, y, 60, rowH}, Number(m_facts.plan.Columns()[column].page), {9.0});
    y += rowH;
  }
}

void CReportPages::Column(const SReportColumn& column, int index) {
  SCanvasRect image = ImageRect(column.slot);
  const std::int64_t colUm = m_facts.plan.ColumnUm();
  // Filled before the tiles, so only the part that no tile covers stays grey.
  m_canvas.Fill(image, 0xE8E8E8);  // depths the run did not reach
  for (const SReportTile& tile : m_facts.tiles) {
    if (tile.column != index) continue;
    // A tile spans the plan depths of lines firstLine to firstLine + lines.
    const double top = DepthY(m_facts.plan.LineUm(tile.firstLine), column.topUm, colUm);
    const double bottom = DepthY(m_facts.plan.LineUm(tile.firstLine + tile.lines), column.topUm, colUm);
    Place({image.x, top, image.w, bottom - top}, tile.path, tile.info);
  }
  // Drawn after the tiles, so the border stays visible over them.
  m_canvas.Frame(image, 0.6);
  DepthAxis(column, image);
  AzimuthScale(image);
  if (!m_facts.pickList.empty()) Tadpoles(column, index, image);
  Snapshots(column, index, image);
}

void CReportPages::DepthAxis(const SReportColumn& column, const SCanvasRect& image) {
  const std::int64_t colUm = m_facts.plan.ColumnUm();
  const std::int64_t labelUm = LabelStepUm(colUm);
  std::int64_t lead = labelUm;
  while (lead >= 10) lead /= 10;
  // lead is the label step's leading digit, so a step is split into 10, 4 or 5 minor ticks: 0.1 m
  // gives 10 mm ticks, 0.2 m gives 50 mm and 0.5 m gives 100 mm.
  const std::int64_t minorUm = labelUm / (lead == 1 ? 10 : lead == 2 ? 4 : 5);
  // Coarser steps need fewer decimals: 1 m or more shows whole metres, and 10 mm or more shows
  // centimetres.
  const int decimals = labelUm >= 1'000'000 ? 0 : labelUm >= 10'000 ? 2 : 3;
  const double x = image.x;
  m_canvas.Text({x - kAxisWidth - 4, image.y - kAzimuthBand, kAxisWidth - 10, kAzimuthBand - 4}, UiText("CReportPages", "深度 m"),
                {6.0, false, ECanvasAlign::kRight, kGrey});
  // Ticks step from the column top, and a tick is major only when its depth is a multiple of
  // labelUm. For example, a top at 0.05 m with 10 mm ticks gets labels at 0.1 m, 0.2 m and so on.
  for (std::int64_t d = column.topUm; d <= column.bottomUm; d += minorUm) {
    const double y = DepthY(d, column.topUm, colUm);
    const bool major = (d % labelUm) == 0;
    m_canvas.Line(x - (major ? 8 : 3), y, x, y, major ? 0.6 : 0.3);
    if (major) {
      char label[32];
      std::snprintf(label, sizeof label, "%.*f", decimals, static_cast<double>(d) / 1e6);
      m_canvas.Text({x - kAxisWidth, y - 5, kAxisWidth - 10, 10}, label, {7.0, false, ECanvasAlign::kRight});
    }
  }
}

void CReportPages::AzimuthScale(const SCanvasRect& image) {
  // Pixel x of a stored line lies at (rotation + 180 + 360 x / width) degrees from the unit's
  // zero direction (the line was turned half a turn before it was stored).
  const double start = std::fmod(m_facts.header.m_rotationAngle + 180.0, 360.0);
  const double y = image.y;
  for (int a = 0; a < 360; a += 45) {
    // f is the fraction of the image width where azimuth a lies. For example, rotation 30 gives
    // start 210, so 0 degrees lands at 150 / 360, about 0.42 of the width.
    double f = std::fmod(a - start + 720.0, 360.0) / 360.0;
    // f + 1 survives only when f is 0, so an azimuth at the left edge is also marked at the right
    // edge.
    for (double at : {f, f + 1.0}) {
      if (at > 1.0 + 1e-9) continue;
      const double x = image.x + at * image.w;
      const bool major = a % 90 == 0;
      m_canvas.Line(x, y - (major ? 5 : 3), x, y, 0.5);
      if (major) m_canvas.Text({x - 12, y - kAzimuthBand + 1, 24, 9}, Number(a), {6.5, false, ECanvasAlign::kCentre});
    }
  }
}

void CReportPages::Snapshots(const SReportColumn& column, int index, const SCanvasRect& image) {
  const std::int64_t colUm = m_facts.plan.ColumnUm();
  // The tadpole column takes its room from the snapshots.
  const bool tadpoles = !m_facts.pickList.empty();
  const double lane = image.x + image.w + kLaneGap + (tadpoles ? kTadpoleWidth + 2 : 0);
  // The tadpole lane takes 16 points from each thumbnail, and the lane itself sits further right.
  const double box = tadpoles ? kSnapshotSize - 16 : kSnapshotSize, bottom = image.y + image.h;
  double next = image.y;
  for (const SReportSnapshot& shot : m_facts.snapshots) {
    if (m_facts.plan.ColumnOf(shot.depthUm) != index) continue;
    const double target = std::clamp(DepthY(shot.depthUm, column.topUm, colUm), image.y, bottom);
    // Centred on the snapshot's depth, but kept below the previous thumbnail and its caption, then
    // raised so the caption still ends above the image bottom.
    double top = std::max(target - box / 2, next);
    top = std::min(top, bottom - box - kCaptionHeight);
    // A square picture kept square: its longer side fills the box.
    const double scale = box / std::max(shot.info.width, shot.info.height);
    const double w = shot.info.width * scale, h = shot.info.height * scale;
    // Leader line from the image edge at the true depth to the middle of the thumbnail, which may
    // have been moved.
    m_canvas.Line(image.x + image.w, target, lane, top + h / 2, 0.4, kGrey);
    Place({lane, top, w, h}, shot.path, shot.info);
    m_canvas.Frame({lane, top, w, h}, 0.4);
    m_canvas.Text({lane, top + h, box, kCaptionHeight}, Metres(shot.depthUm), {7.0});
    next = top + h + kCaptionHeight + 2;
  }
}

void CReportPages::Place(const SCanvasRect& box, const std::string& path, const SJpegFrameInfo& info) {
  // The index is the number of pictures placed so far, so placeholder numbers and m_placed entries
  // share the one order that CPdfImageMerge relies on.
  m_canvas.Place(box, static_cast<int>(m_placed.size()));
  m_placed.push_back({path, info});
}

void CReportPages::Tadpoles(const SReportColumn& column, int index, const SCanvasRect& image) {
  // Dip from 0 at the left to 90 degrees at the right; the tail points the dip direction (up = 0,
  // clockwise), as on a map.
  const double x0 = image.x + image.w + kLaneGap / 2, w = kTadpoleWidth;
  const std::int64_t colUm = m_facts.plan.ColumnUm();
  m_canvas.Line(x0, image.y, x0, image.y + image.h, 0.3, kLight);
  m_canvas.Line(x0 + w, image.y, x0 + w, image.y + image.h, 0.3, kLight);
  m_canvas.Text({x0 - 4, image.y - kAzimuthBand + 1, 10, 9}, "0", {6.0, false, ECanvasAlign::kCentre, kGrey});
  m_canvas.Text({x0 + w - 8, image.y - kAzimuthBand + 1, 16, 9}, "90", {6.0, false, ECanvasAlign::kCentre, kGrey});
  m_canvas.Text({x0, image.y - 9, w, 8}, UiText("CReportPages", "傾斜"), {5.5, false, ECanvasAlign::kCentre, kGrey});
  for (const SReportPick& pick : m_facts.pickList) {
    if (m_facts.plan.ColumnOf(pick.depthUm) != index) continue;
    if (pick.depthUm < column.topUm || pick.depthUm > column.bottomUm) continue;
    const double y = DepthY(pick.depthUm, column.topUm, colUm);
    // Dip 0 sits 2 points inside the left guide and dip 90 sits 2 points inside the right guide;
    // values outside 0 to 90 are clamped.
    const double x = x0 + 2 + std::clamp(pick.dipDeg, 0.0, 90.0) / 90.0 * (w - 4);
    const unsigned rgb = pick.fracture ? kFractureColour : kBoundaryColour;
    const double a = pick.dipDirectionDeg * kRad;
    // A 7-point tail toward the dip direction: 0 points up (y falls), 90 points right.
    m_canvas.Line(x, y, x + 7 * std::sin(a), y - 7 * std::cos(a), 0.6, rgb);
    if (pick.fracture)
      m_canvas.Fill({x - 1.8, y - 1.8, 3.6, 3.6}, rgb);
    else
      m_canvas.Frame({x - 1.8, y - 1.8, 3.6, 3.6}, 0.6, rgb);
  }
}

// The first picks page keeps room under the heading for the stereonet: its diameter plus 52 points
// for degree labels and legend.
double CReportPages::PicksTop(int index) {
  const double top = kMargin + kTitleHeight + 16 + 22;  // below the heading
  return index == 0 ? top + 2 * kStereonetRadius + 52 : top;
}

int CReportPages::PickRowsOnPage(int index) {
  const double bottom = IReportCanvas::kPageHeight - kMargin;
  // Room for the column heads is kept back, e.g. a free height of 400 points with 12-point rows
  // gives 32 rows.
  return static_cast<int>((bottom - PicksTop(index) - kPickRowHeight - 4) / kPickRowHeight);
}

// The first page holds fewer rows than later ones. If it holds 30 and later pages hold 45, then
// 100 picks fill 30, 45 and 25 rows, which is 3 pages.
int CReportPages::PickPages(std::size_t picks) {
  if (picks == 0) return 0;
  int pages = 1;
  long long left = static_cast<long long>(picks) - PickRowsOnPage(0);
  for (; left > 0; left -= PickRowsOnPage(pages)) ++pages;
  return pages;
}

void CReportPages::PolePoint(double dipDeg, double dipDirectionDeg, double cx, double cy, double* x, double* y) {
  // The pole lies opposite the dip direction, plunging 90 - dip: equal-area radius R sqrt2 sin(dip / 2).
  const double r = kStereonetRadius * std::sqrt(2.0) * std::sin(std::clamp(dipDeg, 0.0, 90.0) * kRad / 2);
  // Opposite the dip direction: a dip toward 90 puts the pole toward 270, left of the centre.
  const double trend = (dipDirectionDeg + 180.0) * kRad;
  *x = cx + r * std::sin(trend);
  *y = cy - r * std::cos(trend);
}

void CReportPages::Stereonet(double cx, double cy) {
  const double r = kStereonetRadius;
  constexpr int kSegments = 120;
  // The primitive circle is drawn as 120 chords of 3 degrees each.
  for (int i = 0; i < kSegments; ++i) {
    const double a = i * 2 * kPi / kSegments, b = (i + 1) * 2 * kPi / kSegments;
    m_canvas.Line(cx + r * std::sin(a), cy - r * std::cos(a), cx + r * std::sin(b), cy - r * std::cos(b), 0.8);
  }
  m_canvas.Line(cx - 4, cy, cx + 4, cy, 0.4, kGrey);
  m_canvas.Line(cx, cy - 4, cx, cy + 4, 0.4, kGrey);
  // Ticks every 10 degrees, longer and labelled at the four quarters.
  for (int a = 0; a < 360; a += 10) {
    const double s = std::sin(a * kRad), c = std::cos(a * kRad), len = a % 90 == 0 ? 7 : 3;
    m_canvas.Line(cx + r * s, cy - r * c, cx + (r + len) * s, cy - (r + len) * c, 0.5);
    if (a % 90 == 0)
      m_canvas.Text({cx + (r + 16) * s - 14, cy - (r + 16) * c - 5, 28, 10}, Number(a) + "\u00B0",
                    {7.5, false, ECanvasAlign::kCentre});
  }
  for (const SReportPick& pick : m_facts.pickList) {
    double x = 0, y = 0;
    PolePoint(pick.dipDeg, pick.dipDirectionDeg, cx, cy, &x, &y);
    const unsigned rgb = pick.fracture ? kFractureColour : kBoundaryColour;
    if (pick.fracture)
      m_canvas.Fill({x - 2.2, y - 2.2, 4.4, 4.4}, rgb);
    else
      m_canvas.Frame({x - 2.2, y - 2.2, 4.4, 4.4}, 0.8, rgb);
  }
}

void CReportPages::PicksPages(int firstPage) {
  const std::vector<SReportPick>& picks = m_facts.pickList;
  const double x = kMargin, w = IReportCanvas::kPageWidth - 2 * kMargin;
  const double columns[] = {0, 80, 140, 220, 290, 350, 430};  // left edges of the table's columns
  const double widths[] = {70, 50, 70, 60, 50, 70, 50};
  std::size_t next = 0;
  // The first page always carries the stereonet; pages follow until every pick has a table row.
  for (int index = 0; next < picks.size() || index == 0; ++index) {
    m_canvas.NewPage();
    TitleBlock(firstPage + index, m_facts.upperUm, m_facts.lowerUm);
    double y = kMargin + kTitleHeight + 16;
    m_canvas.Text({x, y, w, 16}, UiText("CReportPages", "ピック (面構造)"), {11.0, true});
    if (index == 0) {
      const double cy = y + 22 + 20 + kStereonetRadius;
      Stereonet(x + w / 2, cy);
      m_canvas.Text({x, cy + kStereonetRadius + 28, w, 12},
                    WithArg(UiText("CReportPages", "極の下半球等積投影 (%1 件)  ■ 割れ目  □ 層境界"),
                            Number(static_cast<long long>(picks.size()))),
                    {8.0, false, ECanvasAlign::kCentre, kGrey});
    }
    y = PicksTop(index);
    const std::string heads[] = {UiText("CReportPages", "深度 (m)"),  UiText("CReportPages", "傾斜 (°)"),
                                 UiText("CReportPages", "傾斜方向 (°)"), UiText("CReportPages", "高さ (mm)"),
                                 UiText("CReportPages", "信頼度"),     UiText("CReportPages", "種類"),
                                 UiText("CReportPages", "ページ")};
    for (int c = 0; c < 7; ++c)
      m_canvas.Text({x + columns[c], y, widths[c], kPickRowHeight}, heads[c],
                    {8.0, false, c < 5 ? ECanvasAlign::kRight : ECanvasAlign::kLeft, kGrey});
    y += kPickRowHeight + 2;
    m_canvas.Line(x, y - 1, x + w, y - 1, 0.4, kLight);
    // Uses the same row counts as PickPages, so the pages drawn match the count in the title
    // blocks.
    for (int row = 0; row < PickRowsOnPage(index) && next < picks.size(); ++row, ++next) {
      const SReportPick& p = picks[next];
      char cells[5][32];
      std::snprintf(cells[0], sizeof cells[0], "%.3f", p.depthUm / 1e6);
      std::snprintf(cells[1], sizeof cells[1], "%.1f", p.dipDeg);
      std::snprintf(cells[2], sizeof cells[2], "%.1f", p.dipDirectionDeg);
      std::snprintf(cells[3], sizeof cells[3], "%.1f", p.heightMm);
      std::snprintf(cells[4], sizeof cells[4], "%.2f", p.confidence);
      for (int c = 0; c < 5; ++c)
        m_canvas.Text({x + columns[c], y, widths[c], kPickRowHeight}, cells[c], {8.5, false, ECanvasAlign::kRight});
      m_canvas.Text({x + columns[5], y, widths[5], kPickRowHeight},
                    p.fracture ? UiText("CReportPages", "割れ目") : UiText("CReportPages", "層境界"),
                    {8.5, false, ECanvasAlign::kLeft, p.fracture ? kFractureColour : kBoundaryColour});
      const int column = m_facts.plan.ColumnOf(p.depthUm);
      if (column >= 0)
        m_canvas.Text({x + columns[6], y, widths[6], kPickRowHeight}, Number(m_facts.plan.Columns()[column].page), {8.5});
      y += kPickRowHeight;
    }
  }
}

/*
 * Draws a record file's developed image in a scroll area, with a depth axis on the left and pick
 * traces, fill strips and snapshot thumbnails over and beside it. The scroll position and m_scale
 * turn rows into viewport y through RowToY(), which every painter and hit test uses. paintEvent()
 * draws the tiles already in m_tiles, paints missing ones as pending, and hands the wish list to
 * m_maker. The maker's thread builds those tiles and queues TakeReadyTiles() on the view's thread,
 * which inserts them and repaints. SettleTiles() runs that cycle synchronously for callers that
 * need a complete picture.
 */
#include "viewer/record_view.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QThread>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "imaging/axis_label_font.h"
#include "imaging/band_axis_canvas.h"
#include "imaging/qt_axis_text_renderer.h"

namespace {
// The thumbnail column has 16 pixels beside the thumbnail; kRightPart adds the fill strip and a
// 4-pixel gap, and is kept free to the right of the image.
constexpr int kThumbColumn = CRecordView::kThumbWidth + 16;
constexpr int kRightPart = CRecordView::kFillStrip + 4 + kThumbColumn;
const QColor kFillColour(255, 140, 0);
const QColor kUnreadable(96, 0, 0);
const QColor kPending(40, 40, 40);  // a tile its thread is still making
// Once the thumbnail cache reaches this many entries, it is emptied whole.
constexpr int kMaxThumbs = 256;
}  // namespace

CRecordView::CRecordView(CRecordLines& lines, QWidget* parent)
    : QAbstractScrollArea(parent), m_lines(lines), m_tiles(lines, kTileBudgetBytes) {
  m_labelFont = CAxisLabelFont::Make();
  int w = 0, h = 0;
  CAxisLabelFont::LabelSize(m_labelFont, &w, &h);
  m_setup = CDevImgExport::ViewSetup(w, h);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  UpdateScale();
  // Only an opened file gets a tile maker; without one, painting asks for nothing and
  // SettleTiles() returns at once.
  if (m_lines.IsOpen())
    m_maker = std::make_unique<CTileMaker>(m_lines.Path(), [this] {
      // The ready callback runs on the maker's thread, so the tile handover is queued onto the
      // view's thread.
      QMetaObject::invokeMethod(this, [this] { TakeReadyTiles(); }, Qt::QueuedConnection);
    });
}

void CRecordView::TakeReadyTiles() {
  if (!m_maker) return;
  bool any = false;
  for (std::unique_ptr<SRecordTile>& tile : m_maker->TakeReady()) {
    // Only the last failed tile's reason is kept, for the page's problem banner.
    if (tile->failed) m_tileError = tile->error;
    m_tiles.Insert(std::move(tile));
    any = true;
  }
  if (any) viewport()->update();
}

bool CRecordView::SettleTiles(int timeoutMs) {
  if (!m_maker) return true;
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    QImage probe(viewport()->size(), QImage::Format_RGB32);
    viewport()->render(&probe);  // a paint: says which tiles are missing and asks for them
    // m_missing was set by that paint, so zero means every visible tile is cached.
    if (m_missing == 0) return true;
    while (!m_maker->Idle() && timer.elapsed() < timeoutMs) QThread::msleep(1);
    TakeReadyTiles();
    // Returns false when time ran out with tiles still missing; otherwise the loop repaints to
    // take in the tiles just inserted.
    if (timer.elapsed() >= timeoutMs) return false;
  }
}

CRecordView::~CRecordView() = default;

int CRecordView::ImageRoom() const {
  // At least 16 pixels, so a narrow viewport still gives the scale a positive width to fit into.
  return std::max(16, viewport()->width() - m_setup.leftMargin - kRightPart);
}

void CRecordView::UpdateScale() {
  m_scale = CViewScale::For(m_zoom, m_lines.Pixels(), ImageRoom(), m_lines.StepUm());
  UpdateRanges();
}

void CRecordView::UpdateRanges() {
  const int h = viewport()->height(), w = viewport()->width();
  // Content height is every row at m_scale.y plus kMargin above and below; e.g. 1000 rows at 0.5
  // pixel per row take 500 pixels plus both margins.
  const double content = m_lines.Rows() * m_scale.y + 2 * kMargin;
  verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(content)) - h));
  verticalScrollBar()->setPageStep(std::max(1, h - 2 * kMargin));
  // A key step is 16 pixels, or 16 rows when rows are drawn taller than one pixel (e.g. 48 pixels
  // at 3 pixels per row).
  verticalScrollBar()->setSingleStep(std::max(1, static_cast<int>(std::lround(16 * std::max(1.0, m_scale.y)))));
  const int imageWidth = static_cast<int>(std::ceil(m_lines.Pixels() * m_scale.x));
  horizontalScrollBar()->setRange(0, std::max(0, m_setup.leftMargin + imageWidth + kRightPart - w));
  horizontalScrollBar()->setPageStep(std::max(1, w / 2));
  horizontalScrollBar()->setSingleStep(16);
}

void CRecordView::Rescale() {
  // The depth at the top of the viewport stays there; the start of the run stays in view with
  // its margin.
  const std::int64_t top = TopDepthUm();
  // Both the top depth and whether the view sat at its start depend on the scale, so they are read
  // before it changes.
  const bool atStart = verticalScrollBar()->value() == 0;
  UpdateScale();
  if (atStart || m_lines.Rows() <= 0)
    verticalScrollBar()->setValue(0);
  else
    GoToDepth(std::clamp<std::int64_t>(top, m_lines.UpperUm(), m_lines.LowerUm()));
}

void CRecordView::SetZoom(EViewZoom zoom) {
  m_zoom = zoom;
  Rescale();
  viewport()->update();
}

void CRecordView::SetSnapshots(std::vector<SViewerSnapshot> snapshots) {
  m_snapshots = std::move(snapshots);
  viewport()->update();
}

void CRecordView::SetFills(SViewerDepthFills fills) {
  m_fills = std::move(fills);
  viewport()->update();
}

void CRecordView::SetPicks(std::vector<SPlanePick> picks) {
  m_picks = std::move(picks);
  viewport()->update();
}

void CRecordView::LinesChanged() {
  QScrollBar* bar = verticalScrollBar();
  // Whether the view is at the bottom is judged before the ranges grow; an empty range never
  // counts, so a short run does not start following.
  const bool atEnd = bar->value() >= bar->maximum() && bar->maximum() > 0;
  m_scale = CViewScale::For(m_zoom, m_lines.Pixels(), ImageRoom(), m_lines.StepUm());
  UpdateRanges();
  // Only a deeper run gains rows at the bottom; a shallower run's new records appear at row 0, so
  // its scroll value stays.
  if (atEnd && !m_lines.Shallower()) bar->setValue(bar->maximum());
  viewport()->update();
}

double CRecordView::RowToY(double row) const {
  // Row 0 sits kMargin below the content top; e.g. with scroll 100, margin 10 and scale 2, row 50
  // lands at y 10.
  return kMargin + row * m_scale.y - verticalScrollBar()->value();
}

QRect CRecordView::ImageRect() const {
  const int left = m_setup.leftMargin - horizontalScrollBar()->value();
  const int width = static_cast<int>(std::ceil(m_lines.Pixels() * m_scale.x));
  const int top = static_cast<int>(std::floor(RowToY(0)));
  const int bottom = static_cast<int>(std::ceil(RowToY(m_lines.Rows())));
  return QRect(left, top, width, std::max(0, bottom - top));
}

bool CRecordView::GoToDepth(std::int64_t depthUm) {
  if (m_lines.Rows() <= 0 || depthUm < m_lines.UpperUm() || depthUm > m_lines.LowerUm()) return false;
  const double row = m_lines.RowOfDepth(depthUm);
  // Scrolls so the depth's row lands at the viewport's top edge, which is RowToY() solved for y 0.
  verticalScrollBar()->setValue(static_cast<int>(std::lround(kMargin + row * m_scale.y)));
  viewport()->update();
  return true;
}

bool CRecordView::DepthAt(const QPoint& p, std::int64_t* depthUm, double* column) const {
  const QRect image = ImageRect();
  // The image's left edge may be scrolled under the axis margin, so only the visible part counts.
  if (m_lines.Rows() <= 0 || p.x() < std::max(image.left(), m_setup.leftMargin) || p.x() > image.right())
    return false;
  // The pixel's centre is sampled, so at 2 pixels per row both pixels of a row map to that row.
  const double row = (p.y() + 0.5 - RowToY(0)) / m_scale.y;
  if (row < 0 || row >= m_lines.Rows()) return false;
  // The line under the cursor: its depth is the one of its row's top, as the depth file says.
  *depthUm = m_lines.DepthOfRow(std::floor(row));
  // The image pixel under the cursor, read at its left edge.
  *column = std::floor((p.x() - image.left()) / m_scale.x);
  return true;
}

std::int64_t CRecordView::TopDepthUm() const {
  return m_lines.DepthOfRow((0 - RowToY(0)) / m_scale.y);
}

std::int64_t CRecordView::BottomDepthUm() const {
  return m_lines.DepthOfRow((viewport()->height() - RowToY(0)) / m_scale.y);
}

void CRecordView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Fit and compressed zooms depend on the viewport size, so they rescale; other zooms keep their
  // scale and need only new ranges.
  if (m_zoom == EViewZoom::kFitWidth || m_zoom == EViewZoom::kDepthCompressed)
    Rescale();
  else
    UpdateRanges();
}

// Painting reads the scroll bars directly, so scrolling only needs a repaint, not a pixel shift.
void CRecordView::scrollContentsBy(int, int) { viewport()->update(); }

void CRecordView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* v = verticalScrollBar();
  switch (event->key()) {
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home: v->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case Qt::Key_End: v->triggerAction(QAbstractSlider::SliderToMaximum); break;
    case Qt::Key_Left: horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
}

void CRecordView::mouseMoveEvent(QMouseEvent* event) {
  std::int64_t depth = 0;
  double column = 0;
  const QPoint p = event->position().toPoint();
  if (!DepthAt(p, &depth, &column)) {
    emit CursorMoved(QString());
    return;
  }
  const CVorlHeader& h = m_lines.Header();
  const double fromLeft = CViewScale::FromLeftEdge(column, m_lines.Pixels());
  const double azimuth = CViewScale::Azimuth(column, m_lines.Pixels(), h.m_referenceAngle);
  emit CursorMoved(tr("深度 %1 m   左端から %2°   方位 %3° (%4、左端 %5°)")
                       .arg(static_cast<double>(depth) / 1e6, 0, 'f', 3)
                       .arg(fromLeft, 0, 'f', 1)
                       .arg(azimuth, 0, 'f', 1)
                       .arg(QChar::fromLatin1(h.m_modeLetter ? h.m_modeLetter : '?'))
                       .arg(h.m_referenceAngle, 0, 'f', 1));
}

void CRecordView::leaveEvent(QEvent* event) {
  emit CursorMoved(QString());
  QAbstractScrollArea::leaveEvent(event);
}

void CRecordView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // m_thumbRects comes from the last paint; offscreen thumbnails hold empty rectangles, which
  // contain no point.
  for (std::size_t i = 0; i < m_thumbRects.size() && i < m_snapshots.size(); ++i) {
    if (m_thumbRects[i].contains(p)) {
      emit SnapshotClicked(QString::fromStdString(m_snapshots[i].path));
      return;
    }
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void CRecordView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), Qt::black);
  // Nothing to draw also means nothing missing, so SettleTiles() ends at once.
  if (m_lines.Rows() <= 0) {
    m_thumbRects.clear();
    m_missing = 0;
    return;
  }
  // Later painters draw over earlier ones: image, then axis, picks, fills and thumbnails.
  const QRect image = ImageRect();
  PaintImage(painter, image);
  PaintAxis(painter, image);
  PaintPicks(painter, image);
  PaintFills(painter, image);
  PaintSnapshots(painter, image);
}

double CRecordView::PickTraceY(const SPlanePick& pick, double column) const {
  // The trace's conventions (docs/picking.md): column j lies at j x 360 / w degrees; depth grows
  // downward whatever the run's direction, as the rows do.
  constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;
  // E.g. with 1000 pixels, column 250 lies at 90°.
  const double theta = column * 360.0 / std::max(1, m_lines.Pixels());
  // The trace swings by heightMm × 500 micrometres (half the height) around the pick depth, and is
  // deepest where the angle equals phaseDeg.
  const double depthUm = pick.depthUm + pick.heightMm * 500.0 * std::cos((theta - pick.phaseDeg) * kRadPerDeg);
  const std::int64_t upper = m_lines.UpperUm();
  const double row = (depthUm - static_cast<double>(upper)) / std::max(1, m_lines.StepUm());
  return RowToY(row);
}

void CRecordView::PaintPicks(QPainter& painter, const QRect& image) {
  if (m_picks.empty()) return;
  const int h = viewport()->height();
  painter.save();
  QRect clip = image.intersected(viewport()->rect());
  clip.setLeft(std::max(clip.left(), m_setup.leftMargin));
  painter.setClipRect(clip);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const int pixels = m_lines.Pixels();
  // A point every few screen pixels is smooth enough at every zoom.
  const int every = std::max(1, static_cast<int>(std::floor(2.0 / m_scale.x)));
  for (const SPlanePick& pick : m_picks) {
    const double half = pick.heightMm * 500.0 / std::max(1, m_lines.StepUm()) * m_scale.y;
    const double centre = RowToY(m_lines.RowOfDepth(static_cast<std::int64_t>(std::llround(pick.depthUm))));
    // A pick whose whole swing lies outside the viewport is skipped.
    if (centre + half < -2 || centre - half > h + 2) continue;
    painter.setPen(QPen(pick.kind == EPlaneKind::Fracture ? QColor(255, 255, 0) : QColor(0, 255, 255), 1));
    QPolygonF trace;
    for (int column = 0; column <= pixels; column += every)
      trace << QPointF(image.left() + (column + 0.5) * m_scale.x, PickTraceY(pick, column));
    // The last column is added when the stride skips it, so the trace always reaches the right
    // edge.
    if (pixels % every != 0) trace << QPointF(image.left() + (pixels + 0.5) * m_scale.x, PickTraceY(pick, pixels));
    painter.drawPolyline(trace);
  }
  painter.restore();
}

void CRecordView::PaintImage(QPainter& painter, const QRect& image) {
  const int rows = m_lines.Rows(), every = m_scale.every;
  const int h = viewport()->height();
  const double top = RowToY(0);
  // Visible rows run from r0 up to r1, with one extra row for a partly shown one, clamped to the
  // run.
  const int r0 = std::clamp(static_cast<int>(std::floor((0 - top) / m_scale.y)), 0, rows);
  const int r1 = std::clamp(static_cast<int>(std::ceil((h - top) / m_scale.y)) + 1, 0, rows);
  if (r0 >= r1) return;
  const bool up = m_lines.Shallower();
  // A shallower run shows its records mirrored: with 100 rows and rows 10 up to 30 visible,
  // records 70 to 89 are needed.
  const int recFirst = up ? rows - r1 : r0, recLast = up ? rows - 1 - r0 : r1 - 1;
  const int t0 = CRecordTiles::Locate(recFirst, every).first, t1 = CRecordTiles::Locate(recLast, every).first;

  painter.save();
  QRect clip = image.intersected(viewport()->rect());
  clip.setLeft(std::max(clip.left(), m_setup.leftMargin));
  painter.setClipRect(clip);
  const double span = static_cast<double>(CRecordTiles::kTileRows) * every;
  std::vector<STileWish> missing;
  // The tiles nearest the middle of the screen are the most wanted.
  const int middle = (t0 + t1) / 2;
  std::vector<int> order;
  for (int t = t0; t <= t1; ++t) order.push_back(t);
  // With tiles 3 to 7 the order is 5, 4, 6, 3, 7; the stable sort keeps the upper tile first on
  // ties.
  std::stable_sort(order.begin(), order.end(), [middle](int a, int b) { return std::abs(a - middle) < std::abs(b - middle); });
  for (const int t : order) {
    const int tileRows = CRecordTiles::RowsOf(every, t, rows);
    if (tileRows == 0) continue;
    const double first = t * span;  // first record of the tile
    const double height = tileRows * every * m_scale.y;
    // A mirrored tile's first record sits at the bottom of its rectangle, so the rectangle ends at
    // row rows - first.
    const double y = up ? RowToY(rows - first) - height : RowToY(first);
    const QRectF target(image.left(), y, image.width(), height);
    const SRecordTile* tile = m_tiles.Find(every, t, tileRows);
    if (tile == nullptr) {
      missing.push_back({every, t, tileRows});
      painter.fillRect(target, kPending);
      continue;
    }
    if (tile->failed) {
      painter.fillRect(target, QBrush(kUnreadable, Qt::BDiagPattern));
      continue;
    }
    // The QImage wraps the tile's pixels without copying them; nothing in this loop inserts into
    // the cache, so the tile outlives the draw.
    const QImage picture(reinterpret_cast<const uchar*>(tile->pixels.data()), tile->width, tile->rows,
                         tile->width * 4, QImage::Format_RGB32);
    if (up) {
      painter.save();
      // Flipping about the target's bottom draws the tile's first record at the bottom.
      painter.translate(target.left(), target.bottom());
      painter.scale(1, -1);
      painter.drawImage(QRectF(0, 0, target.width(), target.height()), picture);
      painter.restore();
    } else {
      painter.drawImage(target, picture);
    }
  }
  painter.restore();
  // The missing tiles are handed over in middle-first order, and the list is passed even when it
  // is empty.
  m_missing = static_cast<int>(missing.size());
  if (m_maker) m_maker->Want(std::move(missing));
}

void CRecordView::PaintAxis(QPainter& painter, const QRect& image) {
  const int h = viewport()->height(), left = m_setup.leftMargin;
  const int plotTop = std::max(0, image.top()), plotBottom = std::min(h, image.top() + image.height());
  if (plotBottom - plotTop < 2 || left <= 0) return;
  // The axis surface is reallocated only when the margin width or the viewport height changes.
  if (m_axisSurface.size() != QSize(left, h)) m_axisSurface = QImage(left, h, QImage::Format_BGR888);
  if (m_axisSurface.isNull()) return;
  m_axisSurface.fill(Qt::black);
  const double top = RowToY(0);
  // d0 and d1 are the depths at the top and bottom of the on-screen part of the image, and they
  // become the axis range.
  const std::int64_t d0 = m_lines.DepthOfRow((plotTop - top) / m_scale.y);
  const std::int64_t d1 = m_lines.DepthOfRow((plotBottom - top) / m_scale.y);
  if (d1 <= d0) return;
  CGrAxisDepth axis = m_setup.axis;
  axis.Layout({left, plotTop, left + image.width(), plotBottom});
  axis.SetRange(static_cast<int>(d0), static_cast<int>(d1));
  axis.SetShortTicks(true);
  CQtAxisTextRenderer text(m_labelFont);
  CBandAxisCanvas canvas(m_axisSurface.bits(), m_axisSurface.bytesPerLine(), m_axisSurface.width(),
                         m_axisSurface.height(), 0, &text);
  axis.Draw(canvas);
  painter.drawImage(0, 0, m_axisSurface);
}

void CRecordView::PaintFills(QPainter& painter, const QRect& image) {
  // The strip sits 4 pixels right of the image, or of the image room when the image runs past it.
  const int x = std::min(image.right() + 1, viewport()->width() - kRightPart) + 4;
  for (const SFilledRange& range : m_fills.ranges) {
    const double y0 = RowToY(m_lines.RowOfDepth(range.firstUm));
    // The +1 takes the range to the bottom of its last line; a minimum height of 2 pixels keeps it
    // visible when compressed.
    const double y1 = RowToY(m_lines.RowOfDepth(range.lastUm) + 1);
    if (y1 < 0 || y0 > viewport()->height()) continue;
    painter.fillRect(QRectF(x, y0, kFillStrip, std::max(2.0, y1 - y0)), kFillColour);
  }
}

QImage CRecordView::Thumbnail(const QString& path) {
  auto it = m_thumbs.find(path);
  if (it != m_thumbs.end()) return *it;
  if (m_thumbs.size() >= kMaxThumbs) m_thumbs.clear();
  QImageReader reader(path);
  const QSize size = reader.size();
  // Scaled while reading to fit kThumbWidth by kThumbHeight, keeping the aspect ratio; a failed
  // read caches a null image, so the file is not retried.
  if (size.isValid()) reader.setScaledSize(size.scaled(kThumbWidth, kThumbHeight, Qt::KeepAspectRatio));
  QImage thumb = reader.read();
  m_thumbs.insert(path, thumb);
  return thumb;
}

void CRecordView::PaintSnapshots(QPainter& painter, const QRect& image) {
  m_thumbRects.assign(m_snapshots.size(), QRect());
  const int edge = std::min(image.right() + 1, viewport()->width() - kRightPart);
  const int x = edge + kFillStrip + 12;
  // Starting far above the screen leaves the first thumbnail at its own depth.
  int below = -1000000;
  painter.setPen(Qt::white);
  for (std::size_t i = 0; i < m_snapshots.size(); ++i) {
    const double y = RowToY(m_lines.RowOfDepth(m_snapshots[i].depthUm));
    // Thumbnails that would overlap go below each other; the line shows their depth.
    const int top = std::max(static_cast<int>(std::lround(y)) - kThumbHeight / 2, below + 2);
    // Each thumbnail therefore sits at least 2 pixels below the previous one.
    below = top + kThumbHeight;
    // Offscreen thumbnails still advance below, so the ones after them keep their stacking.
    if (below < 0 || top > viewport()->height()) continue;
    const QRect rect(x, top, kThumbWidth, kThumbHeight);
    m_thumbRects[i] = rect;
    painter.drawLine(QPointF(edge, y), QPointF(x, top + kThumbHeight / 2.0));
    const QImage thumb = Thumbnail(QString::fromStdString(m_snapshots[i].path));
    if (thumb.isNull()) {
      painter.drawRect(rect.adjusted(0, 0, -1, -1));
      painter.drawText(rect, Qt::AlignCenter, tr("読めません"));
    } else {
      // Smaller thumbnails are centred in their slot.
      painter.drawImage(rect.topLeft() + QPoint((kThumbWidth - thumb.width()) / 2, (kThumbHeight - thumb.height()) / 2),
                        thumb);
    }
  }
}

QImage CRecordView::VisibleImage() {
  // Waits for the visible tiles, so the picture has no pending tiles unless settling timed out.
  SettleTiles();
  QImage picture(viewport()->size(), QImage::Format_RGB32);
  picture.fill(Qt::black);
  viewport()->render(&picture);
  return picture;
}

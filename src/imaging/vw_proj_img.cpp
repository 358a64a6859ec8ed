/*
 * Shows the developed-image strip (m_drift), its depth axis and the traced boundaries on one
 * BGR888 surface, then paints that surface into the view. The call order is: Init sets the font
 * and axis setup; Layout sizes the surface, the strip and the axis; StartRun fixes the depth
 * window at the start of each run; FollowDepth moves the window as lines arrive; and Draw or
 * Refresh composes and paints. Both JPEG exports reuse the current axis and margins, so the file
 * matches the view.
 */
#include "imaging/vw_proj_img.h"

#include <QPainter>
#include <QWidget>
#include <cmath>
#include <cstring>

#include "imaging/axis_canvas.h"
#include "imaging/axis_label_font.h"
#include "imaging/band_axis_canvas.h"
#include "imaging/dev_img_jpeg_export.h"
#include "imaging/qt_axis_text_renderer.h"
#include "widgets/font_store.h"

namespace {
constexpr uint32_t kIdleStripGrey = 0x808080;
}  // namespace

CVwProjImg::CVwProjImg() { m_font.setPixelSize(kLabelFontPixels); }
CVwProjImg::~CVwProjImg() = default;

void CVwProjImg::Init(QWidget* /*view*/) {
  CFontStore::InstallFaceSubstitutions();
  m_font = CAxisLabelFont::Make();
  int width = 0, height = 0;
  CAxisLabelFont::LabelSize(m_font, &width, &height);
  const SDevImgExportSetup setup = CDevImgExport::ViewSetup(width, height);
  m_axis = setup.axis;
  m_leftMargin = setup.leftMargin;
}

bool CVwProjImg::Layout(const QRect& area, int width, int depthPerRow) {
  m_width = width;
  m_depthPerRow = depthPerRow;
  // The surface is made again only when its size changes, so a plain move of the area keeps its
  // pixels.
  if (area.size() != m_area.size() || m_surface.isNull()) {
    m_surface = QImage(area.size(), QImage::Format_BGR888);
    if (!m_surface.isNull()) m_surface.fill(Qt::black);
  }
  m_area = area;

  // The strip height is whatever remains inside the margins, rounded down to a multiple of 20; for
  // example, 473 remaining rows give 460. The strip is then centred vertically.
  const int stripHeight = std::max(0, (area.height() - kMargin - kMargin) / 20 * 20);
  const int stripTop = area.height() / 2 - stripHeight / 2;
  m_strip = QRect(m_leftMargin, stripTop, width, stripHeight);

  m_axis.Layout({m_strip.left(), stripTop, m_leftMargin + width, stripTop + stripHeight});
  const SPixRect band = m_axis.LabelBand();
  m_axisBand = QRect(band.left, band.top, band.Width(), band.Height());

  m_bottomDepth = m_topDepth + depthPerRow * stripHeight;
  UpdateAxis();
  return m_drift.Create(width, stripHeight, 0);
}

int CVwProjImg::StartRun() {
  m_depthPerRow = m_run.linePitch;
  m_stripSpan = m_depthPerRow * m_strip.height();
  if (!m_run.shallower) {
    m_drift.Reset(0);
    m_topDepth = m_run.startDepth;
    // A downward run puts the start depth on the top row. With pitch 10, 460 rows and start 1000,
    // the span is 4600, so top is 1000 and bottom is 5590, the depth of the last row.
    m_bottomDepth = m_topDepth + m_stripSpan - m_depthPerRow;
  } else {
    // An upward run puts the start depth on the bottom row and reaches up from it, using the
    // drift's other mode.
    m_drift.Reset(1);
    m_bottomDepth = m_run.startDepth;
    m_topDepth = m_bottomDepth - m_stripSpan + m_depthPerRow;
  }
  m_traces.clear();
  UpdateAxis();
  return m_stripSpan;
}

void CVwProjImg::AddTrace(const STrace& trace) {
  // Only the newest kMaxTraces traces are kept; the oldest is dropped first.
  if (m_traces.size() >= kMaxTraces) m_traces.erase(m_traces.begin());
  m_traces.push_back(trace);
}

void CVwProjImg::DrawTraces() {
  if (m_traces.empty() || m_depthPerRow <= 0 || m_width <= 0) return;
  QPainter painter(&m_surface);
  painter.setClipRect(m_strip);
  painter.setRenderHint(QPainter::Antialiasing, false);
  constexpr double kPi = 3.14159265358979323846;
  for (const STrace& t : m_traces) {
    // heightMm * 1000 gives micrometres, and half of that is the amplitude of the curve around
    // centreUm.
    const double half = t.heightMm * 500.0;
    // A trace whose whole depth range misses the window is skipped.
    if (t.centreUm + half < m_topDepth || t.centreUm - half > m_bottomDepth + m_depthPerRow) continue;
    const uint32_t rgb = t.fracture ? kFractureTraceRgb : kBoundaryTraceRgb;
    painter.setPen(QPen(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF), 1));
    // Row y of the strip shows depth top + y x depth per row, downward in both directions.
    QPointF previous;
    // One full cosine period spans the strip width, shifted by the phase. Running x up to m_width
    // closes the curve at the right edge.
    for (int x = 0; x <= m_width; ++x) {
      const double depth = t.centreUm + half * std::cos(x * 2 * kPi / m_width - t.phaseDeg * kPi / 180.0);
      // For example, depth m_topDepth + 5 * m_depthPerRow falls on strip row 5.
      const QPointF point(m_strip.left() + x, m_strip.top() + (depth - m_topDepth) / m_depthPerRow);
      if (x > 0) painter.drawLine(previous, point);
      previous = point;
    }
  }
}

void CVwProjImg::FollowDepth(int depth) {
  if (!m_run.shallower) {
    // Going down, the newest depth sits on the bottom row; going up, it sits on the top row. The
    // window length stays m_stripSpan either way.
    m_bottomDepth = depth;
    m_topDepth = depth - m_stripSpan + m_depthPerRow;
  } else {
    m_topDepth = depth;
    m_bottomDepth = depth + m_stripSpan - m_depthPerRow;
  }
  UpdateAxis();
}

void CVwProjImg::UpdateAxis() { m_axis.SetRange(m_topDepth, m_bottomDepth); }

void CVwProjImg::FillSurface(const QRect& rect, uint32_t rgb) {
  const QRect r = rect.intersected(m_surface.rect());
  if (r.isEmpty()) return;
  // The bytes are written blue first: the low byte of 0xRRGGBB goes first, matching Format_BGR888.
  const uint8_t pixel[3] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb >> 16)};
  // QRect::bottom() is inclusive, so every row of r is filled.
  for (int y = r.top(); y <= r.bottom(); ++y) {
    uint8_t* p = m_surface.scanLine(y) + r.left() * 3;
    for (int x = 0; x < r.width(); ++x, p += 3) std::memcpy(p, pixel, 3);
  }
}

void CVwProjImg::DrawAxis() {
  CQtAxisTextRenderer text(m_font);
  // The canvas covers the whole surface as one band starting at row 0.
  CBandAxisCanvas canvas(m_surface.bits(), m_surface.bytesPerLine(), m_surface.width(),
                         m_surface.height(), 0, &text);
  m_axis.Draw(canvas);
}

void CVwProjImg::Compose(bool active, bool axisBandOnly) {
  if (m_surface.isNull()) return;
  // Refresh clears only the label band, because the strip is redrawn over itself below.
  if (axisBandOnly)
    FillSurface(m_axisBand, 0);
  else
    m_surface.fill(Qt::black);

  if (active) {
    DrawAxis();
    if (!m_drift.HasBitmap()) return;
    // The fast path writes the strip straight into the surface rows, and only this path draws the
    // traces.
    if (m_surface.rect().contains(m_strip)) {
      m_drift.DrawTo(m_surface.scanLine(m_strip.top()) + m_strip.left() * 3, m_surface.bytesPerLine());
      DrawTraces();
    } else {
      // An area too small for the strip (never in the real layout): draw what fits.
      QImage strip(m_drift.Width(), m_drift.Height(), QImage::Format_BGR888);
      if (strip.isNull()) return;
      m_drift.DrawTo(strip.bits(), strip.bytesPerLine());
      QPainter painter(&m_surface);
      painter.drawImage(m_strip.topLeft(), strip);
    }
  } else {
    if (m_idleAxis) DrawAxis();
    // While idle, the strip area shows flat grey, and the axis is drawn only if m_idleAxis is set.
    FillSurface(m_strip, kIdleStripGrey);
  }
}

void CVwProjImg::Draw(QPainter& dc, bool active) {
  Compose(active, false);
  dc.drawImage(m_area.topLeft(), m_surface);
}

void CVwProjImg::Refresh(QPainter& dc) {
  Compose(true, true);
  dc.drawImage(m_area.topLeft(), m_surface);
}

SDevImgExportSetup CVwProjImg::ExportSetup() const {
  SDevImgExportSetup setup;
  // The axis is copied with its current depth range, so the export shows the same window as the
  // screen.
  setup.axis = m_axis;
  setup.leftMargin = m_leftMargin;
  setup.topMargin = kMargin;
  setup.rightMargin = kMargin;
  setup.bottomMargin = kMargin;
  return setup;
}

EDevImgExport CVwProjImg::ExportJpeg(const std::string& recordPath, const std::string& jpegPath,
                                     std::string* reason) const {
  CDevImgJpegExport exporter(ExportSetup(), m_font);
  const EDevImgExport result = exporter.Run(recordPath, jpegPath);
  // The reason receives the exporter's error text whatever the result is.
  if (reason) *reason = exporter.ErrorText();
  return result;
}

bool CVwProjImg::ExportJpeg(const char* recordPath) {
  // A null record path becomes an empty string and the JPEG path is passed empty. The result is
  // reduced to success or failure.
  return ExportJpeg(recordPath ? std::string(recordPath) : std::string(), {}, nullptr) == EDevImgExport::kOk;
}

/*
 * Implements the report canvas with a QPdfWriter and a QPainter. Begin creates both for an A4
 * portrait page with no margins at 720 device units per inch. Each drawing call turns point
 * coordinates into device units through m_scale (10 per point). Place draws only a one-line grey
 * placeholder whose width encodes its placing index, and End finishes the painter and releases
 * both, leaving a complete file for CPdfImageMerge.
 */
#include "report/qt_pdf_canvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPen>

#include "report/pdf_image_merge.h"

namespace {
// Splits 0xRRGGBB into its three bytes; 0xB00000, for example, gives red 176, green 0 and blue 0.
QColor Colour(unsigned rgb) { return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
}  // namespace

CQtPdfCanvas::CQtPdfCanvas() = default;
// Ends an active painter when End was not called, so the writer still finishes its file.
CQtPdfCanvas::~CQtPdfCanvas() {
  if (m_painter && m_painter->isActive()) m_painter->end();
}

bool CQtPdfCanvas::Begin(const std::string& path, const std::string& title) {
  m_writer = std::make_unique<QPdfWriter>(QString::fromStdString(path));
  m_writer->setResolution(kResolution);
  m_writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  m_writer->setTitle(QString::fromStdString(title));
  m_writer->setCreator(QStringLiteral("karvo hole report"));
  m_painter = std::make_unique<QPainter>();
  m_firstPage = true;
  if (!m_painter->begin(m_writer.get())) return false;
  // Placeholders are thrown away: no need to have the writer encode them as JPEG.
  m_painter->setRenderHint(QPainter::LosslessImageRendering, true);
  m_painter->setRenderHint(QPainter::Antialiasing, true);
  return true;
}

void CQtPdfCanvas::NewPage() {
  // The writer already holds one page, so the first call only clears the flag; each later call
  // opens a new page.
  if (!m_firstPage) m_writer->newPage();
  m_firstPage = false;
}

QRectF CQtPdfCanvas::Device(const SCanvasRect& box) const {
  // Points to device units: with kResolution 720 the scale is 10, so a box at x 36 pt starts at
  // 360.
  return {box.x * m_scale, box.y * m_scale, box.w * m_scale, box.h * m_scale};
}

void CQtPdfCanvas::Pen(double widthPt, unsigned rgb) {
  QPen pen(Colour(rgb));
  pen.setWidthF(widthPt * m_scale);
  pen.setCapStyle(Qt::FlatCap);
  m_painter->setPen(pen);
}

void CQtPdfCanvas::Text(const SCanvasRect& box, const std::string& utf8, const SCanvasText& style) {
  QFont font;
  // Families are tried in this order, so glyphs missing from the Latin face come from the CJK
  // face.
  font.setFamilies({QString::fromLatin1(kLatinFamily), QString::fromLatin1(kCjkFamily)});
  font.setPointSizeF(style.sizePt);
  font.setBold(style.bold);
  m_painter->setFont(font);
  m_painter->setPen(Colour(style.rgb));
  const QRectF rect = Device(box);
  // Measured with the writer's metrics, so the text width is in the same device units as rect.
  const QString text = QFontMetricsF(font, m_writer.get()).elidedText(QString::fromStdString(utf8), Qt::ElideRight, rect.width());
  Qt::Alignment align = Qt::AlignVCenter;
  align |= style.align == ECanvasAlign::kLeft ? Qt::AlignLeft : style.align == ECanvasAlign::kRight ? Qt::AlignRight : Qt::AlignHCenter;
  // TextDontClip lets glyphs that overhang the box still show rather than being cut at its edge.
  m_painter->drawText(rect, static_cast<int>(align) | Qt::TextSingleLine | Qt::TextDontClip, text);
}

void CQtPdfCanvas::Line(double x1, double y1, double x2, double y2, double widthPt, unsigned rgb) {
  Pen(widthPt, rgb);
  m_painter->drawLine(QPointF(x1 * m_scale, y1 * m_scale), QPointF(x2 * m_scale, y2 * m_scale));
}

void CQtPdfCanvas::Frame(const SCanvasRect& box, double widthPt, unsigned rgb) {
  Pen(widthPt, rgb);
  m_painter->setBrush(Qt::NoBrush);
  m_painter->drawRect(Device(box));
}

void CQtPdfCanvas::Fill(const SCanvasRect& box, unsigned rgb) {
  m_painter->fillRect(Device(box), Colour(rgb));
}

void CQtPdfCanvas::Place(const SCanvasRect& box, int index) {
  // Index i gets an image i % 997 + 1 pixels wide and 1 high; CPdfImageMerge checks exactly this
  // before it puts in the JPEG.
  QImage placeholder(CPdfImageMerge::PlaceholderWidth(index), 1, QImage::Format_RGB32);
  placeholder.fill(Qt::gray);
  m_painter->drawImage(Device(box), placeholder);
}

bool CQtPdfCanvas::End() {
  // Ending the painter completes the PDF. Both objects are released even when that fails, so a
  // later Begin starts afresh.
  const bool ok = m_painter && m_painter->end();
  m_painter.reset();
  m_writer.reset();
  return ok;
}

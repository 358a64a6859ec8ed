/*
 * Draws axis label text in white into a 24-bit BGR band of the caller's rows through a QPainter.
 * The label and clip rectangles are given in whole-picture coordinates and shifted by the band's
 * top row.
 */
#include "imaging/qt_axis_text_renderer.h"

#include <QImage>
#include <QPainter>

#include "imaging/axis_canvas.h"

int CQtAxisTextRenderer::QtFlags(int format) {
  // Horizontal centre takes precedence over right alignment, and left is the default. Vertical
  // alignment is either centred or top.
  int flags = 0;
  if (format & kAxisTextCenter)
    flags |= Qt::AlignHCenter;
  else if (format & kAxisTextRight)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;
  flags |= (format & kAxisTextVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
  if (format & kAxisTextSingleLine) flags |= Qt::TextSingleLine;
  if (format & kAxisTextNoClip) flags |= Qt::TextDontClip;
  return flags;
}

void CQtAxisTextRenderer::DrawText(uint8_t* band, std::ptrdiff_t stride, int width, int rows, int bandTop,
                                   const SPixRect& clip, const SPixRect& rect, const char* text,
                                   int format) {
  if (!band || width <= 0 || rows <= 0) return;
  // The QImage wraps the caller's buffer rather than copying it, so the painting lands straight in
  // the band.
  QImage image(band, width, rows, static_cast<qsizetype>(stride), QImage::Format_BGR888);
  QPainter painter(&image);
  // Whole-pixel translation only, so a label split over two bands is drawn exactly as in one piece.
  painter.translate(0, -bandTop);
  painter.setClipRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()));
  painter.setFont(m_font);
  painter.setPen(QColor(255, 255, 255));
  painter.drawText(QRect(rect.left, rect.top, rect.Width(), rect.Height()), QtFlags(format),
                   QString::fromLatin1(text));
}

/*
 * Shows one line of text by rendering it into an off-screen surface and copying that in
 * paintEvent. Prepare must run after sizing: it fixes alignment and text rectangle and creates the
 * surface; each setter re-renders and repaints at once. Until Prepare succeeds, or after a resize,
 * paintEvent draws directly instead.
 */
#include "widgets/color_str_ctl.h"

#include <QPainter>

#include "widgets/color.h"

CColorStrCtl::CColorStrCtl(const QString& caption, Qt::Alignment style, QWidget* parent)
    : QWidget(parent), m_style(style), m_text(caption) {
  // Each paint covers the whole widget, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_format = Qt::TextSingleLine | ((style & Qt::AlignHCenter)  ? Qt::AlignHCenter
                                   : (style & Qt::AlignRight) ? Qt::AlignRight
                                                              : Qt::AlignLeft) |
             ((style & Qt::AlignVCenter) ? Qt::AlignVCenter : Qt::AlignTop);
}

void CColorStrCtl::Prepare(Qt::Alignment extra) {
  const Qt::Alignment all = m_style | extra;
  int horizontal = Qt::AlignLeft;
  if (all & Qt::AlignHCenter) horizontal = Qt::AlignHCenter;
  else if (all & Qt::AlignRight) horizontal = Qt::AlignRight;
  const int vertical = (all & Qt::AlignVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
  m_format = horizontal | vertical | Qt::TextSingleLine;
  m_textRect = rect();
  // Non-centred text keeps 2 pixels from each side, e.g. 100 wide gives x 2 to 97.
  if (horizontal != Qt::AlignHCenter) m_textRect.adjust(2, 0, -2, 0);
  m_ready = m_bitmap.CreateSurface(width(), height());
  if (m_ready) m_bitmap.Render([this](QPainter& p) { Render(p); });
  update();
}

void CColorStrCtl::SetCtlFont(const QFont* font) { m_font = font; }

void CColorStrCtl::SetText(const QString& text) {
  m_text = text;
  RenderAndShow();
}

void CColorStrCtl::SetTextColor(ColorRef color) {
  // Bits above the low 24 are dropped.
  m_textColor = color & 0xFFFFFF;
  RenderAndShow();
}

void CColorStrCtl::SetBkColor(ColorRef color) {
  m_bkColor = color & 0xFFFFFF;
  RenderAndShow();
}

void CColorStrCtl::SetTextColored(const QString& text, ColorRef background) {
  m_text = text;
  m_bkColor = background & 0xFFFFFF;
  RenderAndShow();
}

void CColorStrCtl::Render(QPainter& painter) const {
  painter.fillRect(rect(), ToQColor(m_bkColor));
  painter.setFont(m_font != nullptr ? *m_font : font());
  painter.setPen(ToQColor(m_textColor));
  // Before Prepare the text rectangle is null and the whole widget is used.
  painter.drawText(m_textRect.isNull() ? rect() : m_textRect, m_format | Qt::TextDontClip, m_text);
}

void CColorStrCtl::RenderAndShow() {
  if (m_ready) m_bitmap.Render([this](QPainter& p) { Render(p); });
  if (isVisible()) repaint();
}

void CColorStrCtl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (m_ready && m_bitmap.Width() == width() && m_bitmap.Height() == height()) {
    m_bitmap.CopyTo(painter, QPoint(0, 0));
  } else {
    Render(painter);
  }
}

/*
 * Draws the developer panel into an off-screen bitmap and copies that bitmap to the widget on
 * paint. CreatePanel measures a sample text, sizes the bitmap with a 2-pixel margin, draws the
 * sunken frame and places the widget. RefreshPanel redraws only the text rectangle, at most once
 * per refresh interval.
 */
#include "widgets/mini_dbg_info.h"

#include <QPainter>

#include "widgets/color.h"
#include "widgets/measure_text.h"

namespace {
constexpr int kTextFormat = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip;
}

CMiniDbgInfo::CMiniDbgInfo(const IClock& clock, bool developerMode, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_developerMode(developerMode) {
  // The panel stays hidden until CreatePanel succeeds, so without developer mode or without a
  // surface it never shows.
  hide();
}

bool CMiniDbgInfo::CreatePanel(int viewClientWidth) {
  if (!m_developerMode) return false;
  // Its size is kept in pixels whatever the display's scale.
  m_font = CFontStore::GetFont(nullptr, 90, QStringLiteral("ＭＳ ゴシック"), false);
  // The sample has the same line lengths as the refreshed text, so the measured rectangle fits
  // every value.
  const QSize size = MeasureText(m_font, QStringLiteral("sys:8888\nwch:00\nmsr:8888"));
  // The text rectangle holds the whole measured text: a narrower one lets the
  // last digits run over the frame and off the panel.
  m_textRect = QRect(QPoint(2, 2), size);
  const int w = m_textRect.width() + 4;
  const int h = m_textRect.height() + 4;
  if (!m_bitmap.CreateSurface(w, h)) return false;
  m_bitmap.Render([&](QPainter& p) {
    // Shadow on the top and left and highlight on the bottom and right make the frame look sunken.
    p.fillRect(QRect(0, 0, w, h), ToQColor(CDataRectSub::Face()));
    p.setPen(ToQColor(CDataRectSub::Shadow()));
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, 0, 0, h - 1);
    p.setPen(ToQColor(CDataRectSub::Highlight()));
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, 0, w - 1, h - 1);
  });
  setGeometry(viewClientWidth - m_bitmap.Width() - 1, 39, m_bitmap.Width(), m_bitmap.Height());
  show();
  return true;
}

void CMiniDbgInfo::RefreshPanel(std::uint16_t sys, std::uint8_t wch, std::uint16_t msr) {
  if (!m_developerMode || !m_bitmap.Exists()) return;
  const std::uint64_t now = m_clock.NowMs();
  // The first call always draws; after a draw at 1000 ms, a call at 1200 ms is dropped and one at
  // 1250 ms draws.
  if (m_lastRefresh && now - *m_lastRefresh < kRefreshSpacingMs) return;
  m_lastRefresh = now;
  m_text = QString::asprintf("sys:%04X\nwch:%02X\nmsr:%04X", unsigned(sys), unsigned(wch),
                             unsigned(msr));
  m_bitmap.Render([&](QPainter& p) {
    // Only the text rectangle is refilled, so the frame drawn at creation stays.
    p.fillRect(m_textRect, ToQColor(CDataRectSub::Face()));
    p.setFont(*m_font);
    p.setPen(Qt::black);
    p.drawText(m_textRect, kTextFormat, m_text);
  });
  if (isVisible()) repaint();
}

void CMiniDbgInfo::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  m_bitmap.CopyTo(painter, QPoint(0, 0));
}

/*
 * Draws the battery gauge into a working surface copied from the blue or grey background, and
 * paints that surface on each paint event; a new power reading re-renders only when it differs
 * from the last.
 */
#include "widgets/batt_status.h"

#include <QPainter>

#include "widgets/art.h"

const QRect CBattStatus::kGaugeRect(7, 3, 25, 12);

CBattStatus::CBattStatus(QWidget* parent) : QWidget(parent) {
  m_blue.LoadSurface(art::kBattBlue);
  m_grey.LoadSurface(art::kBattGrey);
  // Without the blue picture the widget falls back to 85 x 18.
  resize(m_blue.Exists() ? m_blue.Width() : kWidth, m_blue.Exists() ? m_blue.Height() : kHeight);
}

void CBattStatus::UpdatePower(const PowerStatus& status) {
  if (status == m_power) return;
  m_power = status;
  RenderGauge();
  if (isVisible()) repaint();
}

void CBattStatus::SelectBackground() {
  m_useGrey = true;
  RenderGauge();
}

void CBattStatus::RenderGauge() {
  if (!m_work.CopyFrom(m_useGrey ? m_grey : m_blue)) return;
  const int percent = m_power.batteryLifePercent;
  m_work.Render([&](QPainter& p) {
    // Status 0 draws the charge, 255 greys the face, and any other value leaves the background's
    // face as drawn.
    if (m_power.acLineStatus == 0) {
      if (percent == 255) {
        p.fillRect(kGaugeRect, QColor(128, 128, 128));
      } else {
        p.fillRect(kGaugeRect, Qt::black);
        // Filled from the right on a 25-pixel face: 50 % gives 12 pixels from x 20 to 31, and 3 %
        // rounds to 0 and is raised to one pixel.
        int w = percent * kGaugeRect.width() / 100;
        if (w == 0 && percent != 0) w = 1;
        if (percent != 0) {
          const QColor colour = percent < 10   ? QColor(255, 0, 0)
                                : percent < 30 ? QColor(255, 255, 0)
                                               : QColor(0, 255, 0);
          p.fillRect(kGaugeRect.right() + 1 - w, kGaugeRect.top(), w, kGaugeRect.height(), colour);
        }
      }
    } else if (m_power.acLineStatus == 255) {
      p.fillRect(kGaugeRect, QColor(128, 128, 128));
    }
    if (percent != 255) {
      p.setFont(*CFontStore::GetFont(nullptr, ScaledPointSize(105), QStringLiteral("Arial"), false));
      p.setPen(Qt::white);
      p.drawText(QRect(QPoint(40, 0), QPoint(m_work.Width() - 41, 17)),
                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                 QString::asprintf("%d%%", percent));
    }
  });
}

void CBattStatus::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  m_work.CopyTo(painter, QPoint(0, 0));
}

/*
 * Drives the rod speed readout and the bar widget. Redraw restarts the sampler from the unit's own
 * speed, and UpdateIfChanged samples the depth on each refresh. A new sample or a motor rpm change
 * repaints the off-screen bar, which paintEvent copies to the widget. ShowSpeed stores the
 * percentage and bar length that PaintBar uses later. Outside run mode, the bar shows the motor
 * speed instead.
 */
#include "widgets/sta_speed.h"

#include <QPainter>

#include "widgets/color.h"
#include "widgets/color_str_ctl.h"

CStaSpeed::CStaSpeed(const SStaSource& source, const IClock& clock, bool developerMode,
                     QWidget* parent)
    : QWidget(parent), m_source(source), m_developerMode(developerMode), m_rod(clock) {
  // Qt skips erasing the background before paintEvent, which copies the bar bitmap over the
  // widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CStaSpeed::Bind(CColorStrCtl* speedText, CColorStrCtl* motorText) {
  m_speedText = speedText;
  m_motorText = motorText;
}

void CStaSpeed::PlaceBar(const QRect& layout) {
  const QRect bar = layout.adjusted(2, 2, -2, -2);
  setGeometry(bar);
  // A layout rectangle 4 pixels or less wide or tall leaves no room, and CreateSurface then keeps
  // the old surface; Release drops it so no surface of the wrong size remains.
  if (!m_bitmap.CreateSurface(bar.width(), bar.height())) m_bitmap.Release();
}

void CStaSpeed::SetSpeedRange(std::int32_t fullScaleUmPerS, std::int32_t warnPercent) {
  m_warnPercent = warnPercent;
  // The full scale is kept in mm/min so that ShowSpeed compares like units; a full scale of 0 or
  // less leaves the percentage at 0.
  m_fullScale = rod_speed::MmPerMin(fullScaleUmPerS);
}

void CStaSpeed::Redraw() {
  m_rod.Restart(m_source.current.depth, m_source.current.speed);
  ShowSpeed(m_rod.LastSpeed());
  // Redraw sets the motor share but paints nothing; the bar appears on the next PaintBar.
  m_motorPercent = rod_speed::MotorPercent(m_source.current.motorRpm);
}

bool CStaSpeed::UpdateIfChanged() {
  const bool sampled = SampleSpeed();
  const bool motorChanged = m_source.current.motorRpm != m_source.previous.motorRpm;
  if (sampled || motorChanged) PaintBar();
  // This runs on every refresh, but ShowMotorSpeed returns unless developer mode is on and the rpm
  // changed.
  ShowMotorSpeed(false);
  return sampled || motorChanged;
}

bool CStaSpeed::SampleSpeed() {
  if (!m_rod.Sample(m_source.current.depth)) return false;
  ShowSpeed(m_rod.LastSpeed());
  return true;
}

void CStaSpeed::ShowSpeed(std::int32_t umPerS) {
  // Taking the magnitude first makes raising and lowering look alike: -2000 and 2000 micrometres
  // per second both become 120 mm/min.
  const std::int32_t m = rod_speed::MmPerMin(rod_speed::Magnitude(umPerS));
  m_percent = 0;
  m_barRight = 0;
  if (m_fullScale > 0) {
    m_percent = rod_speed::Percent(m, m_fullScale);
    // From 100 % on, the bar length stays 0, because PaintBar then fills the whole frame red.
    if (m_percent < 100) m_barRight = rod_speed::BarLength(m_bitmap.Width(), m_percent);
  }
  if (m_speedText != nullptr) m_speedText->SetText(QString::fromStdString(rod_speed::SpeedText(m)));
}

void CStaSpeed::PaintBar() {
  m_motorPercent = rod_speed::MotorPercent(m_source.current.motorRpm);
  const int cx = m_bitmap.Width();
  const int cy = m_bitmap.Height();
  const QRect frame(0, 0, cx, cy);
  // The text is cleared before each paint, so text from the other mode never stays; outside run
  // mode at 0 % no text is drawn.
  m_barText.clear();
  m_bitmap.Render([&](QPainter& p) {
    if (m_runMode) {
      if (m_percent >= 100) {
        p.fillRect(frame, ToQColor(kRed));
      } else {
        p.fillRect(frame, ToQColor(kGrey));
        if (m_percent > 0)
          p.fillRect(0, 0, m_barRight, cy, ToQColor(m_percent < m_warnPercent ? kGreen : kYellow));
      }
      m_barText = QString::fromStdString(rod_speed::PercentText(m_percent));
    } else {
      const std::int32_t pm = m_motorPercent;
      if (pm >= 100) {
        p.fillRect(frame, ToQColor(kAmber));
      } else {
        p.fillRect(frame, ToQColor(kGrey));
        // The motor bar length is computed here from the current width, whereas the run-mode bar
        // uses the length ShowSpeed stored.
        if (pm > 0) p.fillRect(0, 0, rod_speed::BarLength(cx, pm), cy, ToQColor(kAmber));
      }
      if (pm > 0) m_barText = QString::asprintf("%d %%", pm);
    }
    if (!m_barText.isEmpty()) {
      p.setFont(font());
      p.setPen(Qt::black);
      p.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, m_barText);
    }
  });
  // repaint paints at once, so the new bar shows within this refresh; a hidden widget skips it.
  if (isVisible()) repaint();
}

void CStaSpeed::ShowMotorSpeed(bool forced) {
  if (!m_developerMode || m_motorText == nullptr) return;
  if (!forced && m_source.current.motorRpm == m_source.previous.motorRpm) return;
  m_motorText->SetText(QString::asprintf("%d rpm", int(m_source.current.motorRpm)));
}

void CStaSpeed::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Draws nothing when no surface exists.
  m_bitmap.CopyTo(painter, QPoint(0, 0));
}

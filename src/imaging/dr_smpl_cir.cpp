/*
 * Holds the sample circle's display geometry, colour and thickness, and keeps two pens built from
 * them. Draw outlines the box that Place last computed.
 */
#include "imaging/dr_smpl_cir.h"

#include <QPainter>

namespace {
// The stored colour has red in the low byte, then green, then blue; 0x00FFFF gives red 255, green
// 255, blue 0.
QColor FromColorref(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

CDrSmplCir::CDrSmplCir() { RebuildPens(); }

void CDrSmplCir::SetDisplay(const SmplCirRect& display, int centreX, int centreY) {
  m_display = display;
  m_centreX = centreX;
  m_centreY = centreY;
}

void CDrSmplCir::SetColour(int colourIndex) {
  m_colour = SmplCirColourFromIndex(colourIndex);
  RebuildPens();
}

void CDrSmplCir::SetThickness(int thickness, bool rebuild) {
  if (thickness < kMinThickness || thickness > kMaxThickness) return;
  m_thickness = thickness;
  // Without rebuild, the new thickness reaches the pens only at the next SetColour or rebuilding
  // SetThickness.
  if (rebuild) RebuildPens();
}

void CDrSmplCir::Place(const SmplCirParam& param) {
  // Place must follow SetDisplay, because the box is computed from the display rectangle and
  // centre current at that time.
  m_box = SmplCirEllipseBox(param, m_display, m_centreX, m_centreY);
}

void CDrSmplCir::RebuildPens() {
  const QColor colour = FromColorref(m_colour);
  m_circlePen = QPen(colour, m_thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  m_thinPen = QPen(colour, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void CDrSmplCir::Draw(QPainter& painter) const {
  painter.save();
  // With antialiasing off and no brush, the result is a hard hollow outline; save and restore keep
  // the caller's painter state.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(m_circlePen);
  painter.setBrush(Qt::NoBrush);
  // The box excludes its right and bottom edges; an aliased outline covers one pixel more than
  // the rectangle's size, so the rectangle is one pixel smaller.
  painter.drawEllipse(QRect(m_box.left, m_box.top, m_box.right - m_box.left - 1, m_box.bottom - m_box.top - 1));
  painter.restore();
}

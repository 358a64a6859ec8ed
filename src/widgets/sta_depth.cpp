/*
 * Formats the current depth and puts it into the bound text control; Redraw skips this while the
 * depth entry is open.
 */
#include "widgets/sta_depth.h"

#include "widgets/color_str_ctl.h"

QString CStaDepth::DepthText(std::int32_t micrometres) {
  // Integer division first truncates toward zero to whole millimetres: 1234567 gives 1234 mm,
  // which prints as 1.234 m, and -1500 gives -1 mm, which prints as -0.001 m.
  const double metres = (micrometres / 1000) * 1000 / 1e6;
  return QString::asprintf("%.3f m ", metres);
}

void CStaDepth::Paint() {
  if (m_text != nullptr) m_text->SetText(DepthText(m_source.current.depth));
}

void CStaDepth::Redraw() {
  if (!m_editing) Paint();
}

bool CStaDepth::UpdateIfChanged() {
  if (m_source.current.depth == m_source.previous.depth) return false;
  Paint();
  return true;
}

/*
 * A QLabel coloured through its palette, with autofill painting the Window colour behind the text.
 */
#include "widgets/color_text_ctl.h"

#include "widgets/color.h"

CColorTextCtl::CColorTextCtl(const QString& caption, QWidget* parent, Qt::Alignment style)
    : QLabel(caption, parent) {
  setAlignment(style);
  setAutoFillBackground(true);
  ApplyColours();
}

void CColorTextCtl::SetBkColor(ColorRef color) {
  m_bkColor = color & 0xFFFFFF;
  ApplyColours();
}

void CColorTextCtl::SetTextColor(ColorRef color) {
  m_textColor = color & 0xFFFFFF;
  ApplyColours();
}

void CColorTextCtl::ApplyColours() {
  QPalette p = palette();
  // Set in every group so the colours stay the same when the window loses focus or the label is
  // disabled.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, ToQColor(m_bkColor));
    p.setColor(group, QPalette::WindowText, ToQColor(m_textColor));
  }
  setPalette(p);
}

#pragma once
// A plain label whose text and background colours can be set (the scan
// setup's circle position text). Black on white at first.
//
//   CColorTextCtl label("(888:888) dia 888", parent, Qt::AlignCenter);
//   label.SetBkColor(c); label.SetTextColor(c); label.setText(...)
#include <QLabel>

#include "platform/color_ref.h"

class CColorTextCtl : public QLabel {
  Q_OBJECT
 public:
  CColorTextCtl(const QString& caption, QWidget* parent = nullptr,
                Qt::Alignment style = Qt::AlignLeft | Qt::AlignVCenter);

  void SetBkColor(ColorRef color);
  void SetTextColor(ColorRef color);
  ColorRef BkColor() const { return m_bkColor; }
  ColorRef TextColor() const { return m_textColor; }

 private:
  void ApplyColours();

  ColorRef m_bkColor = 0xFFFFFF;
  ColorRef m_textColor = 0x000000;
};

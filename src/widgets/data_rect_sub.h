#pragma once
// The shared table of 3-D frame colours (read once from the palette) plus a
// per-instance colour, text, text format and four rectangles.
#include <QRect>
#include <QString>
#include <array>

#include "platform/color_ref.h"

class CDataRectSub {
 public:
  CDataRectSub();
  virtual ~CDataRectSub();

  static ColorRef Highlight();
  static ColorRef Face();
  static ColorRef Shadow();
  static ColorRef DarkShadow();

  ColorRef m_color;
  QString m_text;
  int m_format;  // centred both ways, one line, no clipping
  std::array<QRect, 4> m_rects{};
};

#pragma once
// The font of the depth-axis labels (Arial, 20 pixels: 15 points at 96 dpi) and the label size
// the axis reserves, the same in the live view, the program's export and vorlx export.
#include <QFont>

class CAxisLabelFont {
 public:
  static constexpr int kPixelSize = 20;

  // The label font; Arial is looked up as Liberation Sans where Arial is not installed.
  static QFont Make();
  // Width and height of the widest label, "88.888", in `font`.
  static void LabelSize(const QFont& font, int* width, int* height);
};

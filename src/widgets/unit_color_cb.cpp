/*
 * Fills an owner-drawn combo box with items whose data is a colour value, and paints each item as
 * a swatch of that colour.
 */
#include "widgets/unit_color_cb.h"

#include <QPainter>

#include "widgets/color.h"

CUnitColorCb::CUnitColorCb(QWidget* parent) : COwDrComboBox(parent) {}

// The value is masked to the low 24 bits, so values that differ only in the top byte are stored
// alike.
void CUnitColorCb::AddColor(ColorRef color) { addItem(QString(), QVariant::fromValue(color & 0xFFFFFFu)); }

ColorRef CUnitColorCb::ColorAt(int index) const {
  const QVariant data = itemData(index);
  // An index with no valid item data, such as one out of range, gives 0.
  return data.isValid() ? data.value<ColorRef>() : 0;
}

void CUnitColorCb::FillCircleColours() {
  // Returns when the list already has items, so repeated calls never duplicate the eight colours.
  if (count() > 0) return;
  for (ColorRef c : {MakeColorRef(0, 0, 0), MakeColorRef(0, 0, 255), MakeColorRef(0, 255, 0),
                     MakeColorRef(0, 255, 255), MakeColorRef(255, 0, 0), MakeColorRef(255, 0, 255),
                     MakeColorRef(255, 255, 0), MakeColorRef(255, 255, 255)}) {
    AddColor(c);
  }
}

void CUnitColorCb::DrawItemContent(QPainter& painter, const QRect& r, int index, bool) const {
  painter.fillRect(r.adjusted(2, 2, -2, -2), ToQColor(ColorAt(index)));
}

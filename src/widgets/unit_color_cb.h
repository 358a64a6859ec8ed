#pragma once
// The circle-colour list of the scan setup: each item is a swatch of its
// colour (item data, ColorRef), drawn 2 pixels inside the item.
//
//   CUnitColorCb colours(parent); colours.SetHeights(38, 38);
//   colours.FillCircleColours();   // black, blue, green, cyan, red, magenta, yellow, white
//   colours.ColorAt(colours.currentIndex());   // item i is circle colour index 8 + i
#include "platform/color_ref.h"
#include "widgets/ow_dr_combo_box.h"

class CUnitColorCb : public COwDrComboBox {
  Q_OBJECT
 public:
  explicit CUnitColorCb(QWidget* parent = nullptr);

  void AddColor(ColorRef color);
  ColorRef ColorAt(int index) const;
  // The eight circle colours in their order, when the list is empty.
  void FillCircleColours();

  void DrawItemContent(QPainter& painter, const QRect& r, int index, bool selected) const override;
};

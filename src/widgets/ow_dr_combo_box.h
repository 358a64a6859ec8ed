#pragma once
// A drop-down list whose items its owner draws (a subclass overrides
// DrawItemContent); the field and the list items have heights of their own.
// Items keep the order they were added in. A dotted frame marks the focused item.
//
//   COwDrComboBox box(parent); box.SetHeights(editField, item);
#include <QComboBox>

class COwDrComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit COwDrComboBox(QWidget* parent = nullptr);

  void SetHeights(int editField, int item);
  int EditFieldHeight() const { return m_editHeight; }
  int ItemHeight() const { return m_itemHeight; }

  // Draws item `index` into `r` (the item's rectangle); the base draws its text.
  virtual void DrawItemContent(QPainter& painter, const QRect& r, int index, bool selected) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_editHeight = 0;
  int m_itemHeight = 0;
};

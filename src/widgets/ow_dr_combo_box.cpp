/*
 * Routes both the closed field and each popup item through the virtual DrawItemContent. The
 * delegate paints the selection background and the focus frame around it and applies the item
 * height. The combo's own paint lets the style draw the frame and arrow without text, then draws
 * the current item into the edit field.
 */
#include "widgets/ow_dr_combo_box.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "widgets/button_colours.h"

namespace {

// Hands every list item to the combo's own drawing.
class COwnerDrawDelegate final : public QStyledItemDelegate {
 public:
  explicit COwnerDrawDelegate(COwDrComboBox* box) : QStyledItemDelegate(box), m_box(box) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    m_box->DrawItemContent(*painter, option.rect, index.row(), selected);
    if (option.state & QStyle::State_HasFocus) DrawFocusFrame(*painter, option.rect);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A height of 0 keeps the style's height.
    if (m_box->ItemHeight() > 0) size.setHeight(m_box->ItemHeight());
    return size;
  }

 private:
  const COwDrComboBox* m_box;
};

}  // namespace

COwDrComboBox::COwDrComboBox(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new COwnerDrawDelegate(this));  // a child of the combo, deleted with it
}

void COwDrComboBox::SetHeights(int editField, int item) {
  m_editHeight = editField;
  m_itemHeight = item;
  // Asks layouts to query the changed size hints again.
  updateGeometry();
}

QSize COwDrComboBox::sizeHint() const {
  QSize size = QComboBox::sizeHint();
  // Uses the field height plus 6 pixels, so 20 gives 26; 0 keeps the base height.
  if (m_editHeight > 0) size.setHeight(m_editHeight + 6);
  return size;
}

QSize COwDrComboBox::minimumSizeHint() const {
  QSize size = QComboBox::minimumSizeHint();
  if (m_editHeight > 0) size.setHeight(m_editHeight + 6);
  return size;
}

void COwDrComboBox::DrawItemContent(QPainter& painter, const QRect& r, int index, bool selected) const {
  painter.setPen(selected ? palette().highlightedText().color() : palette().text().color());
  painter.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, itemText(index));
}

void COwDrComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // Text and icon are cleared so the style draws neither, leaving the owner drawing below as the
  // only content.
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // An empty combo has index -1 and shows only the frame.
  if (currentIndex() >= 0) DrawItemContent(painter, field, currentIndex(), false);
  if (hasFocus()) DrawFocusFrame(painter, field);
}

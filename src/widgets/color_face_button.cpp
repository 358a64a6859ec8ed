/*
 * A QAbstractButton whose own checked flag, not Qt's, drives face, text and edge. Mouse and key
 * presses go through OnPress, which sets or toggles the flag and remembers whether it changed, so
 * a mouse release off the button can undo it; paintEvent draws the face, text shifted one pixel
 * while held, and an edge sunken while checked or held.
 */
#include "widgets/color_face_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/button_colours.h"
#include "widgets/color.h"

CColorFaceButton::CColorFaceButton(const QString& caption, QWidget* parent, Qt::Alignment style)
    : QAbstractButton(parent),
      m_normalText(caption),
      m_checkedText(caption),
      m_normalTextColour(Qt::black),
      m_checkedTextColour(Qt::black),
      m_normalFace(ButtonColours().face),
      m_checkedFace(ButtonColours().face) {
  setText(caption);
  // Left wins over right and top over bottom; with neither, e.g. Qt::AlignCenter, the text is
  // centred.
  const int horizontal = (style & Qt::AlignLeft)    ? Qt::AlignLeft
                         : (style & Qt::AlignRight) ? Qt::AlignRight
                                                    : Qt::AlignHCenter;
  const int vertical = (style & Qt::AlignTop)      ? Qt::AlignTop
                       : (style & Qt::AlignBottom) ? Qt::AlignBottom
                                                   : Qt::AlignVCenter;
  m_format = horizontal | vertical | Qt::TextSingleLine;
}

void CColorFaceButton::SetCheck(bool checked) {
  m_checked = checked;
  update();
}

void CColorFaceButton::SetFaceColors(ColorRef normal, ColorRef checked) {
  m_normalFace = ToQColor(normal);
  m_checkedFace = ToQColor(checked);
  update();
}

void CColorFaceButton::SetTextColors(ColorRef normal, ColorRef checked) {
  m_normalTextColour = ToQColor(normal);
  m_checkedTextColour = ToQColor(checked);
  update();
}

void CColorFaceButton::SetTexts(const QString& normal, const QString& checked) {
  m_normalText = normal;
  m_checkedText = checked;
  update();
}

QColor CColorFaceButton::FaceShown() const {
  // Disabled buttons show the system face whatever their colours.
  if (!isEnabled()) return ButtonColours().face;
  return m_checked ? m_checkedFace : m_normalFace;
}

void CColorFaceButton::OnPress() {
  const bool before = m_checked;
  m_checked = m_setOnly ? true : !m_checked;
  m_changedByPress = m_checked != before;
  repaint();
}

void CColorFaceButton::mousePressEvent(QMouseEvent* event) {
  QAbstractButton::mousePressEvent(event);
  // The base handler runs first so isDown() reflects this press; only the left button counts.
  if (event->button() == Qt::LeftButton && isDown()) OnPress();
}

void CColorFaceButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Undone before the base handler, which emits clicked only on a release over the button.
    if (m_changedByPress && !hitButton(event->position().toPoint())) m_checked = !m_checked;
    m_changedByPress = false;
  }
  QAbstractButton::mouseReleaseEvent(event);  // clicks when released over the button
  repaint();
}

void CColorFaceButton::keyPressEvent(QKeyEvent* event) {
  const bool wasDown = isDown();
  QAbstractButton::keyPressEvent(event);
  // Only the press that puts the button down counts, so key auto-repeat does not toggle again.
  if (!wasDown && isDown()) OnPress();
}

void CColorFaceButton::keyReleaseEvent(QKeyEvent* event) {
  // Auto-repeated releases are skipped so the flag lasts until the key really comes up.
  if (!event->isAutoRepeat()) m_changedByPress = false;
  QAbstractButton::keyReleaseEvent(event);
}

void CColorFaceButton::paintEvent(QPaintEvent*) {
  const SButtonColours& c = ButtonColours();
  QPainter p(this);
  const QRect outer = rect();
  const QRect textRect = outer.adjusted(2, 2, -2, -2);
  p.fillRect(outer, FaceShown());
  p.setFont(font());
  const int shift = isDown() ? 1 : 0;
  const QRect at = textRect.translated(shift, shift);
  // Disabled text is embossed: white offset by one pixel under the grey text, always the normal
  // caption.
  if (!isEnabled()) {
    p.setPen(c.white);
    p.drawText(at.translated(1, 1), m_format, m_normalText);
    p.setPen(c.greyText);
    p.drawText(at, m_format, m_normalText);
  } else if (m_checked) {
    p.setPen(m_checkedTextColour);
    p.drawText(at, m_format, m_checkedText);
  } else {
    p.setPen(m_normalTextColour);
    p.drawText(at, m_format, m_normalText);
  }
  DrawButtonEdge(p, outer, m_checked || isDown());
  if (hasFocus() && m_drawFocus) DrawFocusFrame(p, outer.adjusted(4, 4, -4, -4));
}

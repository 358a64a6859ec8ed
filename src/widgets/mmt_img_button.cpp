/*
 * Loads three sprites and shows one of them according to the button's state. It keeps its own
 * pressed flag, so the pressed picture appears only while a left-button press that began on the
 * enabled button stays down over it.
 */
#include "widgets/mmt_img_button.h"

#include <QMouseEvent>
#include <QPainter>

CMmtImgButton::CMmtImgButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAutoRepeat(false);
}

bool CMmtImgButton::AttachSprites(int x, int y, const QString& normalImage, const QString& normalMask,
                                  const QString& pressedImage, const QString& pressedMask,
                                  const QString& disabledImage, const QString& disabledMask) {
  // Cleared first so that a failed load leaves the button drawing nothing rather than a mix of old
  // and new pictures.
  m_ready = false;
  if (!m_normal.LoadSprite(normalImage, normalMask) ||
      !m_pressedPicture.LoadSprite(pressedImage, pressedMask) ||
      !m_disabled.LoadSprite(disabledImage, disabledMask)) {
    update();
    return false;
  }
  setGeometry(x, y, m_normal.Width(), m_normal.Height());
  // The fixed size keeps layouts from stretching the button away from the picture's size.
  setFixedSize(m_normal.Width(), m_normal.Height());
  m_ready = true;
  update();
  return true;
}

bool CMmtImgButton::AttachSprites(int x, int y, const SMmtArt& p) {
  return AttachSprites(x, y, p.normal, p.mask, p.pressed, p.mask, p.disabled, p.mask);
}

void CMmtImgButton::paintEvent(QPaintEvent*) {
  if (!m_ready) return;
  QPainter painter(this);
  const CSpriteDraw& sprite =
      !isEnabled() ? m_disabled : (IsPressedShown() ? m_pressedPicture : m_normal);
  sprite.DrawSprite(painter, 0, 0);
}

void CMmtImgButton::mousePressEvent(QMouseEvent* event) {
  if (isEnabled() && event->button() == Qt::LeftButton) m_pressed = true;
  QAbstractButton::mousePressEvent(event);
  repaint();
}

void CMmtImgButton::mouseReleaseEvent(QMouseEvent* event) {
  const bool wasPressed = m_pressed && event->button() == Qt::LeftButton;
  // Cleared before the base class emits clicked, so a handler already sees the button as not
  // pressed.
  if (wasPressed) m_pressed = false;
  QAbstractButton::mouseReleaseEvent(event);  // clicks when released over the button
  if (wasPressed) repaint();
}

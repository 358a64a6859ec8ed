/*
 * Loads a picture and its mask from the program's art and combines them into one image with the
 * mask as alpha. The sprite draws only when both parts loaded.
 */
#include "widgets/sprite_draw.h"

#include "widgets/art.h"

bool CSpriteDraw::LoadSprite(const QString& image, const QString& mask) {
  // Everything is cleared first, so a failed load leaves the sprite invalid instead of keeping the
  // previous picture.
  m_picture = QImage();
  m_width = 0;
  m_height = 0;
  m_valid = false;
  const QImage picture = RenderArt(image);
  if (picture.isNull()) return false;
  QImage combined = WithMask(picture, RenderArt(mask));  // null when missing or of another size
  if (combined.isNull()) return false;
  m_picture = std::move(combined);
  m_width = LogicalSize(m_picture).width();
  m_height = LogicalSize(m_picture).height();
  m_valid = true;
  return true;
}

void CSpriteDraw::DrawSprite(QPainter& painter, int x, int y) const {
  if (m_valid) painter.drawImage(x, y, m_picture);
}

/*
 * Holds one off-screen image whose size is kept in logical pixels but which is backed at the
 * display's pixel ratio. CreateSurface and CopyFrom both go through Adopt, which sets the width
 * that Exists tests. Render and the CopyTo overloads then draw into the image or from it onto a
 * painter.
 */
#include "widgets/solo_crt_bitmap.h"

#include "widgets/art.h"

bool CSoloCrtBitmap::CreateSurface(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // At the display's pixel ratio, so text rendered here stays sharp on a scaled display.
  const qreal ratio = ArtPixelRatio();
  QImage image(qRound(width * ratio), qRound(height * ratio), QImage::Format_RGB32);
  if (image.isNull()) return false;
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::black);
  return Adopt(std::move(image));
}

bool CSoloCrtBitmap::Adopt(QImage image) {
  if (image.isNull()) return false;
  m_image = std::move(image);
  m_width = LogicalSize(m_image).width();
  m_height = LogicalSize(m_image).height();
  return true;
}

// A width of 0 makes Exists false, so Render and both CopyTo overloads return false and draw
// nothing afterwards.
void CSoloCrtBitmap::Release() {
  m_image = QImage();
  m_width = 0;
  m_height = 0;
}

bool CSoloCrtBitmap::CopyTo(QPainter& target, QPoint at) const {
  if (!Exists()) return false;
  target.drawImage(at, m_image);
  return true;
}

bool CSoloCrtBitmap::CopyTo(QPainter& target, QPoint at, const QRect& source) const {
  if (!Exists()) return false;
  // The source rectangle is in logical pixels; scaling it by the ratio picks the matching backing
  // pixels. At ratio 2, a 10x5 part at (3,4) reads 20x10 pixels from (6,8) into a 10x5 target
  // area.
  const qreal r = m_image.devicePixelRatio();
  target.drawImage(QRectF(at, source.size()), m_image,
                   QRectF(source.x() * r, source.y() * r, source.width() * r, source.height() * r));
  return true;
}

bool CSoloCrtBitmap::CopyFrom(const CSoloCrtBitmap& other) {
  if (!other.Exists()) return false;
  // copy() gives the new surface its own pixel data, so later drawing on either surface does not
  // show in the other.
  return Adopt(other.m_image.copy());
}

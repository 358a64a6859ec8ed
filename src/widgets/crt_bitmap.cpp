#include "widgets/crt_bitmap.h"

bool CCrtBitmap::LoadSurface(const QString& resource) {
  QImage image(resource);
  if (image.isNull()) return false;
  return Adopt(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

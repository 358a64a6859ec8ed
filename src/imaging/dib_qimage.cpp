/*
 * Wraps the pixel memory of a 24-bit image, with its stride and blue-green-red byte order, in a
 * QImage without copying; an image without pixels gives a null QImage.
 */
#include "imaging/dib_qimage.h"

#include "imaging/dib_bmp_core.h"

QImage DibAsQImage(RDIBmpCore& image) {
  if (!image.HasImage()) return QImage();
  return QImage(image.Bits(), image.Width(), image.Height(), image.Stride(), QImage::Format_BGR888);
}

QImage DibAsConstQImage(const RDIBmpCore& image) {
  if (!image.HasImage()) return QImage();
  return QImage(image.Bits(), image.Width(), image.Height(), image.Stride(), QImage::Format_BGR888);
}

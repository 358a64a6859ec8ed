#include "widgets/art.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <mutex>

static void RegisterArt() { Q_INIT_RESOURCE(art); }

void InitArt() {
  static std::once_flag once;
  std::call_once(once, RegisterArt);
}

QImage RenderArt(const QString& path) {
  InitArt();
  if (!path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
    QImage image(path);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  if (!QFile::exists(path)) return {};
  QSvgRenderer renderer(path);
  const QSize size = renderer.defaultSize();
  if (!renderer.isValid() || size.isEmpty()) return {};
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
  return image;
}

QImage WithMask(const QImage& image, const QImage& mask) {
  if (image.isNull() || mask.isNull() || image.size() != mask.size()) return {};
  QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&result);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  painter.drawImage(0, 0, mask.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  return result;
}

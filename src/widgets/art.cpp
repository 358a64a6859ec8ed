/*
 * Loads the compiled-in pictures, preferring a per-language variant, and renders SVGs at the
 * display's pixel ratio so they are sharp yet keep their logical size. WithMask then gives a
 * rendered picture the alpha of its mask.
 */
#include "widgets/art.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <mutex>

static void RegisterArt() { Q_INIT_RESOURCE(art); }

namespace {
QString g_artLanguage;  // set once at start-up, before any picture is made

// The language's variant of `path` when there is one.
QString InLanguage(const QString& path) {
  static const QString kArt = QStringLiteral(":/art/");
  // E.g. with language "en", ":/art/logo.svg" becomes ":/art/en/logo.svg" when that resource
  // exists, else stays as asked.
  if (g_artLanguage.isEmpty() || !path.startsWith(kArt)) return path;
  const QString variant = kArt + g_artLanguage + QLatin1Char('/') + path.mid(kArt.size());
  return QFile::exists(variant) ? variant : path;
}
}  // namespace

void SetArtLanguage(const QString& language) {
  // "ja" is stored as empty, so it takes the pictures as drawn.
  g_artLanguage = language == QLatin1String("ja") ? QString() : language;
}

QString ArtLanguage() { return g_artLanguage; }

void InitArt() {
  static std::once_flag once;
  std::call_once(once, RegisterArt);
}

qreal ArtPixelRatio() {
  const qreal ratio = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                          ? qGuiApp->devicePixelRatio()
                          : 1.0;
  // Without a GUI application the ratio is 1, and a ratio below 1 is raised to 1.
  return ratio >= 1.0 ? ratio : 1.0;
}

QSize LogicalSize(const QImage& image) { return image.deviceIndependentSize().toSize(); }

QImage RenderArt(const QString& path) { return RenderArt(path, ArtPixelRatio()); }

QImage RenderArt(const QString& requested, qreal ratio) {
  InitArt();
  const QString path = InLanguage(requested);
  if (!path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
    // Other formats load at their own pixel size with no ratio applied.
    QImage image(path);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  if (!QFile::exists(path)) return {};
  QSvgRenderer renderer(path);
  const QSize size = renderer.defaultSize();
  if (!renderer.isValid() || size.isEmpty()) return {};
  // An 85 x 18 SVG at ratio 2 renders into 170 x 36 pixels; setting the ratio afterwards keeps its
  // logical size 85 x 18.
  const QSize pixels(qRound(size.width() * ratio), qRound(size.height() * ratio));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, pixels.width(), pixels.height()));
  }
  image.setDevicePixelRatio(ratio);
  return image;
}

QImage WithMask(const QImage& image, const QImage& mask) {
  if (image.isNull() || mask.isNull() || image.size() != mask.size()) return {};
  QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage cover = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Pixel over pixel, whatever ratio the two carry.
  const qreal ratio = result.devicePixelRatio();
  result.setDevicePixelRatio(1.0);
  cover.setDevicePixelRatio(1.0);
  {
    QPainter painter(&result);
    // DestinationIn keeps each image pixel scaled by the mask's alpha there.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, cover);
  }
  result.setDevicePixelRatio(ratio);
  return result;
}

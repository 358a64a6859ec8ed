/*
 * Makes point fonts sized in device pixels and shares them through one reference-counted cache
 * keyed by resolution, size, face and weight. CFontStore instances only retain and drop that
 * cache, and the first one to find it not alive also installs the face substitutions. GetFont
 * builds the key and answers an unusable request with the default GUI font. Otherwise it asks the
 * cache for a stored font, which MakeFont creates on first request.
 */
#include "widgets/font_store.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <algorithm>

#include "widgets/shared_cache.h"

namespace {

// What makes two fonts the same: the device's resolution, size, face, weight.
struct SFontKey {
  int dpiX = 0;
  int dpiY = 0;
  int tenths = 0;
  QString face;
  bool bold = false;
  bool operator==(const SFontKey&) const = default;
};

CSharedCache<SFontKey, QFont>& Fonts() {
  static CSharedCache<SFontKey, QFont> cache;
  return cache;
}

int ScreenDpiY() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Falls back to 96 when there is no primary screen.
  return screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// A point font for the device: its character height in the device's pixels.
QFont MakeFont(const SFontKey& key) {
  QFont font(key.face);
  // Converts tenths of a point to pixels, rounded half up and at least 1: 90 tenths at 96 dpi
  // gives (8640 + 360) / 720 = 12.
  font.setPixelSize(std::max(1, (key.tenths * key.dpiY + 360) / 720));
  font.setWeight(key.bold ? QFont::Bold : QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

}  // namespace

CFontStore::CFontStore() {
  if (!Fonts().Alive()) InstallFaceSubstitutions();
  Fonts().Retain();
}

CFontStore::~CFontStore() { Fonts().Drop(); }

const QFont* CFontStore::Fallback() {
  // The default GUI font, kept for the life of the process, so that a caller
  // without a store still gets a usable font.
  static const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  return &font;
}

int CFontStore::CachedCount() { return Fonts().Count(); }

const QFont* CFontStore::GetFont(const QPaintDevice* device, int tenthsOfPoint, const QString& face,
                                 bool bold) {
  const SFontKey key{device != nullptr ? device->logicalDpiX() : ScreenDpiX(),
                     device != nullptr ? device->logicalDpiY() : ScreenDpiY(), tenthsOfPoint, face,
                     bold};
  // The key is built before this check, but an unusable request never reaches the cache; a null
  // from the cache below also falls back.
  if (tenthsOfPoint <= 0 || face.isEmpty() || key.dpiY <= 0) return Fallback();
  const QFont* font = Fonts().Get(key, [&] { return std::optional<QFont>(MakeFont(key)); });
  return font != nullptr ? font : Fallback();
}

void CFontStore::InstallFaceSubstitutions() {
  static bool installed = false;
  // The static flag limits installation to once per process, whichever caller comes first.
  if (installed) return;
  installed = true;
  QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"),
                             {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP")});
  QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                             {QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP")});
  QFont::insertSubstitutions(QStringLiteral("MS Gothic"),
                             {QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP")});
  QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
}

int ScreenDpiX() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? qRound(screen->logicalDotsPerInchX()) : 96;
}

int ScaledPointSize(int tenthsOfPoint, int dpi) {
  if (dpi == 96 || dpi <= 0) return tenthsOfPoint;
  // Example: 90 tenths at 120 dpi gives 90 / 1.25 = 72, and at 144 dpi gives 60.
  return static_cast<int>(tenthsOfPoint / (dpi / 96.0));
}

int ScaledPointSize(int tenthsOfPoint) { return ScaledPointSize(tenthsOfPoint, ScreenDpiX()); }

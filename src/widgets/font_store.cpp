#include "widgets/font_store.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct SFontEntry {
  std::unique_ptr<QFont> font;
  int dpiX = 0;
  int dpiY = 0;
  int tenths = 0;
  QString face;
  bool bold = false;
  int flag1 = 0;
  int flag2 = 0;
};

int g_instances = 0;
std::vector<SFontEntry>* g_fonts = nullptr;

// The default GUI font; made once and kept for the life of the process, so
// that a caller without a store still gets a usable font.
const QFont* DefaultGuiFont() {
  static const QFont* font = new QFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  return font;
}

int ScreenDpiY() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : 96;
}

}  // namespace

CFontStore::CFontStore() {
  if (g_instances++ == 0) {
    InstallFaceSubstitutions();
    g_fonts = new std::vector<SFontEntry>;
  }
}

CFontStore::~CFontStore() {
  if (--g_instances == 0) {
    delete g_fonts;
    g_fonts = nullptr;
  }
}

const QFont* CFontStore::Fallback() { return DefaultGuiFont(); }

int CFontStore::CachedCount() { return g_fonts != nullptr ? static_cast<int>(g_fonts->size()) : 0; }

const QFont* CFontStore::GetFont(const QPaintDevice* device, int tenthsOfPoint, const QString& face,
                                 bool bold) {
  if (g_fonts == nullptr) return DefaultGuiFont();  // no store alive: nothing to cache in
  const int dpiX = device != nullptr ? device->logicalDpiX() : ScreenDpiX();
  const int dpiY = device != nullptr ? device->logicalDpiY() : ScreenDpiY();
  if (tenthsOfPoint <= 0 || face.isEmpty() || dpiY <= 0) return DefaultGuiFont();
  for (const auto& entry : *g_fonts) {
    if (entry.face == face && entry.dpiX == dpiX && entry.dpiY == dpiY &&
        entry.tenths == tenthsOfPoint && entry.bold == bold && entry.flag1 == 0 && entry.flag2 == 0)
      return entry.font.get();
  }
  // A point font for the device: its character height in the device's pixels.
  auto font = std::make_unique<QFont>(face);
  font->setPixelSize(std::max(1, (tenthsOfPoint * dpiY + 360) / 720));
  font->setWeight(bold ? QFont::Bold : QFont::Normal);
  font->setItalic(false);
  font->setUnderline(false);
  font->setStrikeOut(false);
  SFontEntry entry;
  entry.dpiX = dpiX;
  entry.dpiY = dpiY;
  entry.tenths = tenthsOfPoint;
  entry.face = face;
  entry.bold = bold;
  entry.font = std::move(font);
  g_fonts->push_back(std::move(entry));
  return g_fonts->back().font.get();
}

void CFontStore::InstallFaceSubstitutions() {
  static bool installed = false;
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
  return static_cast<int>(tenthsOfPoint / (dpi / 96.0));
}

int ScaledPointSize(int tenthsOfPoint) { return ScaledPointSize(tenthsOfPoint, ScreenDpiX()); }

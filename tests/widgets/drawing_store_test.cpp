/*
 * Tests the shared drawing stores. The font, pen and brush stores hand out pointers to cached
 * objects keyed by the whole request. The cache lives as long as at least one store object exists;
 * without one, or for a request that cannot be met, a fallback is given. Also tested are point
 * sizes scaled to the display, the CRT bitmap surface, text measurement and the defaults of
 * CDataRectSub.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>

#include "support/temp_dir.h"
#include "widgets/crt_bitmap.h"
#include "widgets/data_rect_sub.h"
#include "widgets/font_store.h"
#include "widgets/measure_text.h"
#include "widgets/regular_pen_store.h"
#include "widgets/solid_brush_store.h"

namespace {

// A paint device with a chosen resolution.
QImage DeviceAt(int dpi) {
  QImage image(4, 4, QImage::Format_RGB32);
  // Dots per inch to dots per metre: 96 / 0.0254 is about 3779.5, rounded to 3780.
  const int dotsPerMeter = qRound(dpi / 0.0254);
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  return image;
}

TEST(FontStore, SameRequestSameFontBoldAndRegularDiffer) {
  CFontStore store;
  const QImage device = DeviceAt(96);
  // Sizes are given in tenths of a point, so 160 is 16 pt.
  const QFont* bold1 = CFontStore::GetFont(&device, 160, "MS UI Gothic", true);
  const QFont* bold2 = CFontStore::GetFont(&device, 160, "MS UI Gothic", true);
  const QFont* regular = CFontStore::GetFont(&device, 160, "MS UI Gothic", false);
  EXPECT_EQ(bold1, bold2);
  EXPECT_NE(bold1, regular);
  EXPECT_EQ(bold1->weight(), QFont::Bold);
  EXPECT_EQ(regular->weight(), QFont::Normal);
  // Face names are compared exactly; other sizes and resolutions are other fonts.
  EXPECT_NE(CFontStore::GetFont(&device, 160, "ms ui gothic", true), bold1);
  EXPECT_NE(CFontStore::GetFont(&device, 120, "MS UI Gothic", true), bold1);
  const QImage device120 = DeviceAt(120);
  EXPECT_NE(CFontStore::GetFont(&device120, 160, "MS UI Gothic", true), bold1);
  // Five distinct keys: bold and regular at 160, the lower-case face, size 120 and the 120 dpi
  // device.
  EXPECT_EQ(CFontStore::CachedCount(), 5);
}

TEST(FontStore, PointSizeBecomesPixelsOfTheDevice) {
  CFontStore store;
  const QImage at96 = DeviceAt(96);
  const QImage at120 = DeviceAt(120);
  // 16 pt at 96 dpi is 16 × 96 / 72 = 21.3, giving 21 pixels. At 120 dpi it is 26.7, giving 27,
  // and 28 pt at 96 dpi is 37.3, giving 37.
  EXPECT_EQ(CFontStore::GetFont(&at96, 160, "Arial", false)->pixelSize(), 21);   // 16 pt
  EXPECT_EQ(CFontStore::GetFont(&at120, 160, "Arial", false)->pixelSize(), 27);  // 26.7 rounded
  EXPECT_EQ(CFontStore::GetFont(&at96, 280, "Arial", true)->pixelSize(), 37);
}

TEST(FontStore, CacheLivesWithItsStores) {
  {
    CFontStore a;
    {
      CFontStore b;
      CFontStore::GetFont(nullptr, 160, "Arial", true);
    }
    // The cache is shared by all stores, so destroying b leaves it while a lives.
    EXPECT_EQ(CFontStore::CachedCount(), 1);  // a still keeps it alive
  }
  EXPECT_EQ(CFontStore::CachedCount(), 0);
  // Without a store the default GUI font is given out, never a dangling one.
  EXPECT_EQ(CFontStore::GetFont(nullptr, 160, "Arial", true), CFontStore::Fallback());
}

TEST(FontStore, ImpossibleRequestsGiveTheFallback) {
  CFontStore store;
  // A zero size or an empty face gives the fallback and caches nothing.
  EXPECT_EQ(CFontStore::GetFont(nullptr, 0, "Arial", false), CFontStore::Fallback());
  EXPECT_EQ(CFontStore::GetFont(nullptr, 160, "", false), CFontStore::Fallback());
  EXPECT_EQ(CFontStore::CachedCount(), 0);
}

struct FaceCase {
  const char* face;
  const char* installed;
};

// Requested face names are mapped to the fonts installed here.
TEST(FontStore, FaceNamesMapToInstalledFonts) {
  CFontStore store;
  for (const FaceCase& c : {FaceCase{"MS UI Gothic", "Noto Sans CJK JP"},
                            FaceCase{"ＭＳ ゴシック", "Noto Sans Mono CJK JP"},
                            FaceCase{"Arial", "Liberation Sans"}}) {
    const QFont* font = CFontStore::GetFont(nullptr, 160, QString::fromUtf8(c.face), false);
    EXPECT_EQ(QFontInfo(*font).family(), c.installed) << c.face;
  }
}

struct ScaleCase {
  int tenths;
  int dpi;
  int expected;
};

TEST(ScaledPointSize, KeepsPixelSizeOnScaledDisplays) {
  // The size is scaled by 96 / dpi and truncated. For example, 160 × 96 / 120 = 128, and 161 gives
  // 128.8, truncated to 128.
  for (const ScaleCase& c : {ScaleCase{160, 96, 160}, ScaleCase{160, 120, 128},
                             ScaleCase{280, 120, 224}, ScaleCase{120, 144, 80},
                             ScaleCase{155, 120, 124}, ScaleCase{161, 120, 128}}) {
    EXPECT_EQ(ScaledPointSize(c.tenths, c.dpi), c.expected) << c.tenths << " at " << c.dpi;
  }
  // Without a dpi, the screen's horizontal dpi is used.
  EXPECT_EQ(ScaledPointSize(160), ScaledPointSize(160, ScreenDpiX()));
}

TEST(PenStore, SamePenForSameWidthAndColour) {
  CRegularPenStore store;
  const QPen* black1 = CRegularPenStore::GetPen(1, 0x000000);
  EXPECT_EQ(CRegularPenStore::GetPen(1, 0x000000), black1);
  EXPECT_NE(CRegularPenStore::GetPen(2, 0x000000), black1);
  const QPen* red = CRegularPenStore::GetPen(3, MakeColorRef(255, 0, 0));
  EXPECT_EQ(red->color(), QColor(255, 0, 0));
  EXPECT_EQ(red->width(), 3);
  EXPECT_EQ(red->style(), Qt::SolidLine);
  // Width 1 and 2 in black and width 3 in red make three entries.
  EXPECT_EQ(CRegularPenStore::CachedCount(), 3);
  // A negative width gives the fallback pen.
  EXPECT_EQ(CRegularPenStore::GetPen(-1, 0xFF), CRegularPenStore::Fallback());
}

TEST(BrushStore, SameBrushForSameColourWhiteWithoutStore) {
  {
    CSolidBrushStore store;
    const QBrush* blue = CSolidBrushStore::GetBrush(MakeColorRef(0, 0, 255));
    EXPECT_EQ(CSolidBrushStore::GetBrush(MakeColorRef(0, 0, 255)), blue);
    EXPECT_EQ(blue->color(), QColor(0, 0, 255));
    EXPECT_NE(CSolidBrushStore::GetBrush(0), blue);
  }
  // With no store alive, any colour gives a white brush.
  EXPECT_EQ(CSolidBrushStore::GetBrush(0x123456)->color(), QColor(Qt::white));
}

TEST(CrtBitmap, CreateSurfaceRejectsEmptySizesAndKeepsTheOldOne) {
  CSoloCrtBitmap bitmap;
  EXPECT_FALSE(bitmap.Exists());
  EXPECT_FALSE(bitmap.Render([](QPainter&) {}));
  // A store-less bitmap has no surface until CreateSurface succeeds, and Render fails before then.
  ASSERT_TRUE(bitmap.CreateSurface(20, 10));
  ASSERT_TRUE(bitmap.Render([](QPainter& p) { p.fillRect(0, 0, 5, 5, Qt::red); }));
  // A zero or negative size is refused and the old surface, with its contents, stays.
  EXPECT_FALSE(bitmap.CreateSurface(0, 10));
  EXPECT_FALSE(bitmap.CreateSurface(10, -1));
  EXPECT_EQ(bitmap.Width(), 20);
  EXPECT_EQ(bitmap.Height(), 10);
  EXPECT_EQ(bitmap.Image().pixelColor(2, 2), QColor(Qt::red));
  // A new surface starts black where nothing was drawn.
  EXPECT_EQ(bitmap.Image().pixelColor(10, 2), QColor(Qt::black));

  QImage screen(30, 30, QImage::Format_RGB32);
  screen.fill(Qt::white);
  {
    QPainter p(&screen);
    EXPECT_TRUE(bitmap.CopyTo(p, QPoint(10, 10)));
  }
  // CopyTo draws at the offset, so the red square at 0 to 4 lands at 10 to 14.
  EXPECT_EQ(screen.pixelColor(12, 12), QColor(Qt::red));
  EXPECT_EQ(screen.pixelColor(5, 5), QColor(Qt::white));
}

TEST(CrtBitmap, LoadSurfaceFromArtAndFailureKeepsTheOldOne) {
  CTempDir dir;
  QImage art(7, 3, QImage::Format_ARGB32);
  art.fill(QColor(0, 128, 0));
  const QString path = QString::fromStdString(dir.Folder() + "art.png");
  ASSERT_TRUE(art.save(path));
  CCrtBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadSurface(path));
  EXPECT_EQ(bitmap.Width(), 7);
  EXPECT_EQ(bitmap.Height(), 3);
  // A failed load keeps the surface loaded before.
  EXPECT_FALSE(bitmap.LoadSurface(QString::fromStdString(dir.Folder() + "missing.png")));
  EXPECT_EQ(bitmap.Width(), 7);
  EXPECT_EQ(bitmap.Image().pixelColor(1, 1), QColor(0, 128, 0));
}

TEST(MeasureText, SizesFollowTheTextAndFont) {
  CFontStore store;
  const QFont* font = CFontStore::GetFont(nullptr, 160, "Arial", false);
  // Empty text or a null font or painter measures as 0 × 0.
  EXPECT_EQ(MeasureText(font, ""), QSize(0, 0));
  EXPECT_EQ(MeasureText(static_cast<const QFont*>(nullptr), "abc"), QSize(0, 0));
  EXPECT_EQ(MeasureText(static_cast<const QPainter*>(nullptr), "abc"), QSize(0, 0));
  const QSize one = MeasureText(font, "W");
  const QSize ten = MeasureText(font, "WWWWWWWWWW");
  const QSize twoLines = MeasureText(font, "W\nW");
  EXPECT_GT(one.width(), 0);
  EXPECT_GE(one.height(), font->pixelSize());
  EXPECT_GT(ten.width(), 5 * one.width());
  // Multi-line text is as wide as its widest line and taller than one and a half lines.
  EXPECT_EQ(twoLines.width(), one.width());
  EXPECT_GT(twoLines.height(), one.height() * 3 / 2);
  // Through a painter: its current font counts.
  QImage device(10, 10, QImage::Format_RGB32);
  QPainter painter(&device);
  painter.setFont(*CFontStore::GetFont(&device, 280, "Arial", true));
  // The painter's 28 pt bold font measures taller than the 16 pt font.
  EXPECT_GT(MeasureText(&painter, "W").height(), one.height());
}

TEST(DataRectSub, SharesThreeDColoursAndStartsEmpty) {
  CDataRectSub a;
  CDataRectSub b;
  // Each instance starts with the shared dark shadow colour, centred single-line text without
  // clipping, null rects and no text.
  EXPECT_EQ(a.m_color, CDataRectSub::DarkShadow());
  EXPECT_EQ(a.m_format, int(Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip));
  for (const QRect& r : b.m_rects) EXPECT_TRUE(r.isNull());
  EXPECT_TRUE(b.m_text.isEmpty());
}

}  // namespace

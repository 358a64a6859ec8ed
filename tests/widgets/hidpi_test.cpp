// On a display scaled by 2 the pictures come from the SVG at twice the pixels and
// the off-screen surfaces of the readouts carry the same ratio, so nothing is an
// enlarged low-resolution copy. This program runs on a screen with pixel ratio 2.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>

#include "widgets/art.h"
#include "widgets/batt_status.h"
#include "widgets/color_str_ctl.h"
#include "widgets/image_button.h"
#include "widgets/mmt_img_button.h"
#include "widgets/sprite_draw.h"

namespace {

// `picture` painted at (0, 0) on white, on a canvas of ratio 2 the size of `logical`.
QImage OnWhite(const QImage& picture, QSize logical) {
  // The canvas has twice the logical size in device pixels at ratio 2, so a 2x picture drawn into
  // the logical rectangle lands one to one, while a 1x picture has to be scaled up.
  QImage canvas(logical * 2, QImage::Format_ARGB32_Premultiplied);
  canvas.setDevicePixelRatio(2.0);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(QPointF(0, 0), QSizeF(logical)), picture);
  return canvas;
}

// Images of different sizes count as wholly different, which returns the pixel count of `a`.
int DifferingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return n;
}

// Every later test assumes this ratio, so this test fails first when the screen is not scaled.
TEST(HighDpi, TheScreenIsScaledByTwo) { ASSERT_DOUBLE_EQ(ArtPixelRatio(), 2.0); }

TEST(HighDpi, SpritesAreRenderedAtTwiceThePixelsAndKeepTheirLogicalSize) {
  struct SCase { const char* image; const char* mask; QSize size; };
  for (const SCase& c : {SCase{art::kRaise.normal, art::kRaise.mask, {94, 59}},
                         SCase{art::kRunIdle, art::kRunMask, {243, 61}},
                         SCase{art::kLogo, art::kLogoMask, {24, 24}}}) {
    CSpriteDraw sprite;
    ASSERT_TRUE(sprite.LoadSprite(c.image, c.mask)) << c.image;
    EXPECT_EQ(QSize(sprite.Width(), sprite.Height()), c.size) << c.image;
    // Width and Height stay logical while the picture holds device pixels; for example 94x59
    // becomes 188x118.
    EXPECT_EQ(sprite.Picture().size(), c.size * 2) << c.image;

    // Built the same way as the canvas in OnWhite, so `drawn` can be compared with it pixel for
    // pixel.
    QImage drawn(c.size * 2, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(2.0);
    drawn.fill(Qt::white);
    {
      QPainter painter(&drawn);
      sprite.DrawSprite(painter, 0, 0);
    }
    // `sharp` is the expected result, taken from the 2x render; `enlarged` is the 1x render blown
    // up by OnWhite.
    const QImage sharp = OnWhite(WithMask(RenderArt(c.image, 2.0), RenderArt(c.mask, 2.0)), c.size);
    const QImage enlarged = OnWhite(WithMask(RenderArt(c.image, 1.0), RenderArt(c.mask, 1.0)), c.size);
    EXPECT_EQ(DifferingPixels(drawn, sharp), 0) << c.image << ": drawn one to one from the 2x picture";
    // The margin is 5 % of the logical area; for 94x59 that is 5546 / 20 = 277 pixels.
    EXPECT_GT(DifferingPixels(drawn, enlarged), c.size.width() * c.size.height() / 20)
        << c.image << ": an enlarged 1x picture would look different";
  }
}

TEST(HighDpi, ButtonsTakeTheLogicalSizeOfTheirPictures) {
  CMmtImgButton raise;
  ASSERT_TRUE(raise.AttachSprites(10, 20, art::kRaise));
  EXPECT_EQ(raise.geometry(), QRect(10, 20, 94, 59));
  CImageButton pencil(QStringLiteral("PENCIL"));
  pencil.resize(36, 36);
  pencil.show();  // lays the picture out
  ASSERT_TRUE(pencil.HasImage());
  // The picture rectangle stays at 24x24 logical pixels, centred in the 36x36 button, which leaves
  // 6 on each side.
  EXPECT_EQ(pencil.ImageRect().size(), QSize(24, 24));
  EXPECT_EQ(pencil.ImageRect().center(), QRect(0, 0, 36, 36).center());
}

TEST(HighDpi, ReadoutSurfacesCarryTheRatio) {
  CColorStrCtl text(QStringLiteral("1.234 m "), Qt::AlignRight | Qt::AlignVCenter);
  text.resize(225, 43);
  text.Prepare();
  text.SetText(QStringLiteral("1.234 m "));
  // 225 wide less two pixels at each border gives 221, the same inset the right-aligned test in
  // picture_button_test checks.
  EXPECT_EQ(text.TextRect().width(), 221) << "layout stays in logical pixels";
  CBattStatus gauge;
  EXPECT_EQ(gauge.size(), QSize(CBattStatus::kWidth, CBattStatus::kHeight));
  gauge.RenderGauge();
  EXPECT_EQ(gauge.Gauge().Width(), CBattStatus::kWidth);
  // Width() reports logical pixels, while the image behind it is twice as large and tagged with
  // ratio 2.
  EXPECT_EQ(gauge.Gauge().Image().size(), QSize(CBattStatus::kWidth, CBattStatus::kHeight) * 2);
  EXPECT_DOUBLE_EQ(gauge.Gauge().Image().devicePixelRatio(), 2.0);
}

}  // namespace

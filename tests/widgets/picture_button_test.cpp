/*
 * Tests the button art and the widgets that draw it: the size, mask and colour of each SVG
 * picture, loading and drawing through CSpriteDraw, CMmtImgButton geometry with its press,
 * release, drag-off and disabled behaviour, the inset and colours of CColorStrCtl, and word
 * pictures that follow SetArtLanguage. RenderTransparent captures a widget on a transparent image,
 * so any pixel the widget does not paint keeps alpha 0. ButtonRig parks each button at a known
 * rectangle first, so a test can tell whether AttachSprites moved it.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "widgets/art.h"
#include "widgets/color.h"
#include "widgets/color_str_ctl.h"
#include "widgets/mmt_img_button.h"
#include "widgets/sprite_draw.h"

namespace {

// Only DrawChildren is passed, without DrawWindowBackground, so no background fill hides what the
// widget itself paints.
QImage RenderTransparent(QWidget& w) {
  QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

struct SizeCase {
  SMmtArt art;
  QSize size;
};

// Each set shares one mask across its normal, pressed and disabled pictures, so all three must
// match the mask's size.
TEST(Art, EveryButtonPictureHasItsSizeAndSharesItsMask) {
  for (const SizeCase& c : {SizeCase{art::kRaise, {94, 59}}, SizeCase{art::kStop, {94, 59}},
                            SizeCase{art::kLower, {94, 59}}, SizeCase{art::kLevelUp, {85, 42}},
                            SizeCase{art::kLevelDown, {85, 42}}, SizeCase{art::kSnap, {78, 61}}}) {
    for (const char* picture : {c.art.normal, c.art.pressed, c.art.disabled}) {
      CSpriteDraw sprite;
      ASSERT_TRUE(sprite.LoadSprite(picture, c.art.mask)) << picture;
      EXPECT_EQ(QSize(sprite.Width(), sprite.Height()), c.size) << picture;
      // The mask cuts the corner: the screen shows through there, not in the middle.
      EXPECT_EQ(sprite.Picture().pixelColor(0, c.size.height() - 1).alpha(), 0) << picture;
      // The centre must be fully opaque, so the mask shows the picture there.
      EXPECT_EQ(sprite.Picture().pixelColor(c.size.width() / 2, c.size.height() / 2).alpha(), 255) << picture;
    }
  }
  struct Plain {
    const char* path;
    QSize size;
  };
  // These pictures are drawn without a mask, so only their rendered size is checked.
  for (const Plain& p : {Plain{art::kRunIdle, {243, 61}}, Plain{art::kRunRunning, {243, 61}},
                         Plain{art::kLogo, {24, 24}}, Plain{art::kRodRaising, {32, 31}},
                         Plain{art::kRodLowering, {32, 31}}, Plain{art::kRodRest, {32, 31}},
                         Plain{art::kBattBlue, {85, 18}}, Plain{art::kBattGrey, {85, 18}}}) {
    EXPECT_EQ(RenderArt(p.path).size(), p.size) << p.path;
  }
}

TEST(Art, DisabledPicturesAreGrey) {
  for (const SMmtArt& a : {art::kRaise, art::kStop, art::kLower, art::kLevelUp, art::kLevelDown, art::kSnap}) {
    const QImage image = RenderArt(a.disabled);
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // A pixel counts as coloured when its channels spread by more than 24; a grey pixel has
        // channels that are almost equal.
        coloured += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 24;
      }
    EXPECT_EQ(coloured, 0) << a.disabled;
    // The normal picture must be clearly saturated at the same spot, so the disabled check is not
    // passed trivially by art that is grey anyway.
    const QColor normal = RenderArt(a.normal).pixelColor(image.width() / 2, 8);
    EXPECT_GT(normal.saturation(), 100) << a.normal;
  }
}

TEST(SpriteDraw, MissingOrMismatchedPicturesLeaveItInvalid) {
  CSpriteDraw sprite;
  EXPECT_FALSE(sprite.LoadSprite(art::kRaise.normal, art::kLevelUp.mask));  // 94x59 over 85x42
  EXPECT_FALSE(sprite.IsValid());
  EXPECT_EQ(sprite.Width(), 0);
  // A path that names no resource fails the load, whether it is given as the picture or as the
  // mask.
  EXPECT_FALSE(sprite.LoadSprite(":/art/nothing.svg", art::kRaise.mask));
  EXPECT_FALSE(sprite.LoadSprite(art::kRaise.normal, ":/art/nothing.svg"));
  EXPECT_FALSE(sprite.IsValid());
  QImage target(10, 10, QImage::Format_RGB32);
  target.fill(Qt::white);
  QPainter painter(&target);
  // Drawing an invalid sprite paints nothing, so the white fill survives.
  sprite.DrawSprite(painter, 0, 0);
  painter.end();
  EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::white));
}

TEST(SpriteDraw, DrawsThroughItsMask) {
  CSpriteDraw run;
  ASSERT_TRUE(run.LoadSprite(art::kRunRunning, art::kRunMask));
  QImage target(243, 61, QImage::Format_RGB32);
  target.fill(Qt::white);
  QPainter painter(&target);
  run.DrawSprite(painter, 0, 0);
  painter.end();
  EXPECT_EQ(target.pixelColor(120, 30), QColor(Qt::white));  // the frame's inside shows through
  EXPECT_GT(target.pixelColor(120, 3).red(), 150);          // the frame itself is red
  // High red with low green at the frame's edge means red, not white or grey.
  EXPECT_LT(target.pixelColor(120, 3).green(), 120);
}

// The button is a child of a 300x200 parent and starts at 5,5,40,40, so each test can see whether
// AttachSprites moved and resized it.
struct ButtonRig {
  QWidget parent;
  CMmtImgButton button{&parent};
  ButtonRig() {
    parent.resize(300, 200);
    button.setGeometry(5, 5, 40, 40);  // the template's rectangle
    parent.show();
  }
};

TEST(MmtImgButton, TakesThePicturesSizeAtItsPlace) {
  ButtonRig rig;
  // The x argument works out to 10; the button moves to (10, 20) and takes the 94x59 size of the
  // picture.
  ASSERT_TRUE(rig.button.AttachSprites(260 - 250, 20, art::kRaise));
  EXPECT_TRUE(rig.button.IsReady());
  EXPECT_EQ(rig.button.geometry(), QRect(10, 20, 94, 59));
}

TEST(MmtImgButton, MismatchedPicturesLeaveItBlankWhereItWas) {
  ButtonRig rig;
  // The pressed picture is paired with the 85x42 LevelUp mask against a 94x59 picture, so the load
  // fails and the button keeps its old rectangle.
  EXPECT_FALSE(rig.button.AttachSprites(10, 20, art::kRaise.normal, art::kRaise.mask, art::kRaise.pressed,
                                        art::kLevelUp.mask, art::kRaise.disabled, art::kRaise.mask));
  EXPECT_FALSE(rig.button.IsReady());
  EXPECT_EQ(rig.button.geometry(), QRect(5, 5, 40, 40));
  const QImage image = RenderTransparent(rig.button);
  EXPECT_EQ(image.pixelColor(20, 20).alpha(), 0);  // nothing painted
}

TEST(MmtImgButton, PressShowsPressedReleaseOverItClicksOnce) {
  ButtonRig rig;
  ASSERT_TRUE(rig.button.AttachSprites(10, 20, art::kRaise));
  QSignalSpy clicks(&rig.button, &QAbstractButton::clicked);
  // (47, 8) lies near the top centre of the 94x59 face, where the normal and pressed pictures
  // differ.
  const QColor normal = RenderTransparent(rig.button).pixelColor(47, 8);
  QTest::mousePress(&rig.button, Qt::LeftButton, {}, QPoint(47, 30));
  EXPECT_TRUE(rig.button.IsPressedShown());
  const QColor pressed = RenderTransparent(rig.button).pixelColor(47, 8);
  EXPECT_NE(pressed, normal);
  // A click needs the release; the press alone only changes the picture.
  EXPECT_EQ(clicks.count(), 0);  // nothing on press
  QTest::mouseRelease(&rig.button, Qt::LeftButton, {}, QPoint(47, 30));
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_FALSE(rig.button.IsPressedShown());
  EXPECT_EQ(RenderTransparent(rig.button).pixelColor(47, 8), normal);
}

TEST(MmtImgButton, DragOffAndReleaseSendsNoClick) {
  ButtonRig rig;
  ASSERT_TRUE(rig.button.AttachSprites(10, 20, art::kLower));
  QSignalSpy clicks(&rig.button, &QAbstractButton::clicked);
  const QColor normal = RenderTransparent(rig.button).pixelColor(47, 8);
  QTest::mousePress(&rig.button, Qt::LeftButton, {}, QPoint(47, 30));
  // The hand-built event carries LeftButton as held, as a real drag does, so the button sees the
  // press leave its area.
  QTest::mouseMove(&rig.button, QPoint(200, 150));
  QMouseEvent move(QEvent::MouseMove, QPointF(200, 150), rig.button.mapToGlobal(QPointF(200, 150)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&rig.button, &move);
  EXPECT_FALSE(rig.button.IsPressedShown());
  QTest::mouseRelease(&rig.button, Qt::LeftButton, {}, QPoint(200, 150));
  EXPECT_EQ(clicks.count(), 0);
  // After the drag off, the normal face is back and the release far away sent no click.
  EXPECT_EQ(RenderTransparent(rig.button).pixelColor(47, 8), normal);
}

TEST(MmtImgButton, DisabledShowsGreyAndNeverClicks) {
  ButtonRig rig;
  ASSERT_TRUE(rig.button.AttachSprites(10, 20, art::kStop));
  // Disabled before any press, so the press must neither show the pressed picture nor lead to a
  // click.
  rig.button.setEnabled(false);
  QSignalSpy clicks(&rig.button, &QAbstractButton::clicked);
  QTest::mousePress(&rig.button, Qt::LeftButton, {}, QPoint(47, 30));
  EXPECT_FALSE(rig.button.IsPressedShown());
  QTest::mouseRelease(&rig.button, Qt::LeftButton, {}, QPoint(47, 30));
  EXPECT_EQ(clicks.count(), 0);
  const QColor face = RenderTransparent(rig.button).pixelColor(47, 8);
  // The face is the disabled picture itself, low in saturation and equal to it at the same pixel.
  EXPECT_LT(face.saturation(), 24);
  EXPECT_EQ(face, RenderArt(art::kStop.disabled).pixelColor(47, 8));
}

TEST(MmtImgButton, TakesNoKeyboardFocus) {
  ButtonRig rig;
  ASSERT_TRUE(rig.button.AttachSprites(10, 20, art::kRaise));
  // Neither keyboard focus nor auto-repeat: clicks come only from a press and release with the
  // mouse.
  EXPECT_EQ(rig.button.focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(rig.button.autoRepeat());
}

// ---- coloured text ----------------------------------------------------------

int FirstDarkColumnFromRight(const QImage& image) {
  // Scans the columns from right to left and returns the first that holds a pixel with lightness
  // below 128, or -1 if no column does.
  for (int x = image.width() - 1; x >= 0; --x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y).lightness() < 128) return x;
  return -1;
}

TEST(ColorStrCtl, RightAlignedTextKeepsTwoPixelsFromTheBorder) {
  QWidget parent;
  // A "|" glyph is a thin bar, so its darkest column marks where the text ends.
  CColorStrCtl label("|", Qt::AlignRight | Qt::AlignVCenter, &parent);
  label.setGeometry(0, 0, 100, 30);
  QFont font("Liberation Sans");
  font.setPixelSize(20);
  label.SetCtlFont(&font);
  label.Prepare();
  // Right alignment insets the text by two pixels at each side: 100 wide becomes 96 starting at x
  // 2, and the height is left alone.
  EXPECT_EQ(label.TextRect(), QRect(2, 0, 96, 30));
  const int x = FirstDarkColumnFromRight(RenderTransparent(label));
  // The bar must end within the inset rectangle, whose last column is 97.
  EXPECT_GE(x, 94);
  EXPECT_LE(x, 97);

  CColorStrCtl centred("|", Qt::AlignCenter, &parent);
  centred.setGeometry(0, 0, 100, 30);
  centred.Prepare();
  // Centred text gets no inset.
  EXPECT_EQ(centred.TextRect(), QRect(0, 0, 100, 30));
  CColorStrCtl byExtra("|", Qt::AlignLeft, &parent);
  byExtra.setGeometry(0, 0, 100, 30);
  // Passing AlignHCenter to Prepare counts as centring even though the label was built
  // left-aligned, so there is no inset either.
  byExtra.Prepare(Qt::AlignHCenter);
  EXPECT_EQ(byExtra.TextRect(), QRect(0, 0, 100, 30));
}

TEST(ColorStrCtl, ColoursAndTextShowAtOnce) {
  QWidget parent;
  CColorStrCtl label("制御装置", Qt::AlignCenter, &parent);
  label.setGeometry(0, 0, 108, 24);
  label.Prepare();
  // The text colour starts black and the background starts white, as the pixel at (1, 1) shows.
  EXPECT_EQ(label.TextColor(), MakeColorRef(0, 0, 0));
  EXPECT_EQ(RenderTransparent(label).pixelColor(1, 1), QColor(Qt::white));
  // With the text now empty, the colour at the centre can only come from the fill, so the colour
  // given reaches the background and the text is replaced at once.
  label.SetTextColored("", MakeColorRef(0, 85, 0));
  EXPECT_EQ(RenderTransparent(label).pixelColor(54, 12), QColor(0, 85, 0));
  EXPECT_TRUE(label.Text().isEmpty());
  // Without a surface it still draws, straight onto the screen.
  CColorStrCtl bare("x", Qt::AlignLeft, &parent);
  bare.setGeometry(0, 0, 20, 20);
  bare.SetBkColor(MakeColorRef(255, 0, 0));
  // No Prepare was called on `bare`, yet the red background is still painted.
  EXPECT_EQ(RenderTransparent(bare).pixelColor(10, 10), QColor(255, 0, 0));
}

}  // namespace

namespace {

// Each word picture rendered under English must differ from the default rendering, while French
// and Japanese must match it. The camera picture has no words and stays the same under every
// language, and clearing the language gives back exactly the picture taken first.
TEST(Art, WordsOnTheButtonsFollowTheScreensLanguage) {
  const QImage japanese = RenderArt(art::kRaise.normal);
  const QImage camera = RenderArt(art::kSnap.normal);
  struct SCase { const char* language; bool english; };
  for (const SCase& c : {SCase{"en", true}, SCase{"fr", false}, SCase{"ja", false}}) {
    SetArtLanguage(QString::fromLatin1(c.language));
    for (const SMmtArt& set : {art::kRaise, art::kStop, art::kLower, art::kLevelUp, art::kLevelDown}) {
      for (const char* picture : {set.normal, set.pressed, set.disabled}) {
        const QImage shown = RenderArt(picture);
        // The default rendering is taken between two calls, so the rest of the loop keeps running
        // under c.language.
        SetArtLanguage(QString());
        const QImage drawn = RenderArt(picture);
        SetArtLanguage(QString::fromLatin1(c.language));
        ASSERT_FALSE(shown.isNull()) << c.language << " " << picture;
        // Whatever the language, the size stays the same so the set's shared mask still fits.
        EXPECT_EQ(shown.size(), drawn.size()) << c.language << " " << picture << ": same mask fits";
        EXPECT_EQ(shown != drawn, c.english) << c.language << " " << picture;
      }
    }
    EXPECT_EQ(RenderArt(art::kSnap.normal), camera) << c.language << ": a picture without words stays";
  }
  SetArtLanguage(QString());
  // Switching languages back and forth leaves no trace in the default pictures.
  EXPECT_EQ(RenderArt(art::kRaise.normal), japanese);
}

}  // namespace

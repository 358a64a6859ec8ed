/*
 * Tests for the widget library's controls, drawn offscreen. They cover coloured-face buttons in
 * set-only and toggle modes, and image buttons whose captions split into a picture, a layout and
 * text. They also cover the integer and decimal edits with their error codes, the colour text
 * label and the eight-colour combo box. Most checks render a widget into an image through Grab and
 * read single pixels from it.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

#include "widgets/button_colours.h"
#include "widgets/color.h"
#include "widgets/color_face_button.h"
#include "widgets/color_text_ctl.h"
#include "widgets/edit_dbl.h"
#include "widgets/edit_long.h"
#include "widgets/image_button.h"
#include "widgets/unit_color_cb.h"

namespace {

// The image is pre-filled with magenta, so any pixel the widget leaves unpainted shows as magenta
// instead of matching by chance.
QImage Grab(QWidget& w) {
  QImage image(w.size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  w.render(&image);
  return image;
}

constexpr ColorRef kNormalFace = MakeColorRef(0, 85, 0);
constexpr ColorRef kCheckedFace = MakeColorRef(0, 255, 0);

// The button is parented and shown so that it paints. Focus drawing is off so that no focus mark
// lands on the sampled pixel.
struct FaceRig {
  QWidget parent;
  CColorFaceButton button{"低 速", &parent};
  explicit FaceRig(bool setOnly) {
    parent.resize(200, 100);
    button.setGeometry(10, 10, 75, 32);
    button.SetSetOnly(setOnly);
    button.SetDrawFocus(false);
    button.SetFaceColors(kNormalFace, kCheckedFace);
    button.SetTextColors(MakeColorRef(224, 224, 224), MakeColorRef(0, 0, 0));
    parent.show();
  }
  // Pixel (37, 4) lies at the middle of the 75-pixel width, just inside the edge and clear of the
  // text.
  QColor Face() { return Grab(button).pixelColor(37, 4); }
};

TEST(ColorFaceButton, FacesForNormalCheckedAndDisabled) {
  FaceRig rig(true);
  EXPECT_EQ(rig.Face(), ToQColor(kNormalFace));
  rig.button.SetCheck(true);
  EXPECT_EQ(rig.Face(), ToQColor(kCheckedFace));
  // Raised edge when normal, sunken when checked: the top-left pixel tells.
  EXPECT_EQ(Grab(rig.button).pixel(0, 0), ButtonColours().darkShadow.rgb());
  rig.button.SetCheck(false);
  EXPECT_EQ(Grab(rig.button).pixel(0, 0), ButtonColours().highlight.rgb());
  rig.button.setEnabled(false);
  // Disabled, the face falls back to the standard button face whatever colours were set.
  EXPECT_EQ(rig.Face().rgb(), ButtonColours().face.rgb());
}

TEST(ColorFaceButton, SetOnlyStaysCheckedAndDragOffUndoesThePress) {
  FaceRig rig(true);
  QSignalSpy clicks(&rig.button, &QAbstractButton::clicked);
  // (30, 15) lies inside the 75 × 32 button.
  QTest::mouseClick(&rig.button, Qt::LeftButton, {}, QPoint(30, 15));
  EXPECT_TRUE(rig.button.GetCheck());
  EXPECT_EQ(clicks.count(), 1);
  QTest::mouseClick(&rig.button, Qt::LeftButton, {}, QPoint(30, 15));
  EXPECT_TRUE(rig.button.GetCheck());  // already set: stays
  EXPECT_EQ(clicks.count(), 2);

  rig.button.SetCheck(false);
  QTest::mousePress(&rig.button, Qt::LeftButton, {}, QPoint(30, 15));
  EXPECT_TRUE(rig.button.GetCheck());  // checked on press
  // The release at (150, 80) is outside the button: the check made on press is undone and no click
  // is emitted.
  QTest::mouseRelease(&rig.button, Qt::LeftButton, {}, QPoint(150, 80));
  EXPECT_FALSE(rig.button.GetCheck());  // released off it: undone
  EXPECT_EQ(clicks.count(), 2);

  // A press that changed nothing has nothing to undo.
  rig.button.SetCheck(true);
  // Pressing an already-checked set-only button changes nothing, so a release outside leaves it
  // checked.
  QTest::mousePress(&rig.button, Qt::LeftButton, {}, QPoint(30, 15));
  QTest::mouseRelease(&rig.button, Qt::LeftButton, {}, QPoint(150, 80));
  EXPECT_TRUE(rig.button.GetCheck());
}

TEST(ColorFaceButton, ToggleAlternatesWithEachPress) {
  FaceRig rig(false);
  for (bool expected : {true, false, true}) {
    QTest::mouseClick(&rig.button, Qt::LeftButton, {}, QPoint(30, 15));
    EXPECT_EQ(rig.button.GetCheck(), expected);
  }
  // In toggle mode the press flips the check at once, from true to false after three clicks.
  // Releasing outside at (-20, -20) restores it.
  QTest::mousePress(&rig.button, Qt::LeftButton, {}, QPoint(30, 15));
  EXPECT_FALSE(rig.button.GetCheck());
  QTest::mouseRelease(&rig.button, Qt::LeftButton, {}, QPoint(-20, -20));
  EXPECT_TRUE(rig.button.GetCheck());
}

TEST(ImageButton, CaptionsSplitIntoPictureLayoutAndText) {
  struct Case {
    const char* caption;
    SImageCaption parsed;
  };
  // The layout is 0 for L, 1 for R, 2 for U, 3 for D and 4 otherwise. A single letter counts only
  // when text follows it. An unknown single letter is dropped, a longer word or an empty text
  // keeps the rest as text, and text after the second comma is kept whole.
  for (const Case& c : {Case{"PENCIL", {"PENCIL", 4, ""}},
                        Case{"PENCIL,R,Edit", {"PENCIL", 1, "Edit"}},
                        Case{"PENCIL,L,Edit", {"PENCIL", 0, "Edit"}},
                        Case{"PENCIL,U,編集", {"PENCIL", 2, "編集"}},
                        Case{"PENCIL,D,Edit,more", {"PENCIL", 3, "Edit,more"}},
                        Case{"PENCIL,X,Edit", {"PENCIL", 4, "Edit"}},
                        Case{"PENCIL,Edit", {"PENCIL", 4, "Edit"}},
                        Case{"PENCIL,R,", {"PENCIL", 4, "R,"}},
                        Case{"PENCIL,RR,Edit", {"PENCIL", 4, "RR,Edit"}},
                        Case{",R,Edit", {"", 1, "Edit"}}}) {
    EXPECT_EQ(CImageButton::ParseCaption(QString::fromUtf8(c.caption)), c.parsed) << c.caption;
  }
}

TEST(ImageButton, EveryPictureOfTheScreenAndTheScanSetupExists) {
  struct Case {
    const char* name;
    QSize size;
  };
  for (const Case& c : {Case{"PENCIL", {24, 24}}, Case{"ENTLBTN", {19, 23}}, Case{"PRECMOV", {25, 11}},
                        Case{"DEP_ZERO", {45, 16}}, Case{"MOV_U", {24, 24}}, Case{"MOV_D", {24, 24}},
                        Case{"MOV_L", {24, 24}}, Case{"MOV_R", {24, 24}}, Case{"CIR_REDU", {28, 28}},
                        Case{"CIR_MAGN", {28, 28}}}) {
    CImageButton button(c.name);
    button.resize(36, 36);
    EXPECT_TRUE(button.HasImage()) << c.name;
    EXPECT_EQ(button.ImageRect().size(), c.size) << c.name;
  }
  // An unknown picture name leaves the button without an image.
  CImageButton none("NO_SUCH_PICTURE");
  EXPECT_FALSE(none.HasImage());
}

TEST(ImageButton, PictureCentredAndGreyWhenDisabled) {
  QWidget parent;
  CImageButton pencil("PENCIL", &parent);
  pencil.setGeometry(0, 0, 36, 36);
  parent.show();
  // A 24 × 24 picture centred in 36 × 36 starts at (36 - 24) / 2 = 6.
  EXPECT_EQ(pencil.ImageRect(), QRect(6, 6, 24, 24));
  // Counts strongly saturated pixels in the picture area; the disabled drawing turns the picture
  // grey, so none should remain.
  auto colourful = [](const QImage& image) {
    int n = 0;
    for (int y = 6; y < 30; ++y)
      for (int x = 6; x < 30; ++x) n += image.pixelColor(x, y).saturation() > 80;
    return n;
  };
  EXPECT_GT(colourful(Grab(pencil)), 20);
  pencil.setEnabled(false);
  EXPECT_EQ(colourful(Grab(pencil)), 0);
  // Held down: the picture moves one pixel right and down.
  pencil.setEnabled(true);
  const QImage up = Grab(pencil);
  pencil.setDown(true);
  const QImage down = Grab(pencil);
  EXPECT_EQ(down.copy(7, 7, 24, 24), up.copy(6, 6, 24, 24));
}

TEST(ImageButton, PictureBesideItsText) {
  QWidget parent;
  CImageButton edit("PENCIL,R,Edit", &parent);
  edit.setGeometry(0, 0, 120, 36);
  ASSERT_TRUE(edit.HasImage());
  // Text, a one-pixel gap, then the picture.
  EXPECT_EQ(edit.ImageRect().left(), edit.TextRect().right() + 2);  // text, 1 pixel, picture
  CImageButton above("PENCIL,U,Edit", &parent);
  above.setGeometry(0, 0, 120, 60);
  EXPECT_EQ(above.TextRect().top(), above.ImageRect().bottom() + 2);
  // Without its pictures the button shows its text.
  CImageButton missing("NOTHING,R,Edit", &parent);
  missing.setGeometry(0, 0, 120, 36);
  EXPECT_FALSE(missing.HasImage());
  EXPECT_FALSE(missing.TextRect().isEmpty());
}

// The error codes as these cases show them: 0 is good, 1 is not a number, 2 is empty and 3 is
// above the upper limit. On error GetValue returns 0 while Value keeps the last good value.
TEST(EditLong, ValueErrorsAndWrappingNumbers) {
  CEditLong edit;
  edit.SetLimits(35, 10000);
  edit.SetValue(40);
  EXPECT_EQ(edit.text(), "40");
  EXPECT_EQ(edit.GetValue(true), 40);
  EXPECT_EQ(edit.Error(), 0);
  // 4294967331 is 2^32 + 35, the lower limit plus a full 32-bit turn.
  edit.setText("4294967331");  // would wrap to 35
  EXPECT_EQ(edit.GetValue(true), 0);
  EXPECT_EQ(edit.Error(), 3);
  EXPECT_EQ(edit.Value(), 40);  // the last good value is kept
  edit.setText("-");
  EXPECT_EQ(edit.GetValue(false), 0);
  EXPECT_EQ(edit.Error(), 1);
  EXPECT_EQ(edit.text(), "-");  // never corrected in the field
  edit.setText("");
  edit.GetValue(true);
  EXPECT_EQ(edit.Error(), 2);
  edit.setText("１２");  // full-width digits are not digits here
  edit.GetValue(false);
  EXPECT_EQ(edit.Error(), 1);

  EXPECT_TRUE(edit.SetFormat("%05d"));
  edit.SetValue(42);
  EXPECT_EQ(edit.text(), "00042");
  // Only a format with one integer conversion is taken. String, float, %n, precision, a second
  // conversion, a literal %% and an empty format are refused, and a refused format leaves the last
  // good one in use.
  for (const char* bad : {"%s", "%d%d", "%n", "%f", "%.2d", "%d %%", ""}) {
    EXPECT_FALSE(edit.SetFormat(bad)) << bad;
  }
  edit.SetValue(7);
  EXPECT_EQ(edit.text(), "00007");
}

// The default format shows three decimals.
TEST(EditDbl, DepthEntryRange) {
  CEditDbl edit;
  edit.SetLimits(-2.4, 2.4);
  edit.SetValue(1.5);
  EXPECT_EQ(edit.text(), "1.500");
  struct Case {
    const char* text;
    int error;
    double value;
  };
  // Code 4 is below the lower limit. The limits themselves are accepted, surrounding spaces are
  // ignored, and "+." or two points are not numbers.
  for (const Case& c : {Case{"2.400", 0, 2.4}, Case{"2.401", 3, 0}, Case{"-2.5", 4, 0},
                        Case{" .25 ", 0, 0.25}, Case{"+.", 1, 0}, Case{"0.2.5", 1, 0}}) {
    edit.setText(c.text);
    EXPECT_DOUBLE_EQ(edit.GetValue(true), c.value) << c.text;
    EXPECT_EQ(edit.Error(), c.error) << c.text;
  }
  EXPECT_TRUE(edit.SetFormat("%.2f"));
  EXPECT_FALSE(edit.SetFormat("%s"));
  edit.SetValue(0.127);
  // "%.2f" rounds 0.127 up to 0.13.
  EXPECT_EQ(edit.text(), "0.13");
}

TEST(ColorTextCtl, ColoursGoToThePalette) {
  QWidget parent;
  CColorTextCtl label("(888:888) dia 888", &parent, Qt::AlignCenter);
  label.setGeometry(0, 0, 160, 20);
  parent.show();
  // With no colours set, the background is white.
  EXPECT_EQ(Grab(label).pixelColor(1, 1), QColor(Qt::white));
  label.SetBkColor(MakeColorRef(0, 0, 255));
  label.SetTextColor(MakeColorRef(255, 255, 0));
  EXPECT_EQ(Grab(label).pixelColor(1, 1), QColor(0, 0, 255));
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 255, 0));
}

TEST(UnitColorCb, EightCircleColoursAsSwatches) {
  QWidget parent;
  CUnitColorCb box(&parent);
  box.SetHeights(38, 38);
  box.setGeometry(0, 0, 120, box.sizeHint().height());
  box.FillCircleColours();
  // The second fill is ignored because the box already has items, so the count stays 8.
  box.FillCircleColours();  // only when empty
  ASSERT_EQ(box.count(), 8);
  const ColorRef expected[] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00,
                               0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(box.ColorAt(i), expected[i]) << i;
  EXPECT_EQ(box.sizeHint().height(), 44);
  parent.show();
  // ColorRef 0x0000FF shows as red, so this type keeps red in its low byte.
  box.setCurrentIndex(4);  // red
  const QImage image = Grab(box);
  EXPECT_EQ(image.pixelColor(20, box.height() / 2), QColor(255, 0, 0));

  // The list items are drawn by the same code, 2 pixels inside the item.
  QImage item(50, 38, QImage::Format_RGB32);
  item.fill(Qt::white);
  QPainter painter(&item);
  // The swatch fills the item rect inset by 2 pixels: in 50 × 38, pixels 2 to 47 across and 2 to
  // 35 down.
  box.DrawItemContent(painter, item.rect(), 2, false);
  painter.end();
  EXPECT_EQ(item.pixelColor(1, 1), QColor(Qt::white));
  EXPECT_EQ(item.pixelColor(2, 2), QColor(0, 255, 0));
  EXPECT_EQ(item.pixelColor(47, 35), QColor(0, 255, 0));
  EXPECT_EQ(item.pixelColor(48, 36), QColor(Qt::white));
  // The item delegate's height is the 38 passed to SetHeights.
  EXPECT_EQ(box.view()->itemDelegate()->sizeHint(QStyleOptionViewItem(), box.model()->index(0, 0)).height(), 38);
}

}  // namespace

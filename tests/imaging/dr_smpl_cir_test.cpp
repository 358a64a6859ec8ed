/*
 * Tests a drawn circle outline, painted with QPainter onto a 482 x 482 DIB section, covering its
 * default pens, where the outline falls in its ellipse box, colour indices with no table entry,
 * clipping at the square's edge, and how thickness changes reach the pens. Each drawing test
 * builds a circle with LiveCircle, paints it over a plain square, then scans single columns or
 * rows for one exact pixel value. Pixel values put red in the low byte, as the default colour
 * 0x00FFFF shows by matching QColor(255, 255, 0).
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "imaging/crt_dib_section.h"
#include "imaging/dr_smpl_cir.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

// Draws the circle on a white 482 x 482 square and returns it.
void DrawOnWhite(const CDrSmplCir& circle, CCrtDIBSection& square) {
  // A fatal assertion here only returns from this helper, so the calling test goes on and then
  // fails on a blank or missing square.
  ASSERT_TRUE(square.Create(482, 482));
  square.Section().Fill(kWhite);
  QPainter painter(&square.Surface());
  circle.Draw(painter);
}

CDrSmplCir LiveCircle(const SmplCirParam& param, int colourIndex) {
  CDrSmplCir circle;
  // With the centre at 241, 241, the parameter 400 used by most tests gives the box 41..441, which
  // is 200 on each side of the centre.
  circle.SetDisplay({0, 0, 482, 482}, 241, 241);
  circle.SetColour(colourIndex);
  circle.Place(param);
  return circle;
}

bool ColumnHas(const RDIBmpCore& image, int x, std::uint32_t colour) {
  for (int y = 0; y < image.Height(); ++y)
    if (image.PixelAt(x, y) == colour) return true;
  return false;
}

bool RowHas(const RDIBmpCore& image, int y, std::uint32_t colour) {
  for (int x = 0; x < image.Width(); ++x)
    if (image.PixelAt(x, y) == colour) return true;
  return false;
}

TEST(DrSmplCir, StartsYellowAndOnePixelThick) {
  CDrSmplCir circle;
  EXPECT_EQ(circle.Colour(), 0x00FFFFu);
  EXPECT_EQ(circle.Thickness(), 1);
  EXPECT_EQ(circle.CirclePen().width(), 1);
  EXPECT_EQ(circle.CirclePen().color(), QColor(255, 255, 0));
  EXPECT_EQ(circle.ThinPen().width(), 1);
}

TEST(DrSmplCir, OutlineCoversTheBoxWithoutItsRightAndBottomEdges) {
  const CDrSmplCir circle = LiveCircle({0, 0, 0, 360, 241, 400}, 12);  // red
  ASSERT_EQ(circle.EllipseBox(), (SmplCirRect{41, 41, 441, 441}));
  CCrtDIBSection square;
  DrawOnWhite(circle, square);
  const RDIBSection& image = square.Section();
  constexpr std::uint32_t kRed = 0x0000FF;
  EXPECT_TRUE(ColumnHas(image, 41, kRed));
  EXPECT_TRUE(ColumnHas(image, 440, kRed));
  EXPECT_FALSE(ColumnHas(image, 40, kRed));
  EXPECT_FALSE(ColumnHas(image, 441, kRed));
  EXPECT_TRUE(RowHas(image, 41, kRed));
  EXPECT_TRUE(RowHas(image, 440, kRed));
  EXPECT_FALSE(RowHas(image, 40, kRed));
  EXPECT_FALSE(RowHas(image, 441, kRed));
  EXPECT_EQ(image.PixelAt(241, 241), kWhite);  // hollow
}

TEST(DrSmplCir, IndicesOutsideTheTableDrawBlack) {
  // Both indices give colour 0, and the scan of column 41 checks that every pixel there is pure
  // black or white, with no blended edge pixels.
  for (int index : {7, 16}) {
    const CDrSmplCir circle = LiveCircle({0, 0, 0, 360, 241, 400}, index);
    EXPECT_EQ(circle.Colour(), 0u) << index;
    CCrtDIBSection square;
    DrawOnWhite(circle, square);
    EXPECT_TRUE(ColumnHas(square.Section(), 41, 0x000000)) << index;
    for (int y = 0; y < 482; ++y) {
      const std::uint32_t c = square.Section().PixelAt(41, y);
      ASSERT_TRUE(c == 0 || c == kWhite) << index << " row " << y;
    }
  }
}

TEST(DrSmplCir, CircleHalfOutsideTheSquareIsClipped) {
  const CDrSmplCir circle = LiveCircle({0, 0, 0, 48, 241, 400}, 15);
  EXPECT_EQ(circle.EllipseBox().left, -236);
  CCrtDIBSection square;
  square.Create(482, 482);
  // A black background lets the outline from index 15 stand out as 0xFFFFFF.
  square.Section().Fill(0);
  {
    QPainter painter(&square.Surface());
    circle.Draw(painter);
  }
  EXPECT_TRUE(ColumnHas(square.Section(), 163, 0xFFFFFF));   // right edge at -236 + 400 - 1
  EXPECT_FALSE(ColumnHas(square.Section(), 164, 0xFFFFFF));
  EXPECT_TRUE(ColumnHas(square.Section(), 0, 0xFFFFFF));
}

// Stops at the end of the first red run, so only the left arc on row 240 is counted and the right
// arc is not.
int RedRunOnMiddleRowFromLeft(const RDIBmpCore& image) {
  int run = 0;
  for (int x = 0; x < image.Width(); ++x) {
    if (image.PixelAt(x, 240) == 0x0000FF) ++run;
    else if (run) break;
  }
  return run;
}

TEST(DrSmplCir, ThicknessOutsideOneToNineIsIgnored) {
  CDrSmplCir circle = LiveCircle({0, 0, 0, 360, 241, 400}, 12);
  // Values 0, 10 and -3 are dropped, and the thickness and pen width keep their previous values.
  circle.SetThickness(0, true);
  EXPECT_EQ(circle.Thickness(), 1);
  circle.SetThickness(5, true);
  EXPECT_EQ(circle.Thickness(), 5);
  EXPECT_EQ(circle.CirclePen().width(), 5);
  EXPECT_EQ(circle.ThinPen().width(), 1);
  circle.SetThickness(10, true);
  circle.SetThickness(-3, true);
  EXPECT_EQ(circle.Thickness(), 5);
  EXPECT_EQ(circle.CirclePen().width(), 5);

  CCrtDIBSection square;
  DrawOnWhite(circle, square);
  EXPECT_EQ(RedRunOnMiddleRowFromLeft(square.Section()), 5);
}

TEST(DrSmplCir, ThicknessWithoutRebuildWaitsForTheNextPens) {
  CDrSmplCir circle = LiveCircle({0, 0, 0, 360, 241, 400}, 12);
  // Passing false stores 3 but leaves the pens alone, and the next SetColour rebuilds both pens
  // with width 3 and the blue of index 9.
  circle.SetThickness(3, false);
  EXPECT_EQ(circle.Thickness(), 3);
  EXPECT_EQ(circle.CirclePen().width(), 1);
  circle.SetColour(9);
  EXPECT_EQ(circle.CirclePen().width(), 3);
  EXPECT_EQ(circle.CirclePen().color(), QColor(0, 0, 255));
  EXPECT_EQ(circle.ThinPen().color(), QColor(0, 0, 255));
}

}  // namespace

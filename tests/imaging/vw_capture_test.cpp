/*
 * Checks the live capture view. Init sizes a 640×482 ring bitmap and a 482-pixel square placed at
 * the given point. ConvertFrame fills the ring from a raw frame. Compose crops ring columns 79 to
 * 560 into the square, and draws the circle there only while it is visible. Draw and CopySquare
 * hand the square out. Coded frames let each test read back which frame column and row a square
 * pixel came from.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cstring>
#include <vector>

#include "imaging/frame_to_ring_bitmap.h"
#include "imaging/vw_capture.h"

namespace {

// The circle is centred on frame column 360, row 241, with diameter 400. Frame column 360 maps to
// ring column 320 and square column 241, so the expected ellipse box is 241 ± 200.
constexpr SmplCirParam kCentred{0, 0, 0, 360, 241, 400};
// Index 14 is expected to give the COLORREF 0x00FFFF (yellow), while index 7 in a later test gives
// 0.
constexpr int kYellowIndex = 14;

// Frame pixels: red = column low byte, blue = column high byte, green = row low byte.
std::vector<std::uint8_t> CodedFrame() {
  std::vector<std::uint8_t> frame(kFrameBufferBytes, 0);
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      // Four bytes per pixel: byte 0 holds the column's low byte, byte 2 its high byte and byte 3
      // the row's low byte, so any converted pixel can be traced back to its source.
      std::uint8_t* p = &frame[static_cast<size_t>(y) * kFrameRowBytes + x * 4];
      p[0] = static_cast<std::uint8_t>(x & 0xFF);
      p[2] = static_cast<std::uint8_t>(x >> 8);
      p[3] = static_cast<std::uint8_t>(y & 0xFF);
    }
  return frame;
}

// Left of frame column 360 red, right of it blue.
std::vector<std::uint8_t> SplitFrame() {
  std::vector<std::uint8_t> frame(kFrameBufferBytes, 0);
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      std::uint8_t* p = &frame[static_cast<size_t>(y) * kFrameRowBytes + x * 4];
      if (x < 360) p[0] = 255;
      else p[2] = 255;
    }
  return frame;
}

int SourceColumn(const RDIBmpCore& image, int x, int y) {
  const std::uint8_t* p = image.Row(y) + x * 3;
  // In a 3-byte square pixel, byte 2 carries the frame column's low byte and byte 0 its high byte,
  // and both are joined back into the frame column.
  return p[2] | (p[0] << 8);
}

TEST(VwCapture, InitCreatesBlackImagesAndTheLiveCircle) {
  CVwCapture view;
  ASSERT_TRUE(view.Init(30, 40, kCentred, kYellowIndex));
  EXPECT_EQ(view.DestRect(), QRect(30, 40, 482, 482));
  EXPECT_EQ(view.RingBitmap().Width(), 640);
  EXPECT_EQ(view.RingBitmap().Height(), 482);
  EXPECT_EQ(view.RingBitmap().PixelAt(639, 481), 0u);
  EXPECT_EQ(view.Square().Width(), 482);
  EXPECT_EQ(view.Circle().EllipseBox(), (SmplCirRect{41, 41, 441, 441}));
  EXPECT_EQ(view.Circle().Colour(), 0x00FFFFu);
  EXPECT_FALSE(view.CircleVisible());
}

TEST(VwCapture, SquareShowsRingColumns79To560) {
  CVwCapture view;
  ASSERT_TRUE(view.Init(0, 0, kCentred, kYellowIndex));
  const std::vector<std::uint8_t> frame = CodedFrame();
  ASSERT_TRUE(view.ConvertFrame(frame));
  view.Compose();
  const RDIBSection& square = view.Square().Section();
  for (int y : {0, 241, 481}) {
    // Ring column c samples frame column c × 9 / 8. Square column 0 is ring column 79, which is
    // frame column 88, and square column 481 is ring column 560, which is frame column 630. The
    // green byte carries the frame row unchanged.
    EXPECT_EQ(SourceColumn(square, 0, y), 79 * 9 / 8);      // ring column 79
    EXPECT_EQ(SourceColumn(square, 481, y), 560 * 9 / 8);   // ring column 560
    EXPECT_EQ(square.Row(y)[241 * 3 + 1], y & 0xFF);
  }
}

TEST(VwCapture, CircleIsDrawnOnlyWhileVisible) {
  CVwCapture view;
  ASSERT_TRUE(view.Init(0, 0, kCentred, kYellowIndex));
  view.Compose();
  auto yellowInColumn41 = [&] {
    for (int y = 0; y < 482; ++y)
      if (view.Square().Section().PixelAt(41, y) == 0x00FFFF) return true;
    return false;
  };
  // Column 41 is the left edge of the ellipse box. With no frame converted the square is black, so
  // any yellow there comes from the circle.
  EXPECT_FALSE(yellowInColumn41());
  view.SetCircleVisible(true);
  view.Compose();
  EXPECT_TRUE(yellowInColumn41());
  // The ring itself stays clean: hiding the circle again restores the picture.
  view.SetCircleVisible(false);
  view.Compose();
  EXPECT_FALSE(yellowInColumn41());
  // Ring column 120 is square column 41, so this checks that the circle never reached the ring
  // bitmap.
  EXPECT_EQ(view.RingBitmap().PixelAt(41 + 79, 241), 0u);
}

TEST(VwCapture, NewCircleFromTheUnitMovesAndRecolours) {
  CVwCapture view;
  ASSERT_TRUE(view.Init(0, 0, kCentred, kYellowIndex));
  view.SetupCircle({5, 0, 0, 48, 241, 400}, 7);
  // Frame column 48 scales to about ring column 43, which is square column −36. The 200-pixel
  // radius then puts the box's left edge at −236, outside the square.
  EXPECT_EQ(view.Circle().EllipseBox().left, -236);
  EXPECT_EQ(view.Circle().Colour(), 0u);
}

TEST(VwCapture, DrawFillsIdleGreyOrCopiesTheSquare) {
  CVwCapture view;
  ASSERT_TRUE(view.Init(10, 20, kCentred, kYellowIndex));
  const std::vector<std::uint8_t> frame = SplitFrame();
  ASSERT_TRUE(view.ConvertFrame(frame));
  QImage target(520, 520, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    QPainter painter(&target);
    view.Draw(painter, false);
  }
  // Idle, the 482-pixel square from (10, 20) to (491, 501) is filled grey, and the pixels just
  // outside it stay white.
  EXPECT_EQ(target.pixelColor(10, 20), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(target.pixelColor(491, 501), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(target.pixelColor(9, 20), QColor(Qt::white));
  EXPECT_EQ(target.pixelColor(492, 501), QColor(Qt::white));
  {
    QPainter painter(&target);
    view.Draw(painter, true);
  }
  // Active, the square is copied there: its left part comes from red frame columns and its right
  // part from blue ones.
  EXPECT_EQ(target.pixelColor(10, 20), QColor(255, 0, 0));
  EXPECT_EQ(target.pixelColor(491, 501), QColor(0, 0, 255));
  EXPECT_EQ(target.pixelColor(9, 20), QColor(Qt::white));
}

TEST(VwCapture, CopySquareIsTheComposedSquareWithTheCircle) {
  CVwCapture view;
  ASSERT_TRUE(view.Init(0, 0, kCentred, kYellowIndex));
  const std::vector<std::uint8_t> frame = SplitFrame();
  ASSERT_TRUE(view.ConvertFrame(frame));
  view.SetCircleVisible(true);
  // No Compose precedes CopySquare, yet the copy is expected to carry the circle and to match the
  // square byte for byte.
  const std::unique_ptr<RDIBitmap> copy = view.CopySquare();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Width(), 482);
  EXPECT_EQ(copy->Height(), 482);
  // Frame column 360 lands on ring column 320, square column 241.
  EXPECT_EQ(copy->PixelAt(200, 10), 0x0000FFu);   // COLORREF: red
  EXPECT_EQ(copy->PixelAt(280, 470), 0xFF0000u);  // blue
  // Pixel for pixel the composed square, circle included.
  const RDIBSection& square = view.Square().Section();
  for (int y = 0; y < 482; ++y) ASSERT_EQ(std::memcmp(copy->Row(y), square.Row(y), 482 * 3), 0) << y;
  int yellow = 0;
  // Columns 36 to 46 around the box's left edge at 41 allow for where the rasterised ellipse
  // crosses row 241.
  for (int x = 36; x <= 46; ++x) yellow += copy->PixelAt(x, 241) == 0x00FFFFu;
  EXPECT_GT(yellow, 0) << "the circle's leftmost point";
  // The copy is the caller's: the square may change under it.
  view.SetCircleVisible(false);
  view.Compose();
  int still = 0;
  for (int x = 36; x <= 46; ++x) still += copy->PixelAt(x, 241) == 0x00FFFFu;
  // The copy keeps its yellow after the square is recomposed without the circle.
  EXPECT_EQ(still, yellow);
}

TEST(VwCapture, WithoutInitNothingIsDrawnOrCopied) {
  CVwCapture view;
  QImage target(10, 10, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    QPainter painter(&target);
    // Before Init, Draw leaves the target untouched and CopySquare returns null.
    view.Draw(painter, true);
  }
  EXPECT_EQ(target.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(view.CopySquare(), nullptr);
}

}  // namespace

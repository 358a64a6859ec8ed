/*
 * Checks that CCrtDIBSection's QImage surface shares its pixels with its Section bitmap, so
 * QPainter drawing lands in the bitmap. It also checks that a failed Create keeps the previous
 * image, that a drawn picture comes through a JPEG write and decode, and that DibAsQImage wraps a
 * heap RDIBitmap for painting.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "imaging/crt_dib_section.h"
#include "imaging/di_bitmap.h"
#include "imaging/dib_bmp_file_jpeg.h"
#include "imaging/dib_qimage.h"
#include "jpeg_test_decode.h"
#include "support/temp_dir.h"

namespace {

TEST(CrtDibSection, PainterDrawsIntoTheSectionPixels) {
  CCrtDIBSection square;
  ASSERT_TRUE(square.Create(361, 10));
  square.Section().Fill(0);
  {
    QPainter painter(&square.Surface());
    painter.fillRect(QRect(0, 0, 361, 1), QColor(255, 0, 0));
    painter.fillRect(QRect(360, 9, 1, 1), QColor(0, 0, 255));
  }
  // 361 * 3 = 1083 bytes, rounded up to a multiple of 4, gives 1084.
  EXPECT_EQ(square.Surface().bytesPerLine(), 1084);
  EXPECT_EQ(square.Surface().constBits(), square.Section().Bits());
  const std::uint8_t* top = square.Section().Row(0);
  // Pixels are stored blue, green, red, so the red fill puts 255 at byte offset 2.
  EXPECT_EQ(top[0], 0);    // blue
  EXPECT_EQ(top[2], 255);  // red
  // PixelAt gives 0x00BBGGRR, so pure blue reads 0x00FF0000.
  EXPECT_EQ(square.Section().PixelAt(360, 9), 0x00FF0000u);  // COLORREF blue
  EXPECT_EQ(square.Section().PixelAt(5, 5), 0u);
}

TEST(CrtDibSection, BadSizeKeepsTheImageAndRecreateRewrapsTheSurface) {
  CCrtDIBSection square;
  EXPECT_TRUE(square.Surface().isNull());
  ASSERT_TRUE(square.Create(8, 8));
  square.Section().Fill(0x00112233);
  // A width of zero is refused, and the 8 by 8 image and its surface stay as they were.
  EXPECT_FALSE(square.Create(0, 10));
  EXPECT_EQ(square.Width(), 8);
  EXPECT_EQ(square.Surface().constBits(), square.Section().Bits());
  EXPECT_EQ(square.Section().PixelAt(7, 7), 0x00112233u);
  ASSERT_TRUE(square.Create(482, 482));
  EXPECT_EQ(square.Surface().width(), 482);
  EXPECT_EQ(square.Surface().constBits(), square.Section().Bits());
}

TEST(CrtDibSection, DrawnPictureIsWhatTheJpegShows) {
  CTempDir dir;
  CCrtDIBSection square;
  ASSERT_TRUE(square.Create(32, 32));
  square.Section().Fill(0);
  {
    QPainter painter(&square.Surface());
    painter.fillRect(QRect(0, 0, 32, 16), QColor(255, 255, 0));  // yellow top half
  }
  const std::string path = (dir.Path() / "drawn.jpg").string();
  ASSERT_TRUE(RDIBmpFileJpeg().Write(square.Section(), path.c_str()));
  const DecodedJpeg decoded = DecodeJpegFile(path);
  ASSERT_TRUE(decoded.ok);
  // JPEG is lossy, so the colours are checked against margins rather than exact values.
  EXPECT_GE(decoded.At(10, 2)[0], 250);
  EXPECT_GE(decoded.At(10, 2)[1], 250);
  EXPECT_LE(decoded.At(10, 2)[2], 5);
  EXPECT_LE(decoded.At(10, 30)[0], 5);
}

TEST(DibQImage, WrapsAHeapBitmapForPainting) {
  RDIBitmap ring;
  ASSERT_TRUE(ring.Create(640, 482));
  ring.Fill(0);
  QImage surface = DibAsQImage(ring);
  ASSERT_FALSE(surface.isNull());
  {
    QPainter painter(&surface);
    painter.fillRect(QRect(639, 481, 1, 1), QColor(0, 255, 0));
  }
  // Green is 0x0000FF00 in either byte order, so this checks only that the painter wrote into
  // ring.
  EXPECT_EQ(ring.PixelAt(639, 481), 0x0000FF00u);
  RDIBitmap none;
  // A bitmap never created wraps to a null image.
  EXPECT_TRUE(DibAsQImage(none).isNull());
}

}  // namespace

#include <gtest/gtest.h>

#include <QPainter>
#include <filesystem>
#include <vector>

#include "imaging/frame_to_ring_bitmap.h"
#include "imaging/vw_capture.h"
#include "jpeg_test_decode.h"
#include "support/temp_dir.h"

namespace {

constexpr SmplCirParam kCentred{0, 0, 0, 360, 241, 400};
constexpr int kYellowIndex = 14;

// Frame pixels: red = column low byte, blue = column high byte, green = row low byte.
std::vector<std::uint8_t> CodedFrame() {
  std::vector<std::uint8_t> frame(kFrameBufferBytes, 0);
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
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
  EXPECT_FALSE(yellowInColumn41());
  view.SetCircleVisible(true);
  view.Compose();
  EXPECT_TRUE(yellowInColumn41());
  // The ring itself stays clean: hiding the circle again restores the picture.
  view.SetCircleVisible(false);
  view.Compose();
  EXPECT_FALSE(yellowInColumn41());
  EXPECT_EQ(view.RingBitmap().PixelAt(41 + 79, 241), 0u);
}

TEST(VwCapture, NewCircleFromTheUnitMovesAndRecolours) {
  CVwCapture view;
  ASSERT_TRUE(view.Init(0, 0, kCentred, kYellowIndex));
  view.SetupCircle({5, 0, 0, 48, 241, 400}, 7);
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
  EXPECT_EQ(target.pixelColor(10, 20), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(target.pixelColor(491, 501), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(target.pixelColor(9, 20), QColor(Qt::white));
  EXPECT_EQ(target.pixelColor(492, 501), QColor(Qt::white));
  {
    QPainter painter(&target);
    view.Draw(painter, true);
  }
  EXPECT_EQ(target.pixelColor(10, 20), QColor(255, 0, 0));
  EXPECT_EQ(target.pixelColor(491, 501), QColor(0, 0, 255));
  EXPECT_EQ(target.pixelColor(9, 20), QColor(Qt::white));
}

TEST(VwCapture, SaveJpegWritesTheComposedSquare) {
  CTempDir dir;
  CVwCapture view;
  ASSERT_TRUE(view.Init(0, 0, kCentred, kYellowIndex));
  const std::vector<std::uint8_t> frame = SplitFrame();
  ASSERT_TRUE(view.ConvertFrame(frame));
  const std::string path = (dir.Path() / "snap.jpg").string();
  ASSERT_TRUE(view.SaveJpeg(path.c_str()));
  const DecodedJpeg decoded = DecodeJpegFile(path);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, 482);
  EXPECT_EQ(decoded.height, 482);
  // Frame column 360 lands on ring column 320, square column 241.
  EXPECT_GE(decoded.At(200, 10)[0], 250);
  EXPECT_LE(decoded.At(200, 10)[2], 5);
  EXPECT_GE(decoded.At(280, 470)[2], 250);
  EXPECT_LE(decoded.At(280, 470)[0], 5);

  EXPECT_FALSE(view.SaveJpeg((dir.Path() / "missing" / "snap.jpg").string().c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
}

TEST(VwCapture, WithoutInitNothingIsDrawnOrSaved) {
  CTempDir dir;
  CVwCapture view;
  QImage target(10, 10, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    QPainter painter(&target);
    view.Draw(painter, true);
  }
  EXPECT_EQ(target.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_FALSE(view.SaveJpeg((dir.Path() / "x.jpg").string().c_str()));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace

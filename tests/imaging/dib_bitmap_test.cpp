/*
 * Checks the two 24-bit bitmap kinds, RDIBitmap and RDIBSection, through their shared RDIBmpCore
 * view. Both store top-down blue-green-red rows padded to four bytes, behind a 40-byte info
 * header. Pixel values are packed as 0x00BBGGRR, so a value's low byte lands in the third byte of
 * its pixel. A Create with an impossible size fails with kErrInvalidSize and leaves the previous
 * image as it was. A good Create replaces the image, and Destroy removes it.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>

#include "imaging/di_bitmap.h"
#include "imaging/dib_section.h"

namespace {

struct StrideCase {
  int width;
  int stride;
};
// Short, stable test names (the default prints the object's bytes).
void PrintTo(const StrideCase& c, std::ostream* os) { *os << c.width << "->" << c.stride; }

class DibStrideTest : public testing::TestWithParam<StrideCase> {};

TEST_P(DibStrideTest, RowsArePaddedToFourBytesInBothKinds) {
  const StrideCase c = GetParam();
  const int height = 7;
  RDIBitmap heap;
  ASSERT_TRUE(heap.Create(c.width, height));
  RDIBSection section;
  ASSERT_TRUE(section.Create(c.width, height));
  for (const RDIBmpCore* image : {static_cast<const RDIBmpCore*>(&heap), static_cast<const RDIBmpCore*>(&section)}) {
    // Stride is width * 3 rounded up to a multiple of 4: 482 * 3 = 1446 becomes 1448, 361 * 3 =
    // 1083 becomes 1084, and 1 * 3 = 3 becomes 4.
    EXPECT_EQ(image->Stride(), c.stride);
    EXPECT_EQ(image->ImageSize(), c.stride * height);
    // Rows follow one another at exactly one stride.
    EXPECT_EQ(image->Row(height - 1) - image->Row(0), c.stride * (height - 1));
    EXPECT_EQ(image->HeaderSize(), 40);
    const DibInfoHeader* h = image->Header();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->size, 40u);
    EXPECT_EQ(h->width, c.width);
    EXPECT_EQ(h->height, -height);  // top-down rows
    EXPECT_EQ(h->planes, 1);
    EXPECT_EQ(h->bitCount, 24);
    EXPECT_EQ(h->xPelsPerMeter, 3779);
  }
  // The heap image keeps header and pixels in one block.
  EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(heap.Header()) + 40, heap.Bits());
}

INSTANTIATE_TEST_SUITE_P(Dib, DibStrideTest,
                         testing::Values(StrideCase{482, 1448}, StrideCase{640, 1920}, StrideCase{361, 1084},
                                         StrideCase{1, 4}, StrideCase{4, 12}),
                         [](const auto& info) { return "width" + std::to_string(info.param.width); });

// Every pixel of the image, padding included, must be writable memory of the image (ASan checks it).
TEST(DibBitmap, WholeImageIsWritableAndPixelsRoundTrip) {
  RDIBitmap image;
  ASSERT_TRUE(image.Create(361, 5));
  // Writes every byte up to ImageSize, so the whole size, padding included, must be allocated.
  std::memset(image.Bits(), 0xAB, static_cast<size_t>(image.ImageSize()));
  image.SetPixel(360, 4, 0x00123456);
  EXPECT_EQ(image.PixelAt(360, 4), 0x00123456u);
  const std::uint8_t* p = image.Row(4) + 360 * 3;
  EXPECT_EQ(p[0], 0x12);  // blue
  EXPECT_EQ(p[1], 0x34);  // green
  EXPECT_EQ(p[2], 0x56);  // red
  image.Fill(0x00808080);
  EXPECT_EQ(image.PixelAt(0, 0), 0x00808080u);
  // 0x000000FF sets only the low byte, which is red and sits in the third byte of the pixel.
  image.Fill(0x000000FF);
  EXPECT_EQ(image.PixelAt(360, 4), 0x000000FFu);
  EXPECT_EQ(image.Row(4)[360 * 3 + 2], 0xFF);
}

struct BadSize {
  int width;
  int height;
};
// Short, stable test names (the default prints the object's bytes).
void PrintTo(const BadSize& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class DibBadSizeTest : public testing::TestWithParam<BadSize> {};

TEST_P(DibBadSizeTest, FailsAndKeepsTheOldImage) {
  const BadSize c = GetParam();
  RDIBitmap heap;
  ASSERT_TRUE(heap.Create(4, 3));
  heap.SetPixel(3, 2, 0x00ABCDEF);
  const std::uint8_t* bits = heap.Bits();
  // Bad sizes are refused before the old image is freed, so the bits pointer, size and pixel all
  // stay as they were.
  EXPECT_FALSE(heap.Create(c.width, c.height));
  EXPECT_EQ(heap.LastError(), RDIBitmap::kErrInvalidSize);
  ASSERT_TRUE(heap.HasImage());
  EXPECT_EQ(heap.Bits(), bits);
  EXPECT_EQ(heap.Width(), 4);
  EXPECT_EQ(heap.Height(), 3);
  EXPECT_EQ(heap.PixelAt(3, 2), 0x00ABCDEFu);

  RDIBSection section;
  ASSERT_TRUE(section.Create(4, 3));
  section.SetPixel(0, 0, 0x00010203);
  EXPECT_FALSE(section.Create(c.width, c.height));
  ASSERT_TRUE(section.HasImage());
  EXPECT_EQ(section.PixelAt(0, 0), 0x00010203u);
}

INSTANTIATE_TEST_SUITE_P(Dib, DibBadSizeTest,
                         testing::Values(BadSize{0, 10}, BadSize{10, 0}, BadSize{-1, 10},
                                         // Too large for the int size fields: refused before anything is freed.
                                         BadSize{100000, 100000}),
                         [](const auto& info) {
                           // Test names allow no '-', so a negative size is spelled as minus1.
                           auto text = [](int v) { return v < 0 ? "minus" + std::to_string(-v) : std::to_string(v); };
                           return text(info.param.width) + "x" + text(info.param.height);
                         });

TEST(DibBitmap, RecreateReplacesTheImageAndClearsTheError) {
  RDIBitmap image;
  EXPECT_FALSE(image.HasImage());
  // A failed first Create leaves no image behind.
  EXPECT_FALSE(image.Create(0, 10));
  EXPECT_EQ(image.LastError(), RDIBitmap::kErrInvalidSize);
  EXPECT_FALSE(image.HasImage());
  ASSERT_TRUE(image.Create(640, 482));
  // A successful Create clears the earlier kErrInvalidSize.
  EXPECT_EQ(image.LastError(), RDIBitmap::kErrNone);
  // The new width of 482 gives 482 * 3 = 1446 bytes, rounded up to a 1448-byte stride.
  ASSERT_TRUE(image.Create(482, 482));
  EXPECT_EQ(image.Width(), 482);
  EXPECT_EQ(image.Stride(), 1448);
  image.Destroy();
  EXPECT_FALSE(image.HasImage());
  EXPECT_EQ(image.Bits(), nullptr);
}

}  // namespace

/*
 * Checks that a depth axis drawn through CBandAxisCanvas gives the same pixels band by band as in
 * one piece. Each canvas covers a few rows of a 24-bit buffer, starting at a given top row. The
 * tests also pin the exact pixels of ticks, the label band's outline and clipped text, using
 * CBoxTextRenderer in place of a font and counting its calls.
 */
#include "imaging/band_axis_canvas.h"

#include <gtest/gtest.h>

#include <vector>

#include "box_text_renderer.h"
#include "imaging/gr_axis_depth.h"

namespace {

constexpr int kW = 120, kH = 140;
// Rows of 3 bytes per pixel rounded up to a multiple of 4: 120 * 3 = 360, which already fits, so
// the stride is 360.
constexpr std::ptrdiff_t kStride = (kW * 3 + 3) / 4 * 4;

CGrAxisDepth TestAxis() {
  CGrAxisDepth axis;
  axis.SetStyle(3, 4, 2);
  axis.SetLabelSize(30, 12);
  axis.SetShortTicks(true);
  axis.Layout({80, 8, 110, 132});
  // (400 000 − 395 000) / 2 500 = 2 rows past the range start, and the test below asserts row 10
  // for it.
  axis.SetRange(395'000, 395'000 + 124 * 2'500);  // long ticks at rows 10, 50, 90, 130
  return axis;
}

std::vector<uint8_t> Compose(int bandRows, CBoxTextRenderer& text) {
  const CGrAxisDepth axis = TestAxis();
  std::vector<uint8_t> canvas(kStride * kH, 0);
  std::vector<uint8_t> band(kStride * bandRows);
  // The last band may be shorter. With 64 rows the bands start at 0, 64 and 128, and the last
  // holds 140 − 128 = 12 rows.
  for (int y0 = 0; y0 < kH; y0 += bandRows) {
    const int rows = std::min(bandRows, kH - y0);
    // The band buffer is reused, so it is cleared before each band is drawn.
    std::fill(band.begin(), band.end(), 0);
    CBandAxisCanvas c(band.data(), kStride, kW, rows, y0, &text);
    axis.Draw(c);
    std::copy_n(band.begin(), kStride * rows, canvas.begin() + kStride * y0);
  }
  return canvas;
}

// Reads the pixel's first byte. The box renderer writes the same grey to all three bytes.
uint8_t At(const std::vector<uint8_t>& canvas, int x, int y) { return canvas[y * kStride + x * 3]; }

TEST(BandAxisCanvas, BandsGiveTheSamePictureAsOnePiece) {
  CBoxTextRenderer text;
  const auto whole = Compose(kH, text);
  // 1 gives one-row bands, and 64 leaves a partial last band. Each size gets a fresh renderer.
  for (int bandRows : {1, 5, 7, 64}) {
    CBoxTextRenderer banded;
    EXPECT_EQ(Compose(bandRows, banded), whole) << bandRows;
  }
}

TEST(BandAxisCanvas, LinesLeaveOutTheirEndPointAndRespectTheClip) {
  CBoxTextRenderer text;
  const auto canvas = Compose(kH, text);
  const CGrAxisDepth axis = TestAxis();
  const int y = axis.DepthToY(400'000);  // long, medium and short tick
  ASSERT_EQ(y, 10);
  // 80 − 70 + 30 = 40.
  EXPECT_EQ(At(canvas, 80 - 70 + 30, y), 0xFF);  // label band's left edge = long tick start
  EXPECT_EQ(At(canvas, 80 - 2, y), 0x00);        // the long tick stops short of L - 2
  const int yMedium = axis.DepthToY(450'000);
  EXPECT_EQ(At(canvas, 80 - 16, yMedium), 0x00);
  EXPECT_EQ(At(canvas, 80 - 15, yMedium), 0xFF);
  EXPECT_EQ(At(canvas, 80 - 2, yMedium), 0x00);
  const int yShort = axis.DepthToY(410'000);
  EXPECT_EQ(At(canvas, 80 - 7, yShort), 0xFF);
  EXPECT_EQ(At(canvas, 80 - 4, yShort), 0xFF);
  EXPECT_EQ(At(canvas, 80 - 8, yShort), 0x00);
  EXPECT_EQ(At(canvas, 80 - 1, yShort), 0x00);
  // The band outline: left column, right column L - 3, first and last row.
  const SPixRect band = axis.LabelBand();
  EXPECT_EQ(At(canvas, band.left, 70), 0xFF);
  EXPECT_EQ(At(canvas, band.right - 1, 70), 0xFF);
  EXPECT_EQ(At(canvas, band.left + 5, band.top), 0xFF);
  EXPECT_EQ(At(canvas, band.left + 5, band.bottom - 1), 0xFF);
  EXPECT_EQ(At(canvas, band.left + 5, band.bottom), 0x00);
  // The label of 400 000 ("40") reaches above the band and is clipped there.
  EXPECT_EQ(At(canvas, band.left + 5, band.top - 1), 0x00);
  // The box renderer's grey is 0x40 plus the text's first character.
  EXPECT_EQ(At(canvas, band.left + 5, band.top + 1), 0x40 + '4');
}

TEST(BandAxisCanvas, TextOutsideTheBandIsNotAskedFor) {
  CBoxTextRenderer text;
  const CGrAxisDepth axis = TestAxis();
  std::vector<uint8_t> band(kStride * 4);
  // A four-row band at rows 64 to 67. The call count of 0 shows no text was asked for in rows
  // where no label is drawn.
  CBandAxisCanvas c(band.data(), kStride, kW, 4, 64, &text);  // rows 64 .. 67: no label near
  axis.Draw(c);
  EXPECT_EQ(text.calls, 0);
}

}  // namespace

#include "imaging/dib_thr_drift_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kStripWidth = 4;

// Line n is filled with the byte n + 1, so black (0) means "no line".
std::vector<uint8_t> LineBytes(int n) {
  return std::vector<uint8_t>(kStripWidth * 3, static_cast<uint8_t>(n + 1));
}

// The picture as drawn, one entry per row: the line number shown there, or -1 for black.
std::vector<int> Picture(const CDIBThrDriftImage& strip) {
  const int stride = kStripWidth * 3 + 5;  // a destination stride of its own
  std::vector<uint8_t> out(static_cast<size_t>(stride) * strip.Height(), 0xCC);
  strip.DrawTo(out.data(), stride);
  std::vector<int> rows;
  for (int k = 0; k < strip.Height(); ++k) {
    const uint8_t* row = out.data() + k * stride;
    for (int i = 1; i < kStripWidth * 3; ++i) EXPECT_EQ(row[i], row[0]) << "row " << k;
    rows.push_back(row[0] - 1);
  }
  return rows;
}

void AddLines(CDIBThrDriftImage& strip, int from, int to) {
  for (int n = from; n < to; ++n) strip.AddLine(LineBytes(n).data());
}

TEST(DIBThrDriftImage, RingBookkeepingOfA400RowStrip) {
  CDIBThrDriftImage strip;
  ASSERT_TRUE(strip.Create(kStripWidth, 400, 0));
  AddLines(strip, 0, 399);
  EXPECT_EQ(strip.RowIndex(), 399);
  EXPECT_FALSE(strip.Full());
  EXPECT_EQ(strip.LineCount(), 399);

  AddLines(strip, 399, 400);
  EXPECT_TRUE(strip.Full());
  EXPECT_EQ(strip.RowIndex(), 0);
  EXPECT_EQ(strip.LineCount(), 400);
  EXPECT_EQ(strip.StripRow(0)[0], 1);  // still the first line

  AddLines(strip, 400, 401);
  EXPECT_EQ(strip.StripRow(0)[0], static_cast<uint8_t>(401));  // the 401st overwrote the top row
  EXPECT_EQ(strip.RowIndex(), 1);
  EXPECT_EQ(strip.LineCount(), 400);
}

TEST(DIBThrDriftImage, DeeperRunPicture) {
  CDIBThrDriftImage strip;
  ASSERT_TRUE(strip.Create(kStripWidth, 5, 0));
  EXPECT_EQ(Picture(strip), (std::vector<int>{-1, -1, -1, -1, -1}));
  AddLines(strip, 0, 2);  // the first line at the top, later lines below it
  EXPECT_EQ(Picture(strip), (std::vector<int>{0, 1, -1, -1, -1}));
  AddLines(strip, 2, 5);  // full with row index 0
  EXPECT_EQ(Picture(strip), (std::vector<int>{0, 1, 2, 3, 4}));
  AddLines(strip, 5, 7);  // scrolls up: the newest line at the bottom edge
  EXPECT_EQ(Picture(strip), (std::vector<int>{2, 3, 4, 5, 6}));
}

TEST(DIBThrDriftImage, ShallowerRunPictureIsMirrored) {
  CDIBThrDriftImage strip;
  ASSERT_TRUE(strip.Create(kStripWidth, 5, 1));
  EXPECT_EQ(strip.SourceBaseRow(), 6);
  AddLines(strip, 0, 1);  // the first line at the bottom edge
  EXPECT_EQ(Picture(strip), (std::vector<int>{-1, -1, -1, -1, 0}));
  AddLines(strip, 1, 2);  // later (shallower) lines above it
  EXPECT_EQ(Picture(strip), (std::vector<int>{-1, -1, -1, 1, 0}));
  AddLines(strip, 2, 5);
  EXPECT_EQ(Picture(strip), (std::vector<int>{4, 3, 2, 1, 0}));
  AddLines(strip, 5, 8);  // the newest line at the top edge
  EXPECT_EQ(Picture(strip), (std::vector<int>{7, 6, 5, 4, 3}));
}

TEST(DIBThrDriftImage, ResetEmptiesAndSwitchesDirection) {
  CDIBThrDriftImage strip;
  ASSERT_TRUE(strip.Create(kStripWidth, 5, 0));
  AddLines(strip, 0, 7);
  strip.Reset(1);
  EXPECT_EQ(strip.Direction(), 1);
  EXPECT_EQ(strip.RowIndex(), 0);
  EXPECT_FALSE(strip.Full());
  EXPECT_EQ(Picture(strip), (std::vector<int>{-1, -1, -1, -1, -1}));
  AddLines(strip, 0, 1);
  EXPECT_EQ(Picture(strip), (std::vector<int>{-1, -1, -1, -1, 0}));
}

TEST(DIBThrDriftImage, WithoutBitmapNothingHappens) {
  CDIBThrDriftImage strip;
  EXPECT_FALSE(strip.Create(kStripWidth, 0, 0));
  EXPECT_FALSE(strip.HasBitmap());
  AddLines(strip, 0, 3);
  std::vector<uint8_t> out(64, 0xCC);
  strip.DrawTo(out.data(), 16);
  EXPECT_EQ(out, std::vector<uint8_t>(64, 0xCC));
  // A later successful create works as new.
  ASSERT_TRUE(strip.Create(kStripWidth, 3, 0));
  AddLines(strip, 0, 1);
  EXPECT_EQ(Picture(strip), (std::vector<int>{0, -1, -1}));
}

}  // namespace

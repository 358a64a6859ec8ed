#include <gtest/gtest.h>

#include <vector>

#include "imaging/di_bitmap.h"
#include "imaging/frame_to_ring_bitmap.h"
#include "imaging/vorl_sup.h"

namespace {

// A frame whose pixels tell where they come from: red = column low byte, blue = column high byte,
// green = row low byte; the unused byte is a marker that must never show up.
std::vector<std::uint8_t> CodedFrame() {
  std::vector<std::uint8_t> frame(kFrameBufferBytes, 0);
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      std::uint8_t* p = &frame[static_cast<size_t>(y) * kFrameRowBytes + x * 4];
      p[0] = static_cast<std::uint8_t>(x & 0xFF);
      p[1] = 0xEE;
      p[2] = static_cast<std::uint8_t>(x >> 8);
      p[3] = static_cast<std::uint8_t>(y & 0xFF);
    }
  }
  return frame;
}

int SourceColumn(const RDIBitmap& ring, int column, int row) {
  const std::uint8_t* p = ring.Row(row) + column * 3;
  return p[2] | (p[0] << 8);  // red low byte, blue high byte
}

TEST(ColumnTable, TakesEveryFramePixelButEachNinth) {
  const CVorlSUP::Table& table = CVorlSUP::ColumnTable();
  const int expectedStart[] = {0, 4, 8, 12, 16, 20, 24, 28, 36};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(table[i], expectedStart[i]) << "column " << i;
  EXPECT_EQ(table[639], 718 * 4);
  for (int i = 1; i < kRingColumns; ++i) {
    const int step = table[i] - table[i - 1];
    EXPECT_TRUE(step == 4 || step == 8) << "column " << i;
  }
}

TEST(ColumnTable, InstancesAreCounted) {
  const int before = CVorlSUP::Instances();
  {
    CVorlSUP a;
    CVorlSUP b;
    EXPECT_EQ(CVorlSUP::Instances(), before + 2);
  }
  EXPECT_EQ(CVorlSUP::Instances(), before);
}

TEST(FrameToRingBitmap, MapsColumnsRowsAndChannels) {
  const std::vector<std::uint8_t> frame = CodedFrame();
  RDIBitmap ring;
  ASSERT_TRUE(ring.Create(kRingWidth, kRingHeight));
  ring.Fill(0);
  ASSERT_TRUE(FrameToRingBitmap(frame, ring));

  struct Case {
    int column;
    int source;
  } cases[] = {{0, 0}, {7, 7}, {8, 9}, {15, 16}, {16, 18}, {320, 360}, {639, 718}};
  for (const Case& c : cases) {
    for (int row : {0, 1, 240, 481}) {
      EXPECT_EQ(SourceColumn(ring, c.column, row), c.source) << "column " << c.column << " row " << row;
      EXPECT_EQ(ring.Row(row)[c.column * 3 + 1], row & 0xFF) << "green carries the frame row";
    }
  }
  // Every pixel: the frame's top row is the ring's top row; pixel 719 and the unused byte never show.
  for (int y = 0; y < kRingHeight; ++y) {
    for (int i = 0; i < kRingWidth; ++i) {
      ASSERT_NE(SourceColumn(ring, i, y), 719);
      ASSERT_EQ(SourceColumn(ring, i, y), i * 9 / 8) << i << "," << y;
      ASSERT_EQ(ring.Row(y)[i * 3 + 1], y & 0xFF) << i << "," << y;  // never the unused byte
    }
  }
}

TEST(FrameToRingBitmap, RefusesShortFramesAndWrongBitmapsWithoutTouchingThem) {
  const std::vector<std::uint8_t> frame = CodedFrame();
  RDIBitmap ring;
  ASSERT_TRUE(ring.Create(kRingWidth, kRingHeight));
  ring.Fill(0x00010203);
  EXPECT_FALSE(FrameToRingBitmap(std::span(frame).first(kFramePixelBytes - 1), ring));
  EXPECT_EQ(ring.PixelAt(0, 0), 0x00010203u);
  EXPECT_EQ(ring.PixelAt(639, 481), 0x00010203u);
  // Exactly the 482 rows (no trailer) are enough.
  EXPECT_TRUE(FrameToRingBitmap(std::span(frame).first(kFramePixelBytes), ring));

  RDIBitmap wrong;
  ASSERT_TRUE(wrong.Create(482, 482));
  EXPECT_FALSE(FrameToRingBitmap(frame, wrong));
  RDIBitmap none;
  EXPECT_FALSE(FrameToRingBitmap(frame, none));
}

TEST(FrameToRingBitmap, LatestFrameIsTheBufferBeforeTheWriteIndex) {
  EXPECT_EQ(LatestFrameBuffer(0), 2);
  EXPECT_EQ(LatestFrameBuffer(1), 0);
  EXPECT_EQ(LatestFrameBuffer(2), 1);
}

}  // namespace

#include "imaging/prepare_developed_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A delivered line whose sample k carries k in its blue and green bytes (k mod 256 and
// k / 256) and 0x5A in red, after a header that must be skipped.
std::vector<uint8_t> NumberedLine() {
  std::vector<uint8_t> line(kDeliveredLineBytes, 0xEE);
  for (int k = 0; k < kDeliveredSamples; ++k) {
    uint8_t* p = line.data() + kDeliveredHeaderBytes + k * 3;
    p[0] = static_cast<uint8_t>(k & 0xFF);
    p[1] = static_cast<uint8_t>(k >> 8);
    p[2] = 0x5A;
  }
  return line;
}

int SampleAt(const std::vector<uint8_t>& out, int pixel) {
  EXPECT_EQ(out[pixel * 3 + 2], 0x5A);
  return out[pixel * 3] | (out[pixel * 3 + 1] << 8);
}

TEST(PrepareDevelopedLine, RotationFirstSample) {
  struct Case {
    double angle;
    int first;
  } cases[] = {{0, 360}, {-90, 180}, {200, 40}, {-180, 0}, {180, 0}, {90.9, 540}, {-90.9, 180},
               {720, 360}, {-1000, 520}};
  for (const auto& c : cases) EXPECT_EQ(RotationFirstSample(c.angle), c.first) << c.angle;
}

TEST(PrepareDevelopedLine, HalfWidthTakesEvenSamplesAfterHalfATurn) {
  const auto line = NumberedLine();
  std::vector<uint8_t> out(360 * 3);
  PrepareDevelopedLine(line.data(), 0.0, 360, out.data());
  EXPECT_EQ(SampleAt(out, 0), 360);
  EXPECT_EQ(SampleAt(out, 179), 718);
  EXPECT_EQ(SampleAt(out, 180), 0);
  EXPECT_EQ(SampleAt(out, 359), 358);
}

TEST(PrepareDevelopedLine, FullWidthWrapsAround) {
  const auto line = NumberedLine();
  std::vector<uint8_t> out(720 * 3);
  PrepareDevelopedLine(line.data(), 200.0, 720, out.data());
  EXPECT_EQ(SampleAt(out, 0), 40);
  EXPECT_EQ(SampleAt(out, 679), 719);
  EXPECT_EQ(SampleAt(out, 680), 0);
  EXPECT_EQ(SampleAt(out, 719), 39);
  PrepareDevelopedLine(line.data(), -180.0, 720, out.data());  // t = 0: unchanged
  for (int k = 0; k < 720; ++k) ASSERT_EQ(SampleAt(out, k), k);
}

TEST(PrepareDevelopedLine, WidthOutsideRangeLeavesOutputAlone) {
  const auto line = NumberedLine();
  for (int width : {0, -1, 721}) {
    std::vector<uint8_t> out(720 * 3, 0x11);
    PrepareDevelopedLine(line.data(), 0.0, width, out.data());
    EXPECT_EQ(out, std::vector<uint8_t>(720 * 3, 0x11)) << width;
  }
}

}  // namespace

#include "imaging/prepare_developed_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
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

// One row: angle and width, then (pixel, sample the pixel must show) pairs.
struct PrepareCase {
  const char* name;
  double angle;
  int width;
  std::vector<std::pair<int, int>> expected;
};
void PrintTo(const PrepareCase& c, std::ostream* os) { *os << c.name; }

class PrepareDevelopedLineTable : public testing::TestWithParam<PrepareCase> {};

TEST_P(PrepareDevelopedLineTable, PixelsShowTheRotatedReducedSamples) {
  const PrepareCase& c = GetParam();
  const auto line = NumberedLine();
  std::vector<uint8_t> out(static_cast<std::size_t>(c.width) * 3);
  PrepareDevelopedLine(line.data(), c.angle, c.width, out.data());
  for (const auto& [pixel, sample] : c.expected) EXPECT_EQ(SampleAt(out, pixel), sample) << "pixel " << pixel;
}

INSTANTIATE_TEST_SUITE_P(
    PrepareDevelopedLine, PrepareDevelopedLineTable,
    testing::Values(
        // Angle 0 starts half a turn on; half width takes every second sample.
        PrepareCase{"half_width_no_angle", 0.0, 360, {{0, 360}, {179, 718}, {180, 0}, {359, 358}}},
        // 200 degrees: first sample 40, wrapping after sample 719.
        PrepareCase{"full_width_wraps", 200.0, 720, {{0, 40}, {679, 719}, {680, 0}, {719, 39}}},
        // -180 degrees: the line as delivered.
        PrepareCase{"full_width_unrotated", -180.0, 720, {{0, 0}, {1, 1}, {359, 359}, {719, 719}}},
        // A third of the width: every third sample from 180 (angle -90).
        PrepareCase{"third_width", -90.0, 240, {{0, 180}, {1, 183}, {179, 717}, {180, 0}, {239, 177}}},
        // One pixel: the first sample alone.
        PrepareCase{"one_pixel", 90.0, 1, {{0, 540}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrepareDevelopedLine, WidthOutsideRangeLeavesOutputAlone) {
  const auto line = NumberedLine();
  for (int width : {0, -1, 721}) {
    std::vector<uint8_t> out(720 * 3, 0x11);
    PrepareDevelopedLine(line.data(), 0.0, width, out.data());
    EXPECT_EQ(out, std::vector<uint8_t>(720 * 3, 0x11)) << width;
  }
}

}  // namespace

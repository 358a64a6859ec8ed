#include <gtest/gtest.h>

#include <ostream>

#include "imaging/smpl_cir_geometry.h"

namespace {

TEST(SmplCirColour, IndexTableBothWays) {
  struct Entry {
    int index;
    std::uint32_t colour;
  } table[] = {{8, 0x000000}, {9, 0xFF0000},  {10, 0x00FF00}, {11, 0xFFFF00},
               {12, 0x0000FF}, {13, 0xFF00FF}, {14, 0x00FFFF}, {15, 0xFFFFFF}};
  for (const Entry& e : table) {
    EXPECT_EQ(SmplCirColourFromIndex(e.index), e.colour) << e.index;
    EXPECT_EQ(SmplCirIndexFromColour(e.colour), e.index) << std::hex << e.colour;
  }
  for (int outside : {7, 16, 0, -1, 255}) EXPECT_EQ(SmplCirColourFromIndex(outside), 0x000000u) << outside;
  for (std::uint32_t unknown : {0x808080u, 0x0000FEu, 0x01FFFFFFu}) {
    EXPECT_EQ(SmplCirIndexFromColour(unknown), 8) << std::hex << unknown;
  }
}

struct BoxCase {
  const char* name;
  SmplCirParam param;
  SmplCirRect display;
  int centreX, centreY;
  SmplCirRect box;
};
// Short, stable test names (the default prints the object's bytes).
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class SmplCirBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(SmplCirBoxTest, EllipseBox) {
  const BoxCase& c = GetParam();
  EXPECT_EQ(SmplCirEllipseBox(c.param, c.display, c.centreX, c.centreY), c.box);
}

INSTANTIATE_TEST_SUITE_P(
    SmplCir, SmplCirBoxTest,
    testing::Values(
        // Centre of the frame, diameter 400, in the live square.
        BoxCase{"centred", {0, 0, 0, 360, 241, 400}, {0, 0, 482, 482}, 241, 241, {41, 41, 441, 441}},
        // dx = (48 - 360) * 640 / 720 = -277: centre at square column -36.
        BoxCase{"leftmost", {0, 0, 0, 48, 241, 400}, {0, 0, 482, 482}, 241, 241, {-236, 41, 164, 441}},
        // Negative products truncate toward zero: (47 - 360) * 640 / 720 = -278.2 -> -278.
        BoxCase{"truncation", {0, 0, 0, 47, 241, 100}, {0, 0, 482, 482}, 241, 241, {-87, 191, 13, 291}},
        BoxCase{"rightmost", {0, 0, 0, 672, 434, 48}, {0, 0, 482, 482}, 241, 241, {494, 410, 542, 458}},
        // Odd diameter: half rounds down, the box keeps the full diameter.
        BoxCase{"odd", {0, 0, 0, 360, 241, 401}, {0, 0, 482, 482}, 241, 241, {41, 41, 442, 442}},
        // The display rectangle's origin moves the box.
        BoxCase{"offset", {0, 0, 0, 360, 100, 60}, {10, 20, 650, 502}, 320, 241, {300, 90, 360, 150}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

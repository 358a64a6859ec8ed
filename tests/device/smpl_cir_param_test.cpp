/*
 * Checks the sample-circle record's range rule and its wire form. A table of accepted and refused
 * records goes through SmplCirParamIsValid, and one record is serialised with ToWire and compared
 * byte for byte.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "device/smpl_cir_param.h"

namespace {

// Each bound is tested at its limit and one past it: flag 0..1, centreX 48..672, centreY 48..434,
// diameter 48..480. Only one field is out of range per refused case, so each refusal comes from
// that field alone.
TEST(SmplCirParam, RangeRuleForRecordsFromTheUnit) {
  struct Case {
    SmplCirParam param;
    bool valid;
  } cases[] = {
      {{1, 9, 1, 360, 241, 400}, true},  {{0, 0, 0, 48, 48, 48}, true},   {{0, 0, 0, 672, 434, 480}, true},
      {{0, 0, 2, 360, 241, 400}, false}, {{0, 0, 0, 47, 241, 400}, false}, {{0, 0, 0, 673, 241, 400}, false},
      {{0, 0, 0, 360, 47, 400}, false},  {{0, 0, 0, 360, 435, 400}, false}, {{0, 0, 0, 360, 241, 47}, false},
      {{0, 0, 0, 360, 241, 481}, false},
  };
  for (const Case& c : cases) {
    // The message prints flag and the three geometry fields but not the two leading words, so a
    // failing row is identified by those four values.
    EXPECT_EQ(SmplCirParamIsValid(c.param), c.valid)
        << c.param.flag << " " << c.param.centreX << " " << c.param.centreY << " " << c.param.diameter;
  }
}

TEST(SmplCirParam, WireFormIsSixBigEndianWordsInFieldOrder) {
  // Every word has distinct high and low bytes, so a word stored little-endian or out of place
  // breaks the comparison.
  const SmplCirParam param{0x0102, 0x0304, 0x0001, 0x02D0, 0x01B2, 0x01E0};
  std::array<std::uint8_t, SmplCirParam::kSize> wire{};
  param.ToWire(wire.data());
  const std::array<std::uint8_t, 12> expected = {0x01, 0x02, 0x03, 0x04, 0x00, 0x01,
                                                 0x02, 0xD0, 0x01, 0xB2, 0x01, 0xE0};
  EXPECT_EQ(wire, expected);
}

}  // namespace

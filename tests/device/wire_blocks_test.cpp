// The parameter records that the status record also carries (the unit's depth
// block, signal record and sample circle): one table gives their wire form and
// the host-order copy inside a converted status record.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "device/command_blocks.h"
#include "device/smpl_cir_param.h"
#include "device/wire_fields.h"

namespace {

// The depth block is 14 bytes: word0, flags, a 32-bit depth, encoderStep, word10 and word12, each
// stored big-endian. For example, depth -2 becomes FF FF FF FE and encoderStep 249 becomes 00 F9.
TEST(WireBlocks, DepthBlockWireFormAndItsConvertedCopyReadBack) {
  SDepthBlock block;
  block.word0 = 0x0102;
  block.flags = 0x0304;
  block.depth = -2;
  block.encoderStep = 249;
  block.word10 = 0x0A0B;
  block.word12 = 0x0C0D;
  std::array<std::uint8_t, SDepthBlock::kSize> wire{};
  block.ToWire(wire.data());
  const std::array<std::uint8_t, SDepthBlock::kSize> expected = {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE, 0, 249,
                                                                 0x0A, 0x0B, 0x0C, 0x0D};
  EXPECT_EQ(wire, expected);
  // Converted in place as the status record's bytes 48..61 are, then read by name.
  wire_fields::Convert(wire.data(), SDepthBlock::kFields);
  const SDepthBlock back = SDepthBlock::FromHost(wire.data());
  EXPECT_EQ(back.word0, block.word0);
  EXPECT_EQ(back.flags, block.flags);
  EXPECT_EQ(back.depth, block.depth);
  EXPECT_EQ(back.encoderStep, block.encoderStep);
  EXPECT_EQ(back.word10, block.word10);
  EXPECT_EQ(back.word12, block.word12);
}

// The signal record is a 16-bit stamp followed by four single bytes, so conversion swaps only the
// stamp.
TEST(WireBlocks, SignalRecordSwapsOnlyItsStamp) {
  SSignalParam signal;
  signal.stamp = 0xBEEF;
  signal.bytes[0] = 1, signal.bytes[1] = 2, signal.bytes[2] = 3, signal.bytes[3] = 4;
  std::array<std::uint8_t, SSignalParam::kSize> wire{};
  signal.ToWire(wire.data());
  EXPECT_EQ(wire, (std::array<std::uint8_t, SSignalParam::kSize>{0xBE, 0xEF, 1, 2, 3, 4}));
  wire_fields::Convert(wire.data(), SSignalParam::kFields);
  const SSignalParam back = SSignalParam::FromHost(wire.data());
  EXPECT_EQ(back.stamp, 0xBEEF);
  EXPECT_EQ(back.bytes[3], 4);
}

TEST(WireBlocks, SampleCircleConvertedCopyReadsBack) {
  // centreX 700, centreY 40 and diameter 481 are all outside the range rule, which shows that
  // serialising and converting carry any value unchecked.
  const SmplCirParam circle{0x0102, 0x0304, 1, 700, 40, 481};
  std::array<std::uint8_t, SmplCirParam::kSize> wire{};
  circle.ToWire(wire.data());
  wire_fields::Convert(wire.data(), SmplCirParam::kFields);
  const SmplCirParam back = SmplCirParam::FromHost(wire.data());
  EXPECT_EQ(back.stamp, 0x0102);
  EXPECT_EQ(back.reserved, 0x0304);
  EXPECT_EQ(back.flag, 1);
  EXPECT_EQ(back.centreX, 700);
  EXPECT_EQ(back.centreY, 40);
  EXPECT_EQ(back.diameter, 481);
}

// Tiles accepts a field table only if its fields cover the range from start to end in order, with
// no gap or overlap and only widths 1, 2 or 4.
TEST(WireBlocks, TilesRefusesGapsOverlapsAndOddWidths) {
  using wire_fields::SField;
  using wire_fields::Tiles;
  // Fields at 0..2, 2..3 and 3..7 meet end to end and reach exactly 7.
  EXPECT_TRUE(Tiles(std::array<SField, 3>{{{0, 2}, {2, 1}, {3, 4}}}, 0, 7));
  EXPECT_FALSE(Tiles(std::array<SField, 2>{{{0, 2}, {3, 2}}}, 0, 5));  // gap at 2
  EXPECT_FALSE(Tiles(std::array<SField, 2>{{{0, 4}, {2, 2}}}, 0, 4));  // overlap
  EXPECT_FALSE(Tiles(std::array<SField, 1>{{{0, 3}}}, 0, 3));          // no 3-byte words
  EXPECT_FALSE(Tiles(std::array<SField, 1>{{{0, 2}}}, 0, 4));          // short of the end
}

// Replies as a unit sends them, read field by field.
TEST(WireBlocks, EncoderRepliesReadEveryField) {
  // The 18-byte encoder state is read big-endian: word0 at 0, depth at 2, speed at 6 (00 00 0A 50
  // is 2640), counter at 10, single bytes at 14 and 15, and a signed word at 16 (FD DA is -550).
  const std::uint8_t state[SEncoderState::kSize] = {0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x0A,
                                                    0x50, 0x00, 0x80, 0x00, 0x01, 0xC4, 0x02, 0xFD, 0xDA};
  const SEncoderState s = SEncoderState::FromWire(state);
  EXPECT_EQ(s.word0, 0x0102);
  EXPECT_EQ(s.depth, -2);
  EXPECT_EQ(s.speed, 2640);
  EXPECT_EQ(s.counter, 0x00800001u);
  EXPECT_EQ(s.winchStatus, 0xC4);
  EXPECT_EQ(s.motionState, 2);
  EXPECT_EQ(s.motorRpm, -550);

  // Two 16-bit words: 0xABCD, and 00 F9, which is a precision of 249.
  const std::uint8_t precision[SEncoderPrecision::kSize] = {0xAB, 0xCD, 0x00, 0xF9};
  const SEncoderPrecision p = SEncoderPrecision::FromWire(precision);
  EXPECT_EQ(p.word0, 0xABCD);
  EXPECT_EQ(p.precision, 249);
}

TEST(WireBlocks, MeasurementBlocksWireForms) {
  SMsrCtlBlock control;
  control.word0 = 0x0102;
  control.word2 = 0x03040506;
  control.word6 = 0x0708090A;
  control.runWord = 0x0011;
  control.word12 = 0x0C0D;
  // The control block is 14 bytes: word0, two 32-bit words, then runWord and word12 at offsets 10
  // and 12.
  std::array<std::uint8_t, SMsrCtlBlock::kSize> c{};
  control.ToWire(c.data());
  EXPECT_EQ(c, (std::array<std::uint8_t, SMsrCtlBlock::kSize>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0x11, 0x0C, 0x0D}));

  // Only word4 is set; the bytes before and after it come from the parameter block's own defaults.
  SMsrParamBlock params;
  params.word4 = 0x01020304;
  std::array<std::uint8_t, SMsrParamBlock::kSize> m{};
  params.ToWire(m.data());
  EXPECT_EQ(m, (std::array<std::uint8_t, SMsrParamBlock::kSize>{0, 0, 0, 0x10, 1, 2, 3, 4, 0, 250}));
}

}  // namespace

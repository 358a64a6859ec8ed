// The calibration arithmetic and the readouts of the encoder setup.
#include "service/enc_calibration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "device/byte_order.h"
#include "device/status_record.h"

namespace {

using namespace enc_calibration;

// p is the current precision and lengthUm and measuredUm are the commanded and measured lengths,
// all in micrometres; expected is nullopt where the computation is refused.
struct PrecisionCase {
  const char* name;
  std::int64_t p, lengthUm, measuredUm;
  std::optional<std::int64_t> expected;
};
void PrintTo(const PrecisionCase& c, std::ostream* os) { *os << c.name; }

class CorrectedPrecisionTable : public testing::TestWithParam<PrecisionCase> {};

TEST_P(CorrectedPrecisionTable, ComputesOrRefuses) {
  const PrecisionCase& c = GetParam();
  // The result is p - (lengthUm - measuredUm) / n, with n = lengthUm / p counts; for ShortBy2mm, n
  // = 2000, (500000 - 498000) / 2000 = 1 and 250 - 1 = 249.
  EXPECT_EQ(CorrectedPrecision(c.p, c.lengthUm, c.measuredUm), c.expected);
}

// For ExactlyOneCount, n = 5000 / 5000 = 1, so 5000 - 1000 = 4000; for NoOverflow, n = 2800000 /
// 32767 = 85, and a difference of over nine million million has to be held in 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorrectedPrecisionTable,
    testing::Values(
        PrecisionCase{"ShortBy2mm", 250, 500000, 498000, 249},
        PrecisionCase{"Exact", 250, 500000, 500000, 250},
        PrecisionCase{"LongBy2mm", 250, 500000, 502000, 251},
        // Integer division truncates toward zero on both sides.
        PrecisionCase{"TruncatesTowardZero", 250, 500000, 498999, 250},
        PrecisionCase{"TruncatesTowardZeroLong", 250, 500000, 501999, 250},
        // Far outside 0.22-0.28 is still a result; storing is where it stops.
        PrecisionCase{"FarOffStillComputed", 250, 500000, 400000, 200},
        PrecisionCase{"ZeroPrecisionRefused", 0, 500000, 498000, std::nullopt},
        PrecisionCase{"NegativePrecisionRefused", -32768, 500000, 498000, std::nullopt},
        // 5 mm is less than one count of a 6 mm precision: n = 0.
        PrecisionCase{"LessThanOneCountRefused", 6000, 5000, 4000, std::nullopt},
        PrecisionCase{"ExactlyOneCount", 5000, 5000, 4000, 4000},
        // 2,800 mm against an absurd measured length: no 32-bit wrap.
        PrecisionCase{"NoOverflow", 32767, 2800000, -9000000000000LL, 32767 - 9000002800000LL / 85}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncCalibration, TruncationTakesTheDecimalValueTyped) {
  EXPECT_EQ(TruncatedMicrometres(498.0), 498000);
  EXPECT_EQ(TruncatedMicrometres(32.3), 32300);  // 32.3 * 1000 is 32299.999... in binary
  EXPECT_EQ(TruncatedMicrometres(64.1), 64100);
  // 0.2495 mm is 249.5 um, which truncates to 249; 0.2499 truncates to 249 the same way.
  EXPECT_EQ(TruncatedMicrometres(0.2495), 249);
  EXPECT_EQ(TruncatedMicrometres(0.2499), 249);
  EXPECT_EQ(TruncatedMicrometres(-1.5), -1500);
  // Every value the measured-length edit can show ("%.1f", 5.0-2880.0).
  for (int tenths = 50; tenths <= 28800; ++tenths) {
    // Parsing the printed text with stod gives the very double the edit yields, so each of the
    // 28751 values must come out as tenths times 100 um.
    const double mm = std::stod(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10));
    ASSERT_EQ(TruncatedMicrometres(mm), std::int64_t{tenths} * 100) << mm;
  }
}

TEST(EncCalibration, OnlyPrecisionsFrom220To280CanBeStored) {
  // Takes millimetres, truncates to whole micrometres and accepts only 220 to 280: 0.2809 gives
  // 280.9, kept as 280, while 0.281 gives 281 and is refused.
  EXPECT_EQ(StorablePrecision(0.2495), 249);
  EXPECT_EQ(StorablePrecision(0.22), 220);
  EXPECT_EQ(StorablePrecision(0.28), 280);
  EXPECT_EQ(StorablePrecision(0.2809), 280);  // truncated
  EXPECT_EQ(StorablePrecision(0.2199), std::nullopt);
  EXPECT_EQ(StorablePrecision(0.281), std::nullopt);
  EXPECT_EQ(StorablePrecision(-0.25), std::nullopt);
  // A huge value is refused rather than converted.
  EXPECT_EQ(StorablePrecision(1e300), std::nullopt);
}

TEST(EncCalibration, CounterIsTwentyFourBitsWithBit23AsSign) {
  // Only the low 24 bits count, and bit 23 is the sign: 0xFFFFFFFE keeps 0xFFFFFE, which is -2.
  EXPECT_EQ(CounterValue(0x007FFFFF), 8388607);
  EXPECT_EQ(CounterValue(0x00800000), -8388608);
  EXPECT_EQ(CounterValue(0x00FFFFFF), -1);
  EXPECT_EQ(CounterValue(0xFFFFFFFE), -2);
  EXPECT_EQ(CounterText(0x00FFFFF6), "-10");
  EXPECT_EQ(CounterText(1234), "1234");
}

TEST(EncCalibration, ReadoutTexts) {
  // Precision is micrometres shown as millimetres with three decimals; for speed, 2640 um/s times
  // 60 is 158400 um/min, or 15.84 cm/min, shown to one decimal; the motor readout drops the sign.
  EXPECT_EQ(PrecisionText(250), "0.250");
  EXPECT_EQ(PrecisionText(-32768), "-32.768");
  EXPECT_EQ(SpeedText(2640), "15.8 cm/min");  // 2640 um/s = 15.84 cm/min
  EXPECT_EQ(SpeedText(-2640), "-15.8 cm/min");
  EXPECT_EQ(MotorText(-550), "550 rpm");
  EXPECT_EQ(MotorText(0), "0 rpm");
}

TEST(EncCalibration, StateFromStatusRecordKeepsTheCounter) {
  // As the unit sends it, big-endian, then converted and decoded as the dialog reads it.
  std::uint8_t record[status_record::kRecordSize] = {};
  const std::int32_t depth = -123456, speed = 2640;
  // The motion state is read from bit 10 upward of the word at offset 22, so 2 << 10 decodes to 2.
  const std::uint16_t sys = 0x0100 | (2u << 10);
  const std::int16_t rpm = -220;
  byte_order::StoreBe32(record + 6, static_cast<std::uint32_t>(depth));
  byte_order::StoreBe32(record + 10, static_cast<std::uint32_t>(speed));
  byte_order::StoreBe16(record + 22, sys);
  record[26] = 0xC0;
  byte_order::StoreBe16(record + 42, static_cast<std::uint16_t>(rpm));
  byte_order::StoreBe16(record + 56, 251);  // the unit's encoder precision, layout A
  status_record::ConvertRecord(record, false);
  const status_record::SStatus status = status_record::Decode(record);
  // The status record carries no counter, so StateFromStatus keeps the previous one, 77.
  SEncoderState previous;
  previous.counter = 77;
  const SEncoderState s = StateFromStatus(status, previous);
  EXPECT_EQ(s.depth, depth);
  EXPECT_EQ(s.speed, speed);
  EXPECT_EQ(s.winchStatus, 0xC0);
  EXPECT_EQ(s.motionState, 2);
  EXPECT_EQ(s.motorRpm, rpm);
  EXPECT_EQ(s.counter, 77u);
  EXPECT_EQ(status.EncoderPrecision(), 251);
}

}  // namespace

/*
 * Turns millimetre edits into whole micrometres, derives a corrected encoder precision from a
 * distance run, checks a precision against the storable range, copies status-record fields into
 * the encoder state and formats the readout texts. TruncatedMicrometres feeds both
 * StorablePrecision and the measured length given to CorrectedPrecision, which divides by the
 * count from CountsOver. None of the functions keeps state, so they can be called in any order.
 */
#include "service/enc_calibration.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>


namespace enc_calibration {

std::int64_t TruncatedMicrometres(double millimetres) {
  // NaN or infinity gives 0, which StorablePrecision then refuses as below 220.
  if (!std::isfinite(millimetres)) return 0;
  // Well below a micrometre, well above the binary error of values up to 10^9 um.
  constexpr double kDecimalSlack = 1e-6;
  const double um = millimetres * 1000.0;
  if (um >= 9.0e18 || um <= -9.0e18) return um > 0 ? INT64_MAX : INT64_MIN;
  // Lifts a product just below its decimal value, such as 32299.9999999, past 32300 before the
  // cast truncates toward zero.
  return static_cast<std::int64_t>(um + (um >= 0 ? kDecimalSlack : -kDecimalSlack));
}

std::int64_t CountsOver(std::int64_t precisionUm, std::int64_t lengthUm) {
  if (precisionUm <= 0 || lengthUm <= 0) return 0;
  return lengthUm / precisionUm;
}

std::optional<std::int64_t> CorrectedPrecision(std::int64_t precisionUm, std::int64_t lengthUm,
                                               std::int64_t measuredUm) {
  const std::int64_t n = CountsOver(precisionUm, lengthUm);
  if (n <= 0) return std::nullopt;
  // Integer division throughout: p 250, L 500000, M 498000 gives n 2000 and 250 - 2000 / 2000 =
  // 249.
  return precisionUm - (lengthUm - measuredUm) / n;
}

std::optional<std::uint16_t> StorablePrecision(double millimetres) {
  const std::int64_t um = TruncatedMicrometres(millimetres);
  if (um < kMinStoredUm || um > kMaxStoredUm) return std::nullopt;
  return static_cast<std::uint16_t>(um);
}

SEncoderState StateFromStatus(const status_record::SStatus& status, const SEncoderState& previous) {
  SEncoderState s = previous;
  s.depth = status.depth;
  s.speed = status.speed;
  s.winchStatus = status.wch;
  s.motionState = status.MotionState();
  s.motorRpm = status.motorRpm;
  return s;
}

std::int32_t CounterValue(std::uint32_t counter) {
  // Sign-extends bit 23: 0x800000 reads as -8388608.
  if (counter & 0x00800000u) counter |= 0xFF000000u;
  return static_cast<std::int32_t>(counter);
}

std::string FixedText(double value, int decimals) {
  // The user's locale must not turn the point into a comma.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, result.ptr);
}

std::string PrecisionText(std::int64_t precisionUm) {
  return FixedText(static_cast<double>(precisionUm) / 1000.0, 3);
}

std::string SpeedText(std::int32_t umPerSecond) {
  // um/s x 60 / 10000 is cm/min: 1000 um/s reads 6.0.
  return FixedText(static_cast<double>(umPerSecond) * 60.0 / 10000.0, 1) + " cm/min";
}

std::string MotorText(std::int16_t rpm) {
  char text[24];
  std::snprintf(text, sizeof text, "%d rpm", std::abs(static_cast<int>(rpm)));
  return text;
}

std::string CounterText(std::uint32_t counter) {
  char text[24];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(CounterValue(counter)));
  return text;
}

}  // namespace enc_calibration

#pragma once
// The encoder calibration's arithmetic and the encoder setup's readouts, as
// plain functions. Precisions are micrometres per encoder count; the unit
// keeps them as 16-bit words, which we treat as signed as the dialog always
// has, so a garbage word reads as a value that is refused, not divided by.
#include <cstdint>
#include <optional>
#include <string>

#include "device/command_blocks.h"
#include "device/status_record.h"

namespace enc_calibration {

constexpr std::int32_t kNominalPrecisionUm = 250;
// What the unit may be given: the limits of the new-precision edit, 0.22-0.28 mm.
constexpr std::int64_t kMinStoredUm = 220;
constexpr std::int64_t kMaxStoredUm = 280;

// Millimetres typed in an edit to whole micrometres, truncated. The decimal
// value counts, not its binary neighbour: 32.3 mm is 32,300 um, not 32,299.
std::int64_t TruncatedMicrometres(double millimetres);

// The corrected precision after a distance measurement: the unit drove
// n = L / p counts of the assumed precision p over the commanded length L,
// the probe really travelled M, so each count is (L - M) / n shorter.
// Empty when p <= 0 or n <= 0 (nothing sensible to divide by). 64-bit all through.
std::optional<std::int64_t> CorrectedPrecision(std::int64_t precisionUm, std::int64_t lengthUm,
                                               std::int64_t measuredUm);

// Counts the unit drives over `lengthUm` at `precisionUm`; 0 when it cannot drive any.
std::int64_t CountsOver(std::int64_t precisionUm, std::int64_t lengthUm);

// The precision to store from the new-precision edit (millimetres), or empty
// when it falls outside 220-280 um.
std::optional<std::uint16_t> StorablePrecision(double millimetres);

// The encoder state block as far as the status record gives it (no counter):
// depth, speed, winch byte, motion state, motor speed. The counter is kept
// from `previous`.
SEncoderState StateFromStatus(const status_record::SStatus& status, const SEncoderState& previous);

// The counter is 24 bits wide: bit 23 is its sign.
std::int32_t CounterValue(std::uint32_t counter);

// Readout texts, with a point whatever the locale.
std::string FixedText(double value, int decimals);
std::string PrecisionText(std::int64_t precisionUm);  // "%.3f" mm
std::string SpeedText(std::int32_t umPerSecond);      // "%.1f cm/min"
std::string MotorText(std::int16_t rpm);              // "%d rpm" of the magnitude
std::string CounterText(std::uint32_t counter);       // "%d"

}  // namespace enc_calibration

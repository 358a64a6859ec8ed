#pragma once
// The rod speed as the screen shows it, worked out from the depth the unit
// reports: sampled at most every 500 ms, and only when the depth differs from
// the one two samples back, so a probe that stops gives exactly one more
// sample of 0 and then none. Speeds are magnitudes (raising and lowering look
// the same). All arithmetic is 64-bit and saturates at the 32-bit range.
#include <cstdint>
#include <string>

#include "platform/clock.h"

class CRodSpeed {
 public:
  explicit CRodSpeed(const IClock& clock) : m_clock(clock) {}

  // Starts sampling afresh at `depth` with the unit's own speed (its magnitude).
  void Restart(std::int32_t depth, std::int32_t unitSpeed);
  // Takes a sample when due; true when it did.
  bool Sample(std::int32_t depth);
  std::int32_t LastSpeed() const { return m_lastSpeed; }

  static constexpr std::uint64_t kSampleSpacingMs = 500;

 private:
  const IClock& m_clock;
  std::int32_t m_previousDepth = 0;
  std::int32_t m_lastDepth = 0;
  std::uint64_t m_lastTime = 0;
  std::int32_t m_lastSpeed = 0;
};

namespace rod_speed {

// Saturates a 64-bit value into the 32-bit range.
std::int32_t Saturate(std::int64_t value);
// |v| for any 32-bit v, saturated (the magnitude of the smallest value is the largest).
std::int32_t Magnitude(std::int64_t v);
// Micrometres per second to millimetres per minute (integer).
std::int32_t MmPerMin(std::int32_t umPerS);
// Percentage of full scale (mm/min); 0 when the full scale is 0 or less.
std::int32_t Percent(std::int32_t mmPerMin, std::int32_t fullScale);
// "%.2f m/min" below 100 m/min, else "**.** m/min".
std::string SpeedText(std::int32_t mmPerMin);
// "%d %" below 1000, else "*** %".
std::string PercentText(std::int32_t percent);
// Motor speed as a share of 1100 rpm; at least 1 for any positive speed.
std::int32_t MotorPercent(std::int16_t rpm);
// Bar length for a percentage on a bar `width` pixels wide; the table index
// is clamped to 0..99.
int BarLength(int width, std::int32_t percent);

}  // namespace rod_speed

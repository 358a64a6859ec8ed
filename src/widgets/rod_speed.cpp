/*
 * Converts rod speed figures to display units and text, and measures speed from depth samples
 * taken at least kSampleSpacingMs apart.
 */
#include "widgets/rod_speed.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace rod_speed {

std::int32_t Saturate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t Magnitude(std::int64_t v) { return Saturate(v < 0 ? -v : v); }

// Example: 1200 um/s gives 1200 * 60 / 1000 = 72 mm/min, which SpeedText shows as "0.07 m/min".
std::int32_t MmPerMin(std::int32_t umPerS) { return Saturate(std::int64_t{umPerS} * 60 / 1000); }

std::int32_t Percent(std::int32_t mmPerMin, std::int32_t fullScale) {
  if (fullScale <= 0) return 0;
  return Saturate(std::int64_t{mmPerMin} * 100 / fullScale);
}

std::string SpeedText(std::int32_t mmPerMin) {
  // From 100000 up, three digits would be needed before the point, so stars are shown instead.
  if (mmPerMin >= 100000) return "**.** m/min";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f m/min", mmPerMin / 1000.0);
  return text;
}

std::string PercentText(std::int32_t percent) {
  if (percent >= 1000) return "*** %";
  return std::to_string(percent) + " %";
}

std::int32_t MotorPercent(std::int16_t rpm) {
  const std::int32_t p = Magnitude(rpm) * 100 / 1100;
  // Any positive rpm shows at least 1 %: 5 rpm gives 500 / 1100 = 0, which is raised to 1; a
  // negative rpm that rounds to 0 stays 0.
  return (p == 0 && rpm > 0) ? 1 : p;
}

int BarLength(int width, std::int32_t percent) {
  // The percent is held to 0..99, so width 101 at 150 % gives 100 * 99 / 100 = 99.
  const int k = std::clamp<std::int32_t>(percent, 0, 99);
  return (width - 1) * k / 100;
}

}  // namespace rod_speed

void CRodSpeed::Restart(std::int32_t depth, std::int32_t unitSpeed) {
  m_previousDepth = depth;
  m_lastDepth = depth;
  m_lastSpeed = rod_speed::Magnitude(unitSpeed);
  m_lastTime = m_clock.NowMs();
}

bool CRodSpeed::Sample(std::int32_t depth) {
  const std::uint64_t now = m_clock.NowMs();
  const std::uint64_t elapsed = now - m_lastTime;
  // A backward clock, a too-short interval or an unchanged depth keeps the old speed.
  if (now < m_lastTime || elapsed < kSampleSpacingMs || depth == m_previousDepth) return false;
  const std::int64_t distance = std::int64_t{depth} - m_lastDepth;
  const std::int64_t magnitude = distance < 0 ? -distance : distance;
  // Example: 600 units over 500 ms gives 600 * 1000 / 500 = 1200 per second.
  m_lastSpeed = rod_speed::Saturate(magnitude * 1000 / static_cast<std::int64_t>(elapsed));
  m_previousDepth = m_lastDepth;
  m_lastDepth = depth;
  m_lastTime = now;
  return true;
}

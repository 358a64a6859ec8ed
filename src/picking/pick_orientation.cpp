/*
 * Converts a fitted trace's height and phase into dip and dip direction for one hole, using the
 * first prepared pixel's unit angle and the reference angle fixed at construction.
 */
#include "picking/pick_orientation.h"

#include <cmath>

#include "imaging/prepare_developed_line.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double WrapDegrees(double x) {
  double r = std::fmod(x, 360.0);
  if (r < 0) r += 360.0;
  // fmod keeps the sign, so -30 gives 330. A tiny negative x can round to 360 after the addition,
  // hence the last test.
  return r >= 360.0 ? 0.0 : r;
}

CPickOrientation::CPickOrientation(double holeDiameterMm, double rotationDeg, char modeLetter,
                                   double referenceDeg)
    : m_holeDiameterMm(holeDiameterMm),
      // The line preparation starts the line at this delivered sample (0.5 degrees each).
      m_firstPixelDeg(RotationFirstSample(rotationDeg) * 0.5),
      m_referenceDeg(std::isfinite(referenceDeg) ? referenceDeg : (modeLetter == 'G' ? 0.0 : -90.0)) {}

double CPickOrientation::DipDeg(double heightMm) const {
  if (!(m_holeDiameterMm > 0)) return NAN;
  // A height equal to the diameter gives 45 degrees.
  return std::atan2(heightMm, m_holeDiameterMm) * 180.0 / kPi;
}

double CPickOrientation::DipDirectionDeg(double phaseDeg) const {
  return WrapDegrees(phaseDeg + m_firstPixelDeg + m_referenceDeg);
}

double CPickOrientation::HeightMm(double dipDeg) const {
  return m_holeDiameterMm * std::tan(dipDeg * kPi / 180.0);
}

#pragma once
// Turns a trace's height and phase into dip and dip direction with the
// header's hole diameter, rotation angle, mode letter and reference angle.
#include <cstdint>

class CPickOrientation {
 public:
  // referenceDeg that is not a finite number falls back to the mode letter's
  // own: 'G' 0, otherwise -90 (what the run writes with each letter).
  CPickOrientation(double holeDiameterMm, double rotationDeg, char modeLetter, double referenceDeg);

  // Unit angle (degrees from the unit's zero direction) of the first pixel of a prepared line.
  double FirstPixelUnitDeg() const { return m_firstPixelDeg; }
  double ReferenceDeg() const { return m_referenceDeg; }
  double HoleDiameterMm() const { return m_holeDiameterMm; }

  double DipDeg(double heightMm) const;
  // phaseDeg: image angle of the deepest point.
  double DipDirectionDeg(double phaseDeg) const;
  // The height a plane of this dip draws in this hole.
  double HeightMm(double dipDeg) const;

 private:
  double m_holeDiameterMm;
  double m_firstPixelDeg;
  double m_referenceDeg;
};

// x reduced to 0 <= x < 360.
double WrapDegrees(double x);

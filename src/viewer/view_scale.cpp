/*
 * Turns a zoom choice into screen scales and maps image columns to degrees.
 */
#include "viewer/view_scale.h"

#include <algorithm>
#include <cmath>

SViewScale CViewScale::For(EViewZoom zoom, int pixels, int imageRoom, int stepUm) {
  SViewScale s;
  const double fit = pixels > 0 && imageRoom > 0 ? static_cast<double>(imageRoom) / pixels : 1.0;
  switch (zoom) {
    case EViewZoom::kFitWidth: s.x = s.y = fit; break;
    case EViewZoom::kOneToOne: s.x = s.y = 1.0; break;
    case EViewZoom::kTwoToOne: s.x = s.y = 2.0; break;
    case EViewZoom::kDepthCompressed:
      s.x = fit;
      s.y = stepUm > 0 ? std::min(1.0, static_cast<double>(stepUm) / kCompressedUmPerRow) : 1.0;
      break;
  }
  // With y below 1 only every n-th line is read: stepUm 500 gives y = 500/2000 = 0.25 and every =
  // 4; the 1e-9 keeps 1/y from flooring one short.
  s.every = s.y < 1.0 ? std::max(1, static_cast<int>(std::floor(1.0 / s.y + 1e-9))) : 1;
  return s;
}

double CViewScale::FromLeftEdge(double x, int pixels) {
  if (pixels <= 0) return 0.0;
  return std::clamp(x, 0.0, static_cast<double>(pixels)) * 360.0 / pixels;
}

double CViewScale::Azimuth(double x, int pixels, double referenceAngle) {
  // E.g. column 500 of 1000 is 180 degrees; with reference 270 the sum 450 wraps to 90.
  double a = std::fmod(FromLeftEdge(x, pixels) + referenceAngle, 360.0);
  if (a < 0) a += 360.0;
  return a;
}

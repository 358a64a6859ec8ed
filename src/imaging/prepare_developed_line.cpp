#include "imaging/prepare_developed_line.h"

#include <cmath>
#include <cstring>

int RotationFirstSample(double rotationAngle) {
  // Tenths of a degree, starting half a turn from the unit's zero direction. Any angle is
  // brought into one turn, so even several turns give a valid first sample.
  double degrees = std::trunc(rotationAngle);
  if (!std::isfinite(degrees)) degrees = 0.0;
  degrees = std::fmod(degrees, 360.0);
  int t = static_cast<int>(degrees) * 10 + 1800;
  t %= 3600;
  if (t < 0) t += 3600;
  return t * kDeliveredSamples / 3600;
}

void PrepareDevelopedLine(const uint8_t* line, double rotationAngle, int width, uint8_t* out) {
  if (width <= 0 || width > kDeliveredSamples) return;
  const uint8_t* samples = line + kDeliveredHeaderBytes;
  const int first = RotationFirstSample(rotationAngle);
  const int step = kDeliveredSamples / width;
  for (int k = 0; k < width; ++k) {
    int s = first + k * step;
    if (s >= kDeliveredSamples) s -= kDeliveredSamples;
    std::memcpy(out + k * 3, samples + s * 3, 3);
  }
}

#pragma once
// Turns one developed line as the unit delivers it into the row that the strip and the
// record file take: rotated by the run's angle, then reduced to the display width.
#include <cstdint>

constexpr int kDeliveredHeaderBytes = 10;
constexpr int kDeliveredSamples = 720;
constexpr int kDeliveredLineBytes = kDeliveredHeaderBytes + kDeliveredSamples * 3;  // 2170

// First sample of the rotated line for an angle in degrees (fractions are dropped).
int RotationFirstSample(double rotationAngle);

// line: a whole delivered line (10-byte header, then 720 blue-green-red samples).
// out: width * 3 bytes. A width outside 1 .. 720 leaves out untouched.
void PrepareDevelopedLine(const uint8_t* line, double rotationAngle, int width, uint8_t* out);

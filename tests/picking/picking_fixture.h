#pragma once
// Walls drawn for picking tests: planes given by their trace on the prepared
// lines (image angle), over rock with grain, with the truth at hand.
#include <cmath>
#include <cstdint>
#include <vector>

#include "picking/plane_picker.h"

namespace picktest {

constexpr double kPi = 3.14159265358979323846;

struct SPlane {
  double centreMm;
  double heightMm;
  double phaseDeg;  // image angle of the deepest point
  bool fracture;    // a dark band 3 mm thick; otherwise a step between two rocks
};

inline std::uint32_t Hash(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return static_cast<std::uint32_t>(x);
}

// One line (pixels x 3 bytes) at depthMm: rock colours change at every
// boundary below which the line lies; fractures are dark bands; grain of
// +-16 grey levels; `noise` adds Gaussian-like grey noise of about that sigma.
inline void DrawLine(const std::vector<SPlane>& planes, int pixels, double depthMm, double noise,
                     std::uint8_t* out) {
  static const int kRock[4][3] = {{150, 132, 112}, {108, 118, 138}, {170, 150, 120}, {96, 100, 92}};
  const auto row = static_cast<std::int64_t>(std::llround(depthMm * 100));
  // Boundaries wholly above change the rock everywhere; planes below do nothing yet.
  int rockAbove = 0;
  std::vector<const SPlane*> near;
  for (const SPlane& p : planes) {
    if (depthMm > p.centreMm + p.heightMm / 2 + 2) {
      if (!p.fracture) rockAbove = (rockAbove + 1) % 4;
    } else if (depthMm >= p.centreMm - p.heightMm / 2 - 2) {
      near.push_back(&p);
    }
  }
  for (int j = 0; j < pixels; ++j) {
    const double theta = j * 2 * kPi / pixels;
    int rock = rockAbove;
    bool dark = false;
    for (const SPlane* p : near) {
      const double trace = p->centreMm + p->heightMm / 2 * std::cos(theta - p->phaseDeg * kPi / 180);
      if (p->fracture) {
        if (std::abs(depthMm - trace) < 1.5) dark = true;
      } else if (depthMm >= trace) {
        rock = (rock + 1) % 4;
      }
    }
    const std::uint32_t h = Hash(static_cast<std::uint64_t>(row) * 4096 + j);
    int grain = static_cast<int>(h & 31) - 16;
    if (noise > 0) {
      // Sum of four uniforms: close to Gaussian, sigma = noise.
      double g = 0;
      for (int k = 0; k < 4; ++k) g += ((Hash(h + k * 7919u) & 0xFFFF) / 65535.0 - 0.5);
      grain += static_cast<int>(std::lround(g * noise * std::sqrt(3.0)));
    }
    for (int c = 0; c < 3; ++c) {
      const int v = (dark ? 34 : kRock[rock][c]) + grain;
      out[3 * j + c] = static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  }
}

// Runs a picker over fromMm .. toMm (deeper runs go down, raised runs up).
inline std::vector<SPlanePick> PickRun(const std::vector<SPlane>& planes, const SPickerSetup& setup, double fromMm,
                                       double toMm, double noise = 0) {
  CPlanePicker picker(setup);
  std::vector<std::uint8_t> line(static_cast<std::size_t>(setup.pixelsPerLine) * 3);
  const double stepMm = setup.lineStepUm / 1000.0;
  const auto lines = static_cast<int>((toMm - fromMm) / stepMm);
  std::vector<SPlanePick> picks;
  for (int i = 0; i <= lines; ++i) {
    const double depth = setup.directionSign > 0 ? fromMm + i * stepMm : toMm - i * stepMm;
    DrawLine(planes, setup.pixelsPerLine, depth, noise, line.data());
    picker.AddLine(static_cast<std::int32_t>(std::llround(depth * 1000)), line.data());
  }
  picker.Finish();
  return picker.TakePicks();
}

// Smallest difference of two directions, degrees.
inline double AngleApart(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

}  // namespace picktest

/*
 * Computes the two logarithms that the a contrario test adds to get log10 NFA: the number of
 * sinusoids tested per metre, and the binomial tail probability.
 */
#include "picking/false_alarms.h"

#include <algorithm>
#include <cmath>

namespace false_alarms {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double Log10TestsPerMetre(double tauMm, double maxHeightMm) {
  const double step = 2.0 * tauMm;
  const double centres = 1000.0 / step;
  const double heights = maxHeightMm / step + 1.0;
  const double phases = kPi * maxHeightMm / step + 1.0;
  // With tau 1 mm and height 100 mm this is 500 x 51 x 158.08, whose log10 is about 6.61.
  return std::log10(centres) + std::log10(heights) + std::log10(phases);
}

double Log10BinomialTail(int n, int k, double p) {
  // For k <= 0 the probability is 1; for k > n it is 0.
  if (k <= 0) return 0.0;
  if (k > n) return -INFINITY;
  p = std::clamp(p, 1e-12, 1.0 - 1e-12);
  const double lp = std::log(p), lq = std::log1p(-p);
  // Terms from k upward, summed around the largest (the first, for k above the mean).
  double largest = -INFINITY;
  double terms[1025];
  const int last = std::min(n, k + 1024);
  // Log-sum-exp over at most 1025 terms keeps very small probabilities from underflowing to zero.
  for (int i = k; i <= last; ++i) {
    const double t = std::lgamma(n + 1.0) - std::lgamma(i + 1.0) - std::lgamma(n - i + 1.0) + i * lp + (n - i) * lq;
    terms[i - k] = t;
    largest = std::max(largest, t);
  }
  double sum = 0;
  for (int i = k; i <= last; ++i) sum += std::exp(terms[i - k] - largest);
  return std::min(0.0, (largest + std::log(sum)) / std::log(10.0));
}

}  // namespace false_alarms

/*
 * Turns lines of three-byte pixels into column edges in one pass with bounded memory. AddLine
 * reduces each line to column means and keeps a ring of running totals, so each new line yields
 * the step row K lines back. The first kLearnRows step rows only feed a robust noise covariance;
 * once it is known their strengths are computed. Each later row gets its strength from the current
 * inverse covariance and then updates that covariance. Evaluate judges a step row only once radius
 * rows after it are known, so edges come out in row order.
 */
#include "picking/pick_edge_detector.h"

#include <algorithm>
#include <cmath>

namespace {

double Quad(const double* m, const float* s) {
  const double x = s[0], y = s[1], z = s[2];
  return m[0] * x * x + m[4] * y * y + m[8] * z * z + 2 * (m[1] * x * y + m[2] * x * z + m[5] * y * z);
}

}  // namespace

// bins is clamped to 1..pixelsPerLine so that no column is empty. The step ring must hold all
// learnt rows, whose strengths are computed only when learning ends, plus the radius rows on each
// side of the row being judged.
CPickEdgeDetector::CPickEdgeDetector(int pixelsPerLine, int bins, int halfWindowRows)
    : m_pixels(pixelsPerLine),
      m_bins(std::clamp(bins, 1, std::max(1, pixelsPerLine))),
      m_k(std::max(1, halfWindowRows)),
      m_radius(m_k / 2 + 1),
      m_sumRows(2 * m_k + 1),
      m_stepRows(kLearnRows + 2 * (m_k / 2 + 1) + 4) {
  m_binFirst.resize(m_bins + 1);
  // The borders come from integer division: 720 pixels in 100 bins give 0, 7, 14, 21, 28, 36, ...,
  // so columns are 7 or 8 pixels wide.
  for (int b = 0; b <= m_bins; ++b) m_binFirst[b] = static_cast<int>(std::int64_t{b} * m_pixels / m_bins);
  for (int b = 0; b < m_bins; ++b) m_binScale.push_back(1.0f / std::max(1, m_binFirst[b + 1] - m_binFirst[b]));
  m_sums.assign(static_cast<std::size_t>(m_sumRows) * m_bins * 3, 0.0);
  m_steps.assign(static_cast<std::size_t>(m_stepRows) * m_bins * 3, 0.0f);
  m_strength.assign(static_cast<std::size_t>(m_stepRows) * m_bins, 0.0f);
}

double CPickEdgeDetector::BinCentreDeg(int bin) const {
  const double first = m_binFirst[bin];
  const double last = m_binFirst[bin + 1] - 1;
  return (first + last) / 2.0 * 360.0 / m_pixels;
}

double CPickEdgeDetector::FinalRow() const {
  // Steps up to row m_nextCentre - 1 have been judged; each edge lies within half a row of its step.
  return m_nextCentre < 0 ? 0.0 : static_cast<double>(m_nextCentre) - 1.0;
}

std::size_t CPickEdgeDetector::WorkingBytes() const {
  // The int and float vectors are counted at 4 bytes per element.
  return m_sums.size() * sizeof(double) + (m_steps.size() + m_strength.size() + m_learn.size()) * sizeof(float) +
         (m_binFirst.size() + m_binScale.size()) * 4;
}

void CPickEdgeDetector::AddLine(const std::uint8_t* pixels, std::vector<SPickEdge>& out) {
  const std::int64_t n = m_lines++;
  const double* previous = &m_sums[static_cast<std::size_t>((n + m_sumRows - 1) % m_sumRows) * m_bins * 3];
  double* sums = &m_sums[static_cast<std::size_t>(n % m_sumRows) * m_bins * 3];
  for (int b = 0; b < m_bins; ++b) {
    int c0 = 0, c1 = 0, c2 = 0;
    for (int p = m_binFirst[b]; p < m_binFirst[b + 1]; ++p) {
      c0 += pixels[3 * p];
      c1 += pixels[3 * p + 1];
      c2 += pixels[3 * p + 2];
    }
    const double scale = m_binScale[b];
    const double base[3] = {n == 0 ? 0.0 : previous[3 * b], n == 0 ? 0.0 : previous[3 * b + 1],
                            n == 0 ? 0.0 : previous[3 * b + 2]};
    sums[3 * b] = base[0] + c0 * scale;
    sums[3 * b + 1] = base[1] + c1 * scale;
    sums[3 * b + 2] = base[2] + c2 * scale;
  }
  if (n < 2 * m_k) return;
  // Step at the border between rows t and t + 1.
  const std::int64_t t = n - m_k;
  const double* mid = &m_sums[static_cast<std::size_t>(t % m_sumRows) * m_bins * 3];
  const double* top = &m_sums[static_cast<std::size_t>((n - 2 * m_k) % m_sumRows) * m_bins * 3];
  float* steps = StepRow(t);
  const double inv = 1.0 / m_k;
  for (int i = 0; i < m_bins * 3; ++i)
    steps[i] = static_cast<float>(((sums[i] - mid[i]) - (mid[i] - top[i])) * inv);
  if (m_firstStepRow < 0) {
    m_firstStepRow = t;
    m_nextCentre = t;
  }
  // A centre is judged only once m_lastStepRow is radius rows past it, so that all its neighbours
  // are known.
  m_lastStepRow = t;

  if (!m_noiseKnown) {
    m_learn.insert(m_learn.end(), steps, steps + m_bins * 3);
    // Steps of the first kLearnRows rows are held back with no strength until the noise is learnt.
    if (t - m_firstStepRow + 1 < kLearnRows) return;
    // Robust start: the quieter half of the steps, scaled back to the whole.
    std::vector<float> energy;
    const std::size_t count = m_learn.size() / 3;
    for (std::size_t i = 0; i < count; ++i) {
      const float* s = &m_learn[3 * i];
      energy.push_back(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    }
    std::vector<float> sorted = energy;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    // Only steps whose squared size is at most twice the median enter the covariance.
    const float limit = 2.0f * sorted[sorted.size() / 2];
    double cov[9] = {};
    int used = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (energy[i] > limit) continue;
      const float* s = &m_learn[3 * i];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) cov[3 * r + c] += static_cast<double>(s[r]) * s[c];
      ++used;
    }
    // If no step was kept, the covariance falls back to the identity.
    for (int i = 0; i < 9; ++i) m_cov[i] = used > 0 ? cov[i] / used * 1.4 : (i % 4 == 0 ? 1.0 : 0.0);
    m_learn.clear();
    m_learn.shrink_to_fit();
    m_noiseKnown = true;
    Invert();
    // Strengths of the learnt rows are computed now with the first inverse; the step ring is large
    // enough that none of these rows has been overwritten.
    for (std::int64_t r = m_firstStepRow; r <= t; ++r) ComputeStrength(r);
  } else {
    // The strength uses the inverse from before this row; UpdateNoise then folds the row into the
    // covariance.
    ComputeStrength(t);
    UpdateNoise(steps);
  }
  while (m_nextCentre + m_radius <= m_lastStepRow) Evaluate(m_nextCentre++, out);
}

void CPickEdgeDetector::ComputeStrength(std::int64_t t) {
  const float* steps = StepRow(t);
  float* strength = StrengthRow(t);
  // Squared size in noise units, s^T C^-1 s, with Quad reading the upper triangle of the symmetric
  // inverse.
  for (int b = 0; b < m_bins; ++b) strength[b] = static_cast<float>(Quad(m_inverse, steps + 3 * b));
}

void CPickEdgeDetector::UpdateNoise(const float* steps) {
  const float* strength = StrengthRow(m_lastStepRow);
  double cov[9] = {};
  int used = 0;
  for (int b = 0; b < m_bins; ++b) {
    if (strength[b] > 16.0f) continue;  // edges are not noise
    const float* s = steps + 3 * b;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) cov[3 * r + c] += static_cast<double>(s[r]) * s[c];
    ++used;
  }
  // A row in which every column is an edge leaves the noise unchanged.
  if (used == 0) return;
  constexpr double kRate = 1.0 / 256.0;
  // This is an exponential average with weight 1/256 per row; the inverse is refreshed only after
  // every 16 updated rows.
  for (int i = 0; i < 9; ++i) m_cov[i] += kRate * (cov[i] / used - m_cov[i]);
  if (++m_rowsSinceInverse >= 16) Invert();
}

void CPickEdgeDetector::Invert() {
  m_rowsSinceInverse = 0;
  // A floor under each colour keeps a colour with no noise at all from
  // turning every tiny change into an edge.
  const double floor = 0.02 * (m_cov[0] + m_cov[4] + m_cov[8]) / 3.0 + 0.01;
  double a[9];
  for (int i = 0; i < 9; ++i) a[i] = m_cov[i] + (i % 4 == 0 ? floor : 0.0);
  // c00, c01 and c02 are the cofactors of the first row. They give the determinant and form the
  // first column of the inverse.
  const double c00 = a[4] * a[8] - a[5] * a[7], c01 = a[5] * a[6] - a[3] * a[8], c02 = a[3] * a[7] - a[4] * a[6];
  const double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
  // A singular or non-finite matrix keeps the previous inverse; before the first success that
  // inverse is all zeros, so every strength is zero.
  if (!(std::abs(det) > 1e-30)) return;
  const double d = 1.0 / det;
  m_inverse[0] = c00 * d;
  m_inverse[1] = (a[2] * a[7] - a[1] * a[8]) * d;
  m_inverse[2] = (a[1] * a[5] - a[2] * a[4]) * d;
  m_inverse[3] = c01 * d;
  m_inverse[4] = (a[0] * a[8] - a[2] * a[6]) * d;
  m_inverse[5] = (a[2] * a[3] - a[0] * a[5]) * d;
  m_inverse[6] = c02 * d;
  m_inverse[7] = (a[1] * a[6] - a[0] * a[7]) * d;
  m_inverse[8] = (a[0] * a[4] - a[1] * a[3]) * d;
}

void CPickEdgeDetector::Evaluate(std::int64_t centre, std::vector<SPickEdge>& out) {
  const float* strength = StrengthRow(centre);
  const float* steps = StepRow(centre);
  // Rows before the first step row do not exist; AddLine already keeps centre + radius within the
  // last step row.
  const std::int64_t from = std::max(m_firstStepRow, centre - m_radius);
  const std::int64_t to = std::min(m_lastStepRow, centre + m_radius);
  for (int b = 0; b < m_bins; ++b) {
    const float m = strength[b];
    if (m < kThreshold) continue;
    const float* s = steps + 3 * b;
    bool peak = true;
    for (std::int64_t r = from; r <= to && peak; ++r) {
      if (r == centre) continue;
      const float other = StrengthRow(r)[b];
      // Weaker steps never suppress the centre, and neither do equal ones from later rows, so of
      // two equal peaks only the earlier one survives. Stronger steps of the opposite sense do not
      // suppress it either.
      if (other < m || (other == m && r > centre)) continue;
      const float* o = StepRow(r) + 3 * b;
      if (o[0] * s[0] + o[1] * s[1] + o[2] * s[2] > 0) peak = false;
    }
    if (!peak) continue;
    // Sub-row position: a parabola through the steps projected on this one.
    auto along = [&](std::int64_t r) {
      // Rows outside the known range count as zero.
      if (r < m_firstStepRow || r > m_lastStepRow) return 0.0;
      const float* o = StepRow(r) + 3 * b;
      return static_cast<double>(o[0] * s[0] + o[1] * s[1] + o[2] * s[2]);
    };
    const double fm = along(centre - 1), f0 = along(centre), fp = along(centre + 1);
    const double curve = fm - 2 * f0 + fp;
    // This is the vertex of the parabola through the three projections, used only when the
    // parabola has a maximum. fm 2, f0 4, fp 3 give curve -3 and offset 0.17.
    double offset = curve < 0 ? 0.5 * (fm - fp) / curve : 0.0;
    offset = std::clamp(offset, -0.5, 0.5);
    SPickEdge e;
    // Step row t lies on the border between rows t and t + 1, hence the half row.
    e.row = static_cast<double>(centre) + 0.5 + offset;
    e.bin = b;
    std::copy(s, s + 3, e.step);
    e.strength = m;
    out.push_back(e);
  }
}

#pragma once
// Least squares of row(theta) = z0 + a cos(theta) + b sin(theta), kept as
// sums so that point sets can be merged and refitted in constant time.
#include <cmath>

struct SSinusoid {
  double z0 = 0, a = 0, b = 0;
  double HalfHeight() const { return std::hypot(a, b); }
  double At(double theta) const { return z0 + a * std::cos(theta) + b * std::sin(theta); }
};

class CSinusoidSums {
 public:
  void Add(double theta, double z) { Add(std::cos(theta), std::sin(theta), z); }
  void Add(double c, double s, double z) {
    ++m_n;
    m_c += c;
    m_s += s;
    m_cc += c * c;
    m_ss += s * s;
    m_cs += c * s;
    m_z += z;
    m_zc += z * c;
    m_zs += z * s;
    m_zz += z * z;
  }
  void Merge(const CSinusoidSums& o) {
    m_n += o.m_n;
    m_c += o.m_c;
    m_s += o.m_s;
    m_cc += o.m_cc;
    m_ss += o.m_ss;
    m_cs += o.m_cs;
    m_z += o.m_z;
    m_zc += o.m_zc;
    m_zs += o.m_zs;
    m_zz += o.m_zz;
  }
  int Count() const { return m_n; }
  // False when the points do not fix the three numbers (too few, or bunched in angle).
  bool Solve(SSinusoid& out, double* residualSquares = nullptr) const {
    if (m_n < 4) return false;
    const double m[9] = {double(m_n), m_c, m_s, m_c, m_cc, m_cs, m_s, m_cs, m_ss};
    const double c00 = m[4] * m[8] - m[5] * m[7], c01 = m[5] * m[6] - m[3] * m[8], c02 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
    // Relative to n^3: a small value means the angles span too little of the circle.
    if (!(det > 1e-4 * m_n * double(m_n) * m_n)) return false;
    const double i00 = c00, i01 = m[2] * m[7] - m[1] * m[8], i02 = m[1] * m[5] - m[2] * m[4];
    const double i11 = m[0] * m[8] - m[2] * m[6], i12 = m[2] * m[3] - m[0] * m[5];
    const double i22 = m[0] * m[4] - m[1] * m[3];
    out.z0 = (i00 * m_z + i01 * m_zc + i02 * m_zs) / det;
    out.a = (i01 * m_z + i11 * m_zc + i12 * m_zs) / det;
    out.b = (i02 * m_z + i12 * m_zc + i22 * m_zs) / det;
    if (residualSquares) {
      const double rss = m_zz - (out.z0 * m_z + out.a * m_zc + out.b * m_zs);
      *residualSquares = rss > 0 ? rss : 0.0;
    }
    return true;
  }

 private:
  int m_n = 0;
  double m_c = 0, m_s = 0, m_cc = 0, m_ss = 0, m_cs = 0;
  double m_z = 0, m_zc = 0, m_zs = 0, m_zz = 0;
};

#pragma once
// First stage of picking: colour steps along depth, column by column.
//
// Each line is reduced to `bins` columns (means over neighbouring pixels, the
// three colours kept apart). Per column, the step at the border between rows
// t and t + 1 is the mean of the K rows below minus the mean of the K rows
// above (a vector of three colours). Its size is measured against the noise
// of such steps (the covariance of the three colours, learnt from the lines
// themselves and updated as they come, so that grain common to all colours
// does not hide a change of hue). A column's step is an edge where its size
// (squared, in noise units) passes the threshold and no step of the same
// sense within r rows is larger. Memory: a few rows per column.
#include <cstdint>
#include <vector>

struct SPickEdge {
  double row = 0;       // position of the step in rows of the run (row t is the run's line t)
  int bin = 0;
  float step[3] = {};   // mean below minus mean above, in line byte order
  float strength = 0;   // squared size in noise units
};

class CPickEdgeDetector {
 public:
  // halfWindowRows: K; the suppression radius is K / 2 + 1 rows.
  CPickEdgeDetector(int pixelsPerLine, int bins, int halfWindowRows);

  // Takes the next line (pixelsPerLine x 3 bytes) and appends the edges that
  // became final to `out`, by row.
  void AddLine(const std::uint8_t* pixels, std::vector<SPickEdge>& out);
  // Every edge above this row has been reported.
  double FinalRow() const;
  std::int64_t Lines() const { return m_lines; }
  int Bins() const { return m_bins; }
  // Image angle of a column's centre, degrees.
  double BinCentreDeg(int bin) const;
  std::size_t WorkingBytes() const;

  static constexpr float kThreshold = 11.0f;  // squared noise units; about 1 % of noise steps pass

 private:
  void UpdateNoise(const float* steps);
  void ComputeStrength(std::int64_t t);
  void Evaluate(std::int64_t centre, std::vector<SPickEdge>& out);
  float* StepRow(std::int64_t t) { return &m_steps[static_cast<std::size_t>(t % m_stepRows) * m_bins * 3]; }
  float* StrengthRow(std::int64_t t) { return &m_strength[static_cast<std::size_t>(t % m_stepRows) * m_bins]; }

  int m_pixels;
  int m_bins;
  int m_k;
  int m_radius;
  std::vector<int> m_binFirst;  // bins + 1 pixel borders
  std::vector<float> m_binScale;

  std::int64_t m_lines = 0;
  int m_sumRows;                 // 2K + 1
  std::vector<double> m_sums;    // running sums per column and colour, by line
  int m_stepRows;
  std::vector<float> m_steps;    // by step row (t), column, colour
  std::vector<float> m_strength;
  std::int64_t m_firstStepRow = -1;
  std::int64_t m_lastStepRow = -1;
  std::int64_t m_nextCentre = -1;

  // Noise of the steps: learnt from the first rows, then followed.
  static constexpr int kLearnRows = 32;
  bool m_noiseKnown = false;
  double m_cov[9] = {};
  double m_inverse[9] = {};
  std::vector<float> m_learn;  // steps of the first rows
  int m_rowsSinceInverse = 0;
  void Invert();
};

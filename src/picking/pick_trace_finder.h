#pragma once
// Second stage of picking: sinusoids through the edges of one sense.
//
// Edges are kept for a window of depth as tall as the tallest trace plus a
// margin; older ones are dropped, so memory does not grow with the run. At
// each search the edges of neighbouring columns are linked into chains (same
// sense of step, nearest in depth, no further apart than the steepest trace
// allows), chains are cut into short arcs, and pairs of arcs apart in angle
// give candidate sinusoids by least squares. A candidate is grown over every
// column (the nearest edge of its sense within the tolerance, refitted three
// times), and accepted when it lies wholly above the rows still to come,
// was seen on at least half the circumference and passes the a-contrario
// test (false_alarms.h). Its edges are then spent.
#include <cstddef>
#include <deque>
#include <vector>

#include "picking/pick_edge_detector.h"
#include "picking/sinusoid_sums.h"

struct SEdgeTrace {
  SSinusoid fit;        // rows of the run against the image angle (radians)
  float step[3] = {};   // mean step of its edges
  int columns = 0;      // columns with an edge on the trace
  double coverage = 0;  // columns / all columns
  double log10Nfa = 0;
  double rmsRows = 0;
};

class CPickTraceFinder {
 public:
  struct SSetup {
    std::vector<double> columnRad;  // image angle of each column
    double rowMm = 0.25;
    double maxHeightMm = 374.0;
  };
  explicit CPickTraceFinder(SSetup setup);

  void Add(const SPickEdge& edge);
  // Appends the traces that are complete above finalRow (every trace still
  // held when finishing).
  void Search(double finalRow, bool finishing, std::vector<SEdgeTrace>& found);
  std::size_t WorkingBytes() const;
  double ToleranceMm() const { return kToleranceMm; }
  double WindowRows() const { return m_windowRows; }

  static constexpr double kToleranceMm = 1.5;
  static constexpr double kMinCoverage = 0.5;

 private:
  struct SPoint {
    double row;
    float step[3];
    float strength;
    bool used;
  };
  struct SNode {
    SPoint* point;
    int column;
  };
  struct SArc {
    CSinusoidSums sums;
    float step[3] = {};
    int firstColumn = 0;
    int count = 0;
    double meanRow = 0;
    int firstNode = 0;  // into m_chainNodes
  };

  void Flatten();
  void Link();
  void BuildArcs(double base);
  bool Grow(SSinusoid fit, const float* step, double base, SEdgeTrace& trace, std::vector<int>& inliers) const;
  int Nearest(int column, double row, double tolerance, const float* step) const;
  bool Duplicate(const SEdgeTrace& trace) const;

  SSetup m_setup;
  int m_columns;
  std::vector<double> m_cos, m_sin;
  double m_windowRows;
  double m_linkRows;
  double m_log10Tests;
  std::vector<std::deque<SPoint>> m_points;

  // Rebuilt at each search.
  std::vector<SNode> m_nodes;
  std::vector<int> m_columnStart;  // columns + 1
  std::vector<int> m_next, m_prev;
  std::vector<double> m_prevGap;
  std::vector<int> m_chainNodes;
  std::vector<SArc> m_arcs;
  double m_density = 0;  // edges per column and row
  double m_lastP = 0;    // chance of a column's edge inside a trace's band under the null hypothesis

  std::vector<SEdgeTrace> m_recent;  // found traces still inside the window
};

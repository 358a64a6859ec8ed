/*
 * Finds sinusoidal plane traces among the column edges of a sliding depth window. Add keeps each
 * column's edges in row order. Search drops edges that have fallen out of the window, flattens the
 * columns into m_nodes, links each edge to the nearest alike edge in the next column, cuts the
 * resulting chains into arcs and fits sinusoids to pairs of arcs. The best-supported pair fits are
 * grown over all columns by Grow and kept when their log10 NFA is low enough. Accepted traces mark
 * their edges used and are checked against m_recent, so a plane found again in a later search is
 * not reported twice.
 */
#include "picking/pick_trace_finder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "picking/false_alarms.h"

namespace {

constexpr int kArcColumns = 20;   // longest arc cut from a chain
constexpr int kMinArcColumns = 6;
constexpr double kMarginMm = 60.0;
constexpr double kGuardMm = 3.0;  // a trace must end this far above the rows still to come
constexpr double kFitMm = 0.8;    // largest root mean square of a candidate pair

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Two steps alike in sense and size: a layer boundary that crosses a fracture
// is then not confused with the fracture's much larger steps.
bool Alike(const float* a, const float* b, float minCosine) {
  const float aa = Dot(a, a), bb = Dot(b, b);
  if (!(aa > 0 && bb > 0)) return false;
  // (3,0,0) and (1,0,0) give a ratio of 9 and just pass; sizes further apart fail.
  const float ratio = aa / bb;  // squared sizes: 1/3 .. 3 in size
  return ratio >= 1.0f / 9.0f && ratio <= 9.0f && Dot(a, b) / std::sqrt(aa * bb) >= minCosine;
}

}  // namespace

CPickTraceFinder::CPickTraceFinder(SSetup setup)
    : m_setup(std::move(setup)), m_columns(static_cast<int>(m_setup.columnRad.size())) {
  for (double theta : m_setup.columnRad) {
    m_cos.push_back(std::cos(theta));
    m_sin.push_back(std::sin(theta));
  }
  m_points.resize(m_columns);
  // Search drops edges lying more than this many rows above the final row.
  m_windowRows = (m_setup.maxHeightMm + kMarginMm) / m_setup.rowMm;
  // The steepest trace moves this far in depth from one column to the next.
  const double columnRad = 2 * 3.14159265358979323846 / std::max(1, m_columns);
  // With a 200 mm largest height and 36 columns this is 100 x 0.1745 + 1 = 18.45 mm, or 36.9 rows
  // at 0.5 mm per row.
  m_linkRows = (m_setup.maxHeightMm / 2.0 * columnRad + 1.0) / m_setup.rowMm;
  m_log10Tests = false_alarms::Log10TestsPerMetre(kToleranceMm, m_setup.maxHeightMm);
}

void CPickTraceFinder::Add(const SPickEdge& edge) {
  SPoint p;
  p.row = edge.row;
  std::copy(edge.step, edge.step + 3, p.step);
  p.strength = edge.strength;
  p.used = false;
  std::deque<SPoint>& column = m_points[edge.bin];
  // Edges of one column come in row order; keep it so even if one is a hair out.
  if (!column.empty() && column.back().row > p.row) {
    // upper_bound places the edge after any edges with an equal row, so earlier arrivals stay
    // first.
    auto at = std::upper_bound(column.begin(), column.end(), p.row,
                               [](double r, const SPoint& q) { return r < q.row; });
    column.insert(at, p);
  } else {
    column.push_back(p);
  }
}

std::size_t CPickTraceFinder::WorkingBytes() const {
  std::size_t points = 0;
  for (const auto& c : m_points) points += c.size();
  return points * sizeof(SPoint) + m_nodes.capacity() * sizeof(SNode) +
         (m_next.capacity() + m_prev.capacity() + m_chainNodes.capacity()) * sizeof(int) +
         m_prevGap.capacity() * sizeof(double) + m_arcs.capacity() * sizeof(SArc) +
         m_recent.capacity() * sizeof(SEdgeTrace);
}

void CPickTraceFinder::Flatten() {
  m_nodes.clear();
  m_columnStart.assign(m_columns + 1, 0);
  for (int c = 0; c < m_columns; ++c) {
    m_columnStart[c] = static_cast<int>(m_nodes.size());
    // Nodes point into the deques, so m_nodes must be rebuilt after any Add or pop. Each column's
    // nodes stay in row order, which Link and Nearest rely on for their binary searches.
    for (SPoint& p : m_points[c]) m_nodes.push_back({&p, c});
  }
  m_columnStart[m_columns] = static_cast<int>(m_nodes.size());
}

void CPickTraceFinder::Link() {
  const int n = static_cast<int>(m_nodes.size());
  m_next.assign(n, -1);
  m_prev.assign(n, -1);
  m_prevGap.assign(n, 0.0);
  for (int c = 0; c < m_columns; ++c) {
    const int nc = (c + 1) % m_columns;
    // The last column links to the first, so chains can run round the hole; with a single column
    // there is nothing to link.
    if (nc == c) break;
    const int begin = m_columnStart[nc], end = m_columnStart[nc + 1];
    for (int i = m_columnStart[c]; i < m_columnStart[c + 1]; ++i) {
      const SPoint& p = *m_nodes[i].point;
      // Used edges neither link nor get linked, so they stay outside every chain.
      if (p.used) continue;
      // First edge of the next column that is not too far above.
      int j = static_cast<int>(std::lower_bound(m_nodes.begin() + begin, m_nodes.begin() + end, p.row - m_linkRows,
                                                [](const SNode& q, double r) { return q.point->row < r; }) -
                               m_nodes.begin());
      int best = -1;
      double bestGap = m_linkRows;
      for (; j < end && m_nodes[j].point->row <= p.row + m_linkRows; ++j) {
        const SPoint& q = *m_nodes[j].point;
        if (q.used || !Alike(p.step, q.step, 0.5f)) continue;
        const double gap = std::abs(q.row - p.row);
        // On equal gaps, the later edge in the next column wins.
        if (gap <= bestGap) {
          bestGap = gap;
          best = j;
        }
      }
      if (best < 0) continue;
      // Each edge keeps at most one predecessor. A closer one takes over and cuts the old
      // predecessor's link; on an equal gap the first one stays.
      if (m_prev[best] >= 0) {
        if (m_prevGap[best] <= bestGap) continue;
        m_next[m_prev[best]] = -1;
      }
      m_prev[best] = i;
      m_prevGap[best] = bestGap;
      m_next[i] = best;
    }
  }
}

void CPickTraceFinder::BuildArcs(double base) {
  m_chainNodes.clear();
  m_arcs.clear();
  const int n = static_cast<int>(m_nodes.size());
  std::vector<char> seen(n, 0);
  auto walk = [&](int start) {
    std::vector<int> chain;
    for (int i = start; i >= 0 && !seen[i]; i = m_next[i]) {
      seen[i] = 1;
      chain.push_back(i);
    }
    // A chain of 47 gives arcs of 20, 20 and 7; a chain of 45 gives 20 and 20, its last 5 being
    // too short.
    for (std::size_t from = 0; from < chain.size(); from += kArcColumns) {
      const std::size_t count = std::min<std::size_t>(kArcColumns, chain.size() - from);
      if (count < static_cast<std::size_t>(kMinArcColumns)) break;
      SArc arc;
      arc.firstNode = static_cast<int>(m_chainNodes.size());
      arc.count = static_cast<int>(count);
      arc.firstColumn = m_nodes[chain[from]].column;
      double rows = 0;
      for (std::size_t k = from; k < from + count; ++k) {
        const SNode& node = m_nodes[chain[k]];
        m_chainNodes.push_back(chain[k]);
        // Rows are measured from base, so the fitted z0 is relative to the final row until Grow
        // adds base back.
        arc.sums.Add(m_cos[node.column], m_sin[node.column], node.point->row - base);
        for (int c = 0; c < 3; ++c) arc.step[c] += node.point->step[c];
        rows += node.point->row;
      }
      arc.meanRow = rows / count;
      for (int c = 0; c < 3; ++c) arc.step[c] /= static_cast<float>(count);
      m_arcs.push_back(arc);
    }
  };
  // Chains are walked from their heads first, so that a chain is never entered in its middle.
  for (int i = 0; i < n; ++i)
    if (!m_nodes[i].point->used && m_prev[i] < 0) walk(i);
  for (int i = 0; i < n; ++i)  // closed loops round the whole circumference
    if (!m_nodes[i].point->used && !seen[i]) walk(i);
}

// Unlike Link, this lookup also returns used edges; Search later judges a trace only on the edges
// still free.
int CPickTraceFinder::Nearest(int column, double row, double tolerance, const float* step) const {
  const int begin = m_columnStart[column], end = m_columnStart[column + 1];
  int j = static_cast<int>(std::lower_bound(m_nodes.begin() + begin, m_nodes.begin() + end, row - tolerance,
                                            [](const SNode& q, double r) { return q.point->row < r; }) -
                           m_nodes.begin());
  int best = -1;
  double bestGap = tolerance;
  for (; j < end && m_nodes[j].point->row <= row + tolerance; ++j) {
    const SPoint& q = *m_nodes[j].point;
    // The looser cosine applies because the comparison is with a mean step, either of the paired
    // arcs or of the current inliers.
    if (!Alike(q.step, step, 0.3f)) continue;
    const double gap = std::abs(q.row - row);
    if (gap <= bestGap) {
      bestGap = gap;
      best = j;
    }
  }
  return best;
}

bool CPickTraceFinder::Grow(SSinusoid fit, const float* step, double base, SEdgeTrace& trace,
                            std::vector<int>& inliers) const {
  const double tolerance = kToleranceMm / m_setup.rowMm;
  float direction[3] = {step[0], step[1], step[2]};
  std::vector<int> kept;
  // The first pass doubles the tolerance to catch edges that a rough two-arc fit misses. Later
  // passes use the narrow band, with the inliers' mean step as the direction.
  for (int pass = 0; pass < 4; ++pass) {
    const double tol = pass == 0 ? 2 * tolerance : tolerance;
    inliers.clear();
    for (int c = 0; c < m_columns; ++c) {
      const double predicted = base + fit.z0 + fit.a * m_cos[c] + fit.b * m_sin[c];
      const int j = Nearest(c, predicted, tol, direction);
      if (j >= 0) inliers.push_back(j);
    }
    // The last pass leaves out edges far off the others (another trace crossing).
    double cut = INFINITY;
    // trace.rmsRows comes from the third pass; the floor of 1 row keeps a near-perfect fit from
    // cutting every edge.
    if (pass == 3) cut = std::max(3.0 * trace.rmsRows, 1.0);
    CSinusoidSums sums;
    float stepSum[3] = {};
    kept.clear();
    for (int j : inliers) {
      const SNode& node = m_nodes[j];
      const double z = node.point->row - base;
      if (std::abs(z - (fit.z0 + fit.a * m_cos[node.column] + fit.b * m_sin[node.column])) > cut) continue;
      kept.push_back(j);
      sums.Add(m_cos[node.column], m_sin[node.column], z);
      for (int k = 0; k < 3; ++k) stepSum[k] += node.point->step[k];
    }
    inliers.swap(kept);
    double rss = 0;
    if (!sums.Solve(fit, &rss)) return false;
    const int n = std::max(1, sums.Count());
    for (int k = 0; k < 3; ++k) direction[k] = stepSum[k] / n;
    trace.columns = sums.Count();
    // Three fitted parameters are taken off the degrees of freedom.
    trace.rmsRows = std::sqrt(rss / std::max(1, sums.Count() - 3));
    std::copy(direction, direction + 3, trace.step);
  }
  trace.fit = fit;
  trace.fit.z0 += base;
  trace.coverage = static_cast<double>(trace.columns) / m_columns;
  // Each column adds at most one inlier, so columns is the k of the binomial tail over m_columns.
  trace.log10Nfa = m_log10Tests + false_alarms::Log10BinomialTail(m_columns, trace.columns, m_lastP);
  return true;
}

bool CPickTraceFinder::Duplicate(const SEdgeTrace& trace) const {
  // Two traces of one sense that stay this close all round are one. Steep traces are
  // blurred on their flanks and fitted a little differently from search to search.
  for (const SEdgeTrace& r : m_recent) {
    // Traces of opposite sense are never duplicates.
    if (Dot(r.step, trace.step) <= 0) continue;
    // With 0.5 mm rows the floor is 6 rows; a recent trace whose HalfHeight() is 200 rows allows
    // 8.
    const double close = std::max(3.0 / m_setup.rowMm, 0.04 * r.fit.HalfHeight());
    if (std::abs(r.fit.z0 - trace.fit.z0) + std::hypot(r.fit.a - trace.fit.a, r.fit.b - trace.fit.b) <= close)
      return true;
  }
  return false;
}

void CPickTraceFinder::Search(double finalRow, bool finishing, std::vector<SEdgeTrace>& found) {
  const double oldest = finalRow - m_windowRows;
  std::size_t held = 0;
  for (auto& column : m_points) {
    while (!column.empty() && column.front().row < oldest) column.pop_front();
    held += column.size();
  }
  m_recent.erase(std::remove_if(m_recent.begin(), m_recent.end(),
                                [&](const SEdgeTrace& t) { return t.fit.z0 + t.fit.HalfHeight() < oldest; }),
                 m_recent.end());
  // With fewer than 8 columns, or no edges, no search is made, though the pruning above has
  // already run.
  if (m_columns < 8 || held == 0) return;
  Flatten();
  double firstRow = m_nodes.front().point->row;
  for (const SNode& node : m_nodes) firstRow = std::min(firstRow, node.point->row);
  // This is edges per column per row, over the span actually held and never less than one row.
  m_density = static_cast<double>(held) / m_columns / std::max(1.0, finalRow - std::max(oldest, firstRow));
  // Under the null hypothesis: edges of one sense (about half of them) inside the band.
  m_lastP = 1.0 - std::exp(-2.0 * kToleranceMm * 0.5 * m_density / m_setup.rowMm);
  Link();
  const double base = finalRow;
  BuildArcs(base);

  const double maxHalf = m_setup.maxHeightMm / 2.0 / m_setup.rowMm;
  // Unless finishing, a trace must end kGuardMm above the final row, so that edges still to come
  // cannot change it.
  const double limit = finishing ? INFINITY : -kGuardMm / m_setup.rowMm;  // relative to base
  const double fitRows = std::max(kFitMm / m_setup.rowMm, 1.0);
  // With 36 columns, the centres of paired arcs must lie at least 3 columns apart.
  const int minSeparation = std::max(1, m_columns / 12);

  std::vector<int> order(m_arcs.size());
  std::iota(order.begin(), order.end(), 0);
  // Longer arcs seed first.
  std::sort(order.begin(), order.end(), [&](int x, int y) { return m_arcs[x].count > m_arcs[y].count; });
  struct SCandidate {
    SSinusoid fit;
    int count;
    float step[3];
  };
  std::vector<SCandidate> candidates;
  std::vector<int> inliers;
  // Every seed's best trace first; then the most meaningful are taken first,
  // each keeping only edges no better trace took (so a trace patched together
  // from pieces of others loses to them).
  struct SHypothesis {
    SEdgeTrace trace;
    std::vector<int> inliers;
  };
  std::vector<SHypothesis> hypotheses;
  std::vector<char> claimed(m_nodes.size(), 0);
  auto taken = [&](const SArc& arc) {
    int count = 0;
    for (int k = 0; k < arc.count; ++k) {
      const int node = m_chainNodes[arc.firstNode + k];
      if (m_nodes[node].point->used || claimed[node]) ++count;
    }
    // A seed is skipped when more than half of its edges are used or claimed by an earlier
    // hypothesis.
    return 2 * count > arc.count;
  };
  for (int seedIndex : order) {
    const SArc& seed = m_arcs[seedIndex];
    if (seed.meanRow - base > limit || taken(seed)) continue;
    candidates.clear();
    for (int other : order) {
      if (other == seedIndex) continue;
      const SArc& arc = m_arcs[other];
      if (std::abs(arc.meanRow - seed.meanRow) > 2 * maxHalf || arc.meanRow - base > limit) continue;
      if (!Alike(seed.step, arc.step, 0.5f)) continue;
      // Arcs must not share columns and must lie apart in angle.
      const int gap = ((arc.firstColumn - seed.firstColumn) % m_columns + m_columns) % m_columns;
      // Column ranges must not overlap round the circle. A seed at column 0 with 10 columns and an
      // arc at column 30 with 8 give a gap of 30, but only 6 columns lead back to the seed, so the
      // arc is rejected.
      if (gap < seed.count || m_columns - gap < arc.count) continue;
      const int mid = ((arc.firstColumn + arc.count / 2) - (seed.firstColumn + seed.count / 2) + 2 * m_columns) %
                      m_columns;
      if (std::min(mid, m_columns - mid) < minSeparation) continue;
      CSinusoidSums sums = seed.sums;
      sums.Merge(arc.sums);
      SSinusoid fit;
      double rss = 0;
      if (!sums.Solve(fit, &rss)) continue;
      // Two arcs of at least 6 edges give at least 12 points, so count - 3 is positive.
      if (std::sqrt(rss / (sums.Count() - 3)) > fitRows) continue;
      const double half = fit.HalfHeight();
      if (half > maxHalf * 1.05 || fit.z0 + half > limit) continue;
      SCandidate cand{fit, sums.Count(), {}};
      for (int k = 0; k < 3; ++k)
        cand.step[k] = (seed.step[k] * seed.count + arc.step[k] * arc.count) / (seed.count + arc.count);
      candidates.push_back(cand);
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const SCandidate& x, const SCandidate& y) { return x.count > y.count; });
    // Only the three best-supported pairs are grown; the first that passes every test is kept.
    const std::size_t tries = std::min<std::size_t>(candidates.size(), 3);
    for (std::size_t t = 0; t < tries; ++t) {
      SEdgeTrace trace;
      if (!Grow(candidates[t].fit, candidates[t].step, base, trace, inliers)) continue;
      if (trace.coverage < kMinCoverage || trace.fit.HalfHeight() > maxHalf * 1.05) continue;
      if (trace.fit.z0 + trace.fit.HalfHeight() - base > limit) continue;
      // log10 of kEpsilonPerMetre is -2 here.
      if (trace.log10Nfa > std::log10(false_alarms::kEpsilonPerMetre)) continue;
      // Claimed edges only stop later seeds; hypotheses may still share edges, and the loop below
      // resolves that.
      for (int j : inliers) claimed[j] = 1;
      hypotheses.push_back({trace, inliers});
      break;
    }
  }
  // The smallest NFA, the most meaningful trace, is taken first.
  std::sort(hypotheses.begin(), hypotheses.end(), [](const SHypothesis& x, const SHypothesis& y) {
    return x.trace.log10Nfa < y.trace.log10Nfa;
  });
  for (SHypothesis& h : hypotheses) {
    int free = 0;
    for (int j : h.inliers) free += m_nodes[j].point->used ? 0 : 1;
    // Some inliers were taken by a better trace, so coverage and NFA are checked again on the free
    // ones alone.
    if (free < static_cast<int>(h.inliers.size())) {
      // Judged again on the edges left to it.
      const double share = static_cast<double>(free) / m_columns;
      if (share < kMinCoverage) continue;
      const double log10Nfa = m_log10Tests + false_alarms::Log10BinomialTail(m_columns, free, m_lastP);
      if (log10Nfa > std::log10(false_alarms::kEpsilonPerMetre)) continue;
    }
    // Edges are marked used even when the trace turns out to be a duplicate, so they seed nothing
    // later.
    for (int j : h.inliers) m_nodes[j].point->used = true;
    if (!Duplicate(h.trace)) {
      found.push_back(h.trace);
      m_recent.push_back(h.trace);
    }
  }
  if (finishing) {
    // At the end of a run nothing is carried over.
    for (auto& column : m_points) column.clear();
    m_recent.clear();
  }
}

/*
 * Drives the picking of one run. Each line is placed on a row grid by its depth and passed to the
 * edge detector, whose edges feed the trace finder; the finder is searched every 25 mm of rows.
 * Found traces wait in m_pending until they lie far enough above the newest row. Then a trace with
 * an opposite-step trace close in depth and shape is joined with it into a fracture. The rest
 * become boundaries unless they run along a recent fracture. Picks collect in m_picks until
 * TakePicks.
 */
#include "picking/plane_picker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kColumns = 180;              // 2 degrees each
constexpr double kHalfWindowMm = 2.0;      // rows above and below a step
constexpr double kSearchEveryMm = 25.0;
constexpr double kBandMm = 6.0;            // thickest band joined into one fracture
constexpr double kSameFeatureMm = 5.0;     // a step this close to a band all round belongs to it
constexpr double kPairWaitMm = 40.0;       // how long a trace waits for its partner
// At most this many copies of the last line are fed before a new line, so a longer gap is filled
// over the following lines.
constexpr std::int64_t kLargestGapLines = 400;

// The sign tells whether two three-colour steps go the same way; a negative value means opposite
// senses.
float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Root mean square over the three colours, e.g. a step (3, 4, 0) gives sqrt(25 / 3), about 2.89.
double Rms(const float* s) { return std::sqrt(Dot(s, s) / 3.0); }

}  // namespace

const char* PlaneKindName(EPlaneKind kind) { return kind == EPlaneKind::Fracture ? "fracture" : "boundary"; }

// Rows are lineStepUm apart, at least 1 um, so 250 gives 0.25 mm. The tallest trace is the height
// of the steepest dip, clamped to 1 .. 85 degrees, and is kept within 20 .. 2000 mm; with no
// diameter it is 20 mm. At 0.25 mm rows the detector looks 8 rows each side and searches run every
// 100 rows.
CPlanePicker::CPlanePicker(const SPickerSetup& setup)
    : m_setup(setup),
      m_orientation(setup.holeDiameterMm, setup.rotationDeg, setup.modeLetter, setup.referenceDeg),
      m_rowMm(std::max(1, setup.lineStepUm) / 1000.0),
      m_maxHeightMm(std::max(20.0, std::min(setup.holeDiameterMm > 0 ? m_orientation.HeightMm(std::clamp(
                                                                           setup.maxDipDeg, 1.0, 85.0))
                                                                     : 0.0,
                                            2000.0))),
      m_edges(std::max(1, setup.pixelsPerLine), kColumns,
              std::max(1, static_cast<int>(std::lround(kHalfWindowMm / m_rowMm)))),
      m_searchEvery(std::max(1, static_cast<int>(kSearchEveryMm / m_rowMm))) {
  CPickTraceFinder::SSetup finder;
  // Finder columns sit at the detector's bin centres, in radians.
  for (int c = 0; c < m_edges.Bins(); ++c) finder.columnRad.push_back(m_edges.BinCentreDeg(c) * kPi / 180.0);
  finder.rowMm = m_rowMm;
  finder.maxHeightMm = m_maxHeightMm;
  m_finder = std::make_unique<CPickTraceFinder>(std::move(finder));
  // One line of 3-byte pixels, all zero until the first line, copied forward to fill gaps.
  m_last.assign(static_cast<std::size_t>(std::max(1, setup.pixelsPerLine)) * 3, 0);
}

CPlanePicker::~CPlanePicker() = default;

// Counts capacities, so this is the memory held, not the memory in use.
std::size_t CPlanePicker::WorkingBytes() const {
  return m_edges.WorkingBytes() + m_finder->WorkingBytes() + m_newEdges.capacity() * sizeof(SPickEdge) +
         m_pending.capacity() * sizeof(SEdgeTrace) + m_last.size();
}

void CPlanePicker::AddLine(std::int32_t depthUm, const std::uint8_t* pixels) {
  if (m_finished) return;
  // The first line fixes the depth origin, and rows are counted from it.
  if (m_rows == 0) {
    m_firstDepthUm = depthUm;
    Feed(pixels);
    return;
  }
  // Distance along the run direction, positive for both lowered and raised runs; e.g. first depth
  // 1000, step 250, depth 1750 gives row 3.
  const double travelled = (static_cast<double>(depthUm) - m_firstDepthUm) * (m_setup.directionSign < 0 ? -1 : 1);
  const auto row = static_cast<std::int64_t>(std::llround(travelled / std::max(1, m_setup.lineStepUm)));
  // A repeated or backward row is dropped.
  if (row < m_rows) return;
  const std::int64_t missing = std::min(row - m_rows, kLargestGapLines);
  for (std::int64_t i = 0; i < missing; ++i) Feed(m_last.data());
  Feed(pixels);
}

void CPlanePicker::Feed(const std::uint8_t* pixels) {
  // When filling a gap the source is m_last itself, so the copy is skipped.
  if (pixels != m_last.data()) std::memcpy(m_last.data(), pixels, m_last.size());
  m_edges.AddLine(pixels, m_newEdges);
  for (const SPickEdge& e : m_newEdges) m_finder->Add(e);
  m_newEdges.clear();
  ++m_rows;
  // Searches fall every m_searchEvery rows, counted from the start of the run.
  if (m_rows % m_searchEvery == 0) Search(false);
}

void CPlanePicker::Finish() {
  if (m_finished) return;
  Search(true);
  m_finished = true;
}

void CPlanePicker::Search(bool finishing) {
  std::vector<SEdgeTrace> found;
  m_finder->Search(m_edges.FinalRow(), finishing, found);
  m_pending.insert(m_pending.end(), found.begin(), found.end());
  Emit(finishing);
}

void CPlanePicker::Emit(bool finishing) {
  // A trace is settled only when its lowest row is more than kPairWaitMm + 3 mm above the final
  // row, e.g. 172 rows at 0.25 mm.
  const double ripe = m_edges.FinalRow() - (kPairWaitMm + 3.0) / m_rowMm;
  const double bandRows = kBandMm / m_rowMm;
  // Sorted by centre row, so shallower traces choose partners first.
  std::sort(m_pending.begin(), m_pending.end(),
            [](const SEdgeTrace& x, const SEdgeTrace& y) { return x.fit.z0 < y.fit.z0; });
  std::vector<char> gone(m_pending.size(), 0);
  std::vector<std::size_t> lone;
  for (std::size_t i = 0; i < m_pending.size(); ++i) {
    if (gone[i]) continue;
    const SEdgeTrace& t = m_pending[i];
    // An unripe trace stays pending, but the inner loop can still take it as a partner of a ripe
    // one.
    if (!finishing && t.fit.z0 + t.fit.HalfHeight() > ripe) continue;
    // The other side of a thin band: opposite step, same shape, a few millimetres away.
    const double shape = std::max(1.5 / m_rowMm, 0.15 * t.fit.HalfHeight());
    int partner = -1;
    // Starting at the band thickness allows only partners within kBandMm; the nearest wins, and
    // ties keep the first found.
    double bestGap = bandRows;
    for (std::size_t j = 0; j < m_pending.size(); ++j) {
      if (j == i || gone[j]) continue;
      const SEdgeTrace& o = m_pending[j];
      if (Dot(t.step, o.step) >= 0) continue;
      const double gap = std::abs(o.fit.z0 - t.fit.z0);
      if (gap > bestGap || std::abs(o.fit.a - t.fit.a) > shape || std::abs(o.fit.b - t.fit.b) > shape) continue;
      bestGap = gap;
      partner = static_cast<int>(j);
    }
    // The trace is spent whether or not it found a partner.
    gone[i] = 1;
    if (partner < 0) {
      lone.push_back(i);
      continue;
    }
    gone[partner] = 1;
    const SEdgeTrace& o = m_pending[partner];
    // The band keeps t's step and columns, averages the two fits, and takes the wider coverage and
    // the smaller (more significant) log10Nfa.
    SEdgeTrace band = t;
    band.fit.z0 = (t.fit.z0 + o.fit.z0) / 2;
    band.fit.a = (t.fit.a + o.fit.a) / 2;
    band.fit.b = (t.fit.b + o.fit.b) / 2;
    band.coverage = std::max(t.coverage, o.coverage);
    band.log10Nfa = std::min(t.log10Nfa, o.log10Nfa);
    SPlanePick pick = ToPick(band, EPlaneKind::Fracture);
    pick.contrast = (Rms(t.step) + Rms(o.step)) / 2;
    m_picks.push_back(pick);
    m_bands.push_back(band.fit);
  }
  // A step that runs along a band it does not pair with is that band seen twice.
  const double sameRows = kSameFeatureMm / m_rowMm;
  for (std::size_t i : lone) {
    const SSinusoid& f = m_pending[i].fit;
    const bool twice = std::any_of(m_bands.begin(), m_bands.end(), [&](const SSinusoid& b) {
      // Centre gap plus the distance between the (a, b) pairs, in rows; 5 mm is 20 rows at 0.25
      // mm.
      return std::abs(b.z0 - f.z0) + std::hypot(b.a - f.a, b.b - f.b) <= sameRows;
    });
    // Lone traces are judged after this call's bands are added, so they are tested against those
    // bands as well as earlier ones.
    if (!twice) m_picks.push_back(ToPick(m_pending[i], EPlaneKind::Boundary));
  }
  std::vector<SEdgeTrace> keep;
  for (std::size_t i = 0; i < m_pending.size(); ++i)
    if (!gone[i]) keep.push_back(m_pending[i]);
  m_pending.swap(keep);
  // Bands whose lowest row has left the finder's window are dropped, which keeps m_bands bounded.
  const double oldest = m_edges.FinalRow() - m_finder->WindowRows();
  m_bands.erase(std::remove_if(m_bands.begin(), m_bands.end(),
                               [&](const SSinusoid& b) { return b.z0 + b.HalfHeight() < oldest; }),
                m_bands.end());
}

SPlanePick CPlanePicker::ToPick(const SEdgeTrace& trace, EPlaneKind kind) const {
  const double sign = m_setup.directionSign < 0 ? -1.0 : 1.0;
  // Rows run along the run, so for a raised run each row lowers the depth.
  const double stepMm = sign * m_rowMm;
  SPlanePick pick;
  pick.depthUm = m_firstDepthUm + trace.fit.z0 * stepMm * 1000.0;
  const double a = trace.fit.a * stepMm, b = trace.fit.b * stepMm;
  // The height is twice the amplitude. Since a cos t + b sin t = R cos(t - phi) with phi =
  // atan2(b, a), the phase is the angle of the deepest point; a raised run flips a and b, turning
  // phi by 180 degrees.
  pick.heightMm = 2.0 * std::hypot(a, b);
  pick.phaseDeg = WrapDegrees(std::atan2(b, a) * 180.0 / kPi);
  pick.dipDeg = m_orientation.DipDeg(pick.heightMm);
  pick.dipDirectionDeg = m_orientation.DipDirectionDeg(pick.phaseDeg);
  pick.contrast = Rms(trace.step);
  pick.coverage = trace.coverage;
  pick.log10Nfa = trace.log10Nfa;
  // e.g. a log10Nfa of -40 gives 0.4; anything at or below -100 gives 1.
  pick.confidence = std::clamp(-trace.log10Nfa / 100.0, 0.0, 1.0);
  pick.kind = kind;
  return pick;
}

std::vector<SPlanePick> CPlanePicker::TakePicks() {
  std::vector<SPlanePick> out;
  // The swap leaves m_picks empty for the next call.
  out.swap(m_picks);
  return out;
}

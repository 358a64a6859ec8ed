#pragma once
// Finds planar features in the developed lines of a run as they come:
// colour steps per column (CPickEdgeDetector), sinusoids through them
// (CPickTraceFinder), and two opposite steps close together joined into one
// thin band (a fracture); a lone step is a boundary. Working memory depends
// on the line width and the tallest trace the hole allows, never on the
// run's length; only the picks themselves accumulate until taken.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "picking/pick_edge_detector.h"
#include "picking/pick_orientation.h"
#include "picking/pick_trace_finder.h"
#include "picking/plane_pick.h"

struct SPickerSetup {
  int pixelsPerLine = 720;
  int lineStepUm = 250;
  int directionSign = 1;  // +1: depth grows line by line (probe lowered), -1: raised
  double holeDiameterMm = 66.0;
  double rotationDeg = 0.0;
  char modeLetter = 'M';
  double referenceDeg = -90.0;
  double maxDipDeg = 80.0;  // steepest plane looked for
};

class CPlanePicker {
 public:
  explicit CPlanePicker(const SPickerSetup& setup);
  ~CPlanePicker();
  CPlanePicker(const CPlanePicker&) = delete;
  CPlanePicker& operator=(const CPlanePicker&) = delete;

  // The next line of the run (pixelsPerLine x 3 bytes) at its depth. Lines
  // are one step apart; a line that repeats or goes back in depth is ignored,
  // a gap is filled with copies of the last line (as the run records lost lines).
  void AddLine(std::int32_t depthUm, const std::uint8_t* pixels);
  // The run has ended: traces cut by its end are judged now.
  void Finish();
  // Picks found since the last call, in the order they were found.
  std::vector<SPlanePick> TakePicks();

  const CPickOrientation& Orientation() const { return m_orientation; }
  double MaxHeightMm() const { return m_maxHeightMm; }
  std::size_t WorkingBytes() const;

 private:
  void Feed(const std::uint8_t* pixels);
  void Search(bool finishing);
  void Emit(bool finishing);
  SPlanePick ToPick(const SEdgeTrace& trace, EPlaneKind kind) const;

  SPickerSetup m_setup;
  CPickOrientation m_orientation;
  double m_rowMm;
  double m_maxHeightMm;
  CPickEdgeDetector m_edges;
  std::unique_ptr<CPickTraceFinder> m_finder;
  std::vector<SPickEdge> m_newEdges;
  std::vector<SEdgeTrace> m_pending;  // found, waiting for a partner of the opposite sense
  std::vector<SSinusoid> m_bands;  // fractures given out lately, in rows
  std::vector<SPlanePick> m_picks;
  std::vector<std::uint8_t> m_last;
  std::int64_t m_rows = 0;
  std::int32_t m_firstDepthUm = 0;
  int m_searchEvery;
  bool m_finished = false;
};

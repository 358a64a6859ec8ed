#pragma once
// Picks measured against the simulated wall's own planes, one way for the
// tests and the benchmark. A pick matches a plane when their centres lie
// within 5 mm; planes and picks are paired best first (depth, dip and
// direction all counted). Recall counts the planes that lie well inside the
// run (seen over at least about 60 % of the turn); a pick of a plane cut
// short by the run's ends is right but not required.
#include <cstdint>
#include <vector>

#include "picking/pick_orientation.h"
#include "picking/plane_pick.h"
#include "sim/sim_wall.h"

struct SSimPickScore {
  int planes = 0;       // planes that had to be found
  int found = 0;        // of those, matched
  int picks = 0;
  int rightPicks = 0;   // picks that match any plane
  double maxDipError = 0, meanDipError = 0;
  double maxDirectionError = 0, meanDirectionError = 0;  // planes of 10 degrees and more
  double maxDepthErrorMm = 0, meanDepthErrorMm = 0;
  int kindRight = 0;    // matched picks whose kind is the plane's
  double Recall() const { return planes > 0 ? static_cast<double>(found) / planes : 1.0; }
  double Precision() const { return picks > 0 ? static_cast<double>(rightPicks) / picks : 1.0; }
};

// fromUm .. toUm: the run's depths (either order). orientation: the run's
// header; renderedFirstPixelDeg: the unit angle the lines' first pixel really
// showed (180 for lines rendered with rotation 0).
SSimPickScore ScoreSimPicks(const CSimWall& wall, std::int64_t fromUm, std::int64_t toUm,
                            const std::vector<SPlanePick>& picks, const CPickOrientation& orientation,
                            double renderedFirstPixelDeg = 180.0);

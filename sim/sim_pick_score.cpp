/*
 * Builds every plane–pick pair whose centres lie within 5 mm, sorts the pairs by a cost that
 * combines depth, dip and direction error, and then greedily takes the cheapest pair whose plane
 * and pick are both still free. Each taken pair counts as a right pick. Only planes that lie far
 * enough inside the run add to found and to the error statistics, which are summed and then turned
 * into means at the end.
 */
#include "sim/sim_pick_score.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMatchMm = 5.0;

// Gives the angular distance folded into 0 to 180 degrees: 350 and 10 give d = 340, which is
// returned as 20.
double Apart(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

}  // namespace

SSimPickScore ScoreSimPicks(const CSimWall& wall, std::int64_t fromUm, std::int64_t toUm,
                            const std::vector<SPlanePick>& picks, const CPickOrientation& orientation,
                            double renderedFirstPixelDeg) {
  const std::int64_t upper = std::min(fromUm, toUm), lower = std::max(fromUm, toUm);
  // Planes reaching into the run from outside may be picked too.
  const std::int64_t reach = 2000 * CSimWall::kRowUm;
  const std::vector<SSimPlane> planes =
      wall.Planes((upper - reach) / CSimWall::kRowUm, (lower + reach) / CSimWall::kRowUm);
  struct SPair {
    double cost;
    int plane, pick;
    double dipError, directionError, depthErrorMm;
  };
  std::vector<SPair> pairs;
  std::vector<double> dips(planes.size()), directions(planes.size());
  for (std::size_t i = 0; i < planes.size(); ++i) {
    const SSimPlane& plane = planes[i];
    dips[i] = orientation.DipDeg(plane.heightMm);
    // The plane's deepest angle is taken relative to the unit angle the first pixel actually
    // showed before it is turned into a dip direction.
    directions[i] = orientation.DipDirectionDeg(plane.deepestDeg - renderedFirstPixelDeg);
    for (std::size_t j = 0; j < picks.size(); ++j) {
      const double depthError = std::abs(picks[j].depthUm - plane.centreUm) / 1000.0;
      if (depthError > kMatchMm) continue;
      const double dipError = std::abs(picks[j].dipDeg - dips[i]);
      const double directionError = Apart(picks[j].dipDirectionDeg, directions[i]);
      // Worked example: a depth error of 2.5 mm costs 0.5, a dip error of 1 degree costs 0.5, and
      // a direction error of 10 degrees on a 30 degree plane costs 2, giving 3 in total. Direction
      // counts only for dips of 10 degrees or more.
      const double cost = depthError / kMatchMm + dipError / 2.0 + (dips[i] >= 10 ? directionError / 5.0 : 0.0);
      pairs.push_back({cost, static_cast<int>(i), static_cast<int>(j), dipError, directionError, depthError});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const SPair& a, const SPair& b) { return a.cost < b.cost; });
  std::vector<char> planeTaken(planes.size(), 0), pickTaken(picks.size(), 0);
  SSimPickScore score;
  score.picks = static_cast<int>(picks.size());
  auto required = [&](const SSimPlane& p) {
    // heightMm × 1000 is in µm. For a 100 mm plane in a run from 0 to 100 000 µm, the margin is 20
    // 000, so the centre must lie between 20 000 and 80 000. A 10 mm plane falls back to the 5000
    // µm floor.
    const double margin = std::max(5000.0, 0.2 * p.heightMm * 1000.0);
    return p.centreUm >= upper + margin && p.centreUm <= lower - margin;
  };
  for (const SSimPlane& p : planes) score.planes += required(p) ? 1 : 0;
  int directions10 = 0;
  for (const SPair& pair : pairs) {
    // This is a greedy assignment: the cheapest pair wins even when a different pairing would give
    // a lower total cost.
    if (planeTaken[pair.plane] || pickTaken[pair.pick]) continue;
    planeTaken[pair.plane] = pickTaken[pair.pick] = 1;
    ++score.rightPicks;
    const SSimPlane& plane = planes[pair.plane];
    // A matched plane that is not required still counts its pick as right, but adds nothing to
    // found or to the errors.
    if (!required(plane)) continue;
    ++score.found;
    score.maxDipError = std::max(score.maxDipError, pair.dipError);
    score.meanDipError += pair.dipError;
    score.maxDepthErrorMm = std::max(score.maxDepthErrorMm, pair.depthErrorMm);
    score.meanDepthErrorMm += pair.depthErrorMm;
    if (dips[pair.plane] >= 10) {
      ++directions10;
      score.maxDirectionError = std::max(score.maxDirectionError, pair.directionError);
      score.meanDirectionError += pair.directionError;
    }
    const bool fracture = plane.kind == ESimPlaneKind::Fracture;
    if (fracture == (picks[pair.pick].kind == EPlaneKind::Fracture)) ++score.kindRight;
  }
  if (score.found > 0) {
    score.meanDipError /= score.found;
    score.meanDepthErrorMm /= score.found;
  }
  // The direction mean is divided by its own count of planes with a dip of 10 degrees or more, not
  // by found.
  if (directions10 > 0) score.meanDirectionError /= directions10;
  return score;
}

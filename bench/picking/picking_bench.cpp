// Planar features picked from long runs of the simulated wall, measured against
// the planes the wall is made of, in both pixel modes, clean and noisy:
// recall and precision (a pick matches a plane within 5 mm of depth), dip,
// dip-direction (dips of 10 degrees and more) and depth errors, metres of hole
// per second of one core, and the picker's memory along the run. Each figure
// is printed against its goal. Speed is also given as a ratio to a yardstick
// measured in the same run: one plain pass that sums every byte of the same
// lines (the least any picker must do).
//
// picking_bench [METRES]   (default 50; the steep-plane rows use half of it)
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "picking/plane_picker.h"
#include "sim/sim_developed_lines.h"
#include "sim/sim_pick_score.h"
#include "sim/sim_wall.h"

namespace {

constexpr double kHoleDiameterMm = 66.0;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

struct SCase {
  const char* name;
  int pixels;
  bool noisy;
  bool steep;
  double metres;
};

struct SOutcome {
  SSimPickScore score;
  double pickSeconds = 0;
  double yardstickSeconds = 0;
  std::size_t memory[4] = {};  // working bytes at a quarter, half, three quarters and the end
};

SOutcome Run(const SCase& c) {
  SSimWallOptions options;
  if (c.noisy) {
    options.greyNoiseSigma = 12.0;
    options.droppedRowShare = 0.01;
  }
  options.steepFractures = c.steep;
  options.steepHoleDiameterMm = kHoleDiameterMm;
  const CSimWall wall(options);
  CSimDevelopedLines lines(wall, c.pixels);
  SPickerSetup setup;
  setup.pixelsPerLine = c.pixels;
  setup.lineStepUm = lines.LineStepUm();
  setup.holeDiameterMm = kHoleDiameterMm;
  setup.modeLetter = 'M';
  setup.referenceDeg = -90.0;
  CPlanePicker picker(setup);
  const std::int64_t startUm = 1000000;
  const auto count = static_cast<std::int64_t>(c.metres * 1e6 / setup.lineStepUm);
  std::vector<std::uint8_t> line(static_cast<std::size_t>(c.pixels) * 3);
  std::vector<SPlanePick> picks;
  SOutcome outcome;
  unsigned long long checksum = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t depth = startUm + i * setup.lineStepUm;
    lines.Render(depth, line.data());
    const double y0 = ThreadCpuSeconds();
    for (std::uint8_t v : line) checksum += v;
    const double t0 = ThreadCpuSeconds();
    picker.AddLine(static_cast<std::int32_t>(depth), line.data());
    std::vector<SPlanePick> some = picker.TakePicks();
    const double t1 = ThreadCpuSeconds();
    outcome.yardstickSeconds += t0 - y0;
    outcome.pickSeconds += t1 - t0;
    picks.insert(picks.end(), some.begin(), some.end());
    for (int q = 0; q < 3; ++q)
      if (i == count * (q + 1) / 4) outcome.memory[q] = picker.WorkingBytes();
  }
  const double t0 = ThreadCpuSeconds();
  picker.Finish();
  std::vector<SPlanePick> rest = picker.TakePicks();
  outcome.pickSeconds += ThreadCpuSeconds() - t0;
  outcome.memory[3] = picker.WorkingBytes();
  picks.insert(picks.end(), rest.begin(), rest.end());
  if (checksum == 1) std::printf(" ");  // keeps the yardstick's pass
  outcome.score = ScoreSimPicks(wall, startUm, startUm + (count - 1) * setup.lineStepUm, picks,
                                picker.Orientation());
  return outcome;
}

const char* Verdict(bool met) { return met ? "MET" : "NOT MET"; }

}  // namespace

int main(int argc, char** argv) {
  const double metres = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 50.0;
  const SCase cases[] = {
      {"720 px, clean", 720, false, false, metres},
      {"720 px, noisy", 720, true, false, metres},
      {"360 px, clean", 360, false, false, metres},
      {"360 px, noisy", 360, true, false, metres},
      {"720 px, noisy, dips to 80", 720, true, true, metres / 2},
      {"360 px, noisy, dips to 80", 360, true, true, metres / 2},
  };
  std::printf("Simulated wall, hole diameter %.0f mm; noisy = Gaussian grey noise of 12 grey levels and 1 %% of the\n"
              "lines lost (repeated); dips to 80 = fractures of every dip up to 80 degrees.\n"
              "Goals: recall >= 95 %%, precision >= 95 %%, dip within 2 deg, dip direction within 5 deg (dips >= 10),\n"
              "depth within 5 mm, >= 10 m of hole per second of one core, memory flat.\n\n",
              kHoleDiameterMm);
  bool all = true;
  for (const SCase& c : cases) {
    const SOutcome o = Run(c);
    const SSimPickScore& s = o.score;
    const double speed = c.metres / std::max(o.pickSeconds, 1e-9);
    const bool flat = o.memory[3] <= o.memory[0] * 5 / 4 + 4096;
    const bool met[] = {s.Recall() >= 0.95, s.Precision() >= 0.95, s.maxDipError <= 2.0,
                        s.maxDirectionError <= 5.0, s.maxDepthErrorMm <= 5.0, speed >= 10.0, flat};
    std::printf("%s, %.0f m: %d planes, %d picks\n", c.name, c.metres, s.planes, s.picks);
    std::printf("  recall     %6.2f %%   (%d of %d)                      %s\n", 100 * s.Recall(), s.found, s.planes,
                Verdict(met[0]));
    std::printf("  precision  %6.2f %%   (%d of %d)                      %s\n", 100 * s.Precision(), s.rightPicks,
                s.picks, Verdict(met[1]));
    std::printf("  dip error            max %5.2f deg, mean %5.2f deg      %s\n", s.maxDipError, s.meanDipError,
                Verdict(met[2]));
    std::printf("  dip direction error  max %5.2f deg, mean %5.2f deg      %s\n", s.maxDirectionError,
                s.meanDirectionError, Verdict(met[3]));
    std::printf("  depth error          max %5.2f mm,  mean %5.2f mm       %s\n", s.maxDepthErrorMm,
                s.meanDepthErrorMm, Verdict(met[4]));
    std::printf("  kind (boundary or fracture) right for %.1f %% of the matched planes\n",
                s.found > 0 ? 100.0 * s.kindRight / s.found : 0.0);
    std::printf("  speed      %6.1f m/s on one core; picking / summing the line bytes: %.1f   %s\n", speed,
                o.pickSeconds / std::max(o.yardstickSeconds, 1e-9), Verdict(met[5]));
    std::printf("  memory     %zu / %zu / %zu / %zu bytes at 1/4, 1/2, 3/4 and the end        %s\n\n", o.memory[0],
                o.memory[1], o.memory[2], o.memory[3], Verdict(met[6]));
    for (bool m : met) all = all && m;
  }
  std::printf("all goals: %s\n", Verdict(all));
  return 0;
}

#pragma once
// Prepared developed lines straight from the simulated wall, as a run records
// them with the default sample circle and rotation angle 0: the unit's sample
// k shows wall column k at the line's depth, and the line is then rotated and
// reduced like every recorded line. Tests and benchmarks of what is found in
// developed lines use it to get long runs cheaply, without the USB round trip.
#include <cstdint>
#include <vector>

#include "sim/sim_wall.h"

class CSimDevelopedLines {
 public:
  // pixelsPerLine: 720 (lines every 250 um) or 360 (every 500 um).
  CSimDevelopedLines(const CSimWall& wall, int pixelsPerLine);
  int PixelsPerLine() const { return m_pixels; }
  int LineStepUm() const { return m_pixels == 720 ? 250 : 500; }
  // The line at depthUm (the nearest wall row): pixelsPerLine x 3 bytes, blue, green, red.
  void Render(std::int64_t depthUm, std::uint8_t* out);

 private:
  const CSimWall& m_wall;
  int m_pixels;
  std::vector<std::uint32_t> m_row;
  std::vector<std::uint8_t> m_delivered;
};

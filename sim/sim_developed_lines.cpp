/*
 * Makes a prepared line from one wall row: the row's first samples are repacked as blue, green,
 * red after a zero header and handed to PrepareDevelopedLine with rotation 0, which writes
 * pixelsPerLine pixels to out.
 */
#include "sim/sim_developed_lines.h"

#include <cmath>
#include <cstring>

#include "imaging/prepare_developed_line.h"

CSimDevelopedLines::CSimDevelopedLines(const CSimWall& wall, int pixelsPerLine)
    : m_wall(wall),
      m_pixels(pixelsPerLine),
      m_row(CSimWall::kColumns),
      m_delivered(kDeliveredLineBytes, 0) {}

void CSimDevelopedLines::Render(std::int64_t depthUm, std::uint8_t* out) {
  // Nearest wall row, rounding half up.
  const auto row = static_cast<std::int64_t>(std::floor(static_cast<double>(depthUm) / CSimWall::kRowUm + 0.5));
  m_wall.RenderRow(row, m_row.data());
  std::uint8_t* samples = m_delivered.data() + kDeliveredHeaderBytes;
  for (int k = 0; k < kDeliveredSamples; ++k) {
    std::uint8_t px[4];  // red, 0, blue, green
    std::memcpy(px, &m_row[k], 4);
    samples[3 * k + 0] = px[2];
    samples[3 * k + 1] = px[3];
    samples[3 * k + 2] = px[0];
  }
  PrepareDevelopedLine(m_delivered.data(), 0.0, m_pixels, out);
}

/*
 * Renders ring frames and developed lines through one per-pixel lookup. A geometry table, built
 * once per process, maps each pixel of frame rows 1..480 to a wall column (or inside or outside
 * the ring) and a wall row offset. Prepare renders every wall row those offsets can reach into a
 * 1024-slot cache, RenderRow, RenderFrame and RenderLine read cached pixels, and the level table
 * from SetSignal adjusts their colours. RenderRow and Pixel read the cache without checking tags,
 * so they need Prepare for the same wall row first.
 */
#include "sim/sim_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kScreenPerFrameColumn = 640.0 / 720.0;
constexpr std::uint32_t kOutsideColour = 0;
// Dark grey (red, 0, blue, green all 0x18 but the unused byte) in memory order.
std::uint32_t InsideColour() {
  const std::uint8_t px[4] = {0x18, 0, 0x18, 0x18};
  std::uint32_t v;
  std::memcpy(&v, px, 4);
  return v;
}
const std::uint32_t kInsideColour = InsideColour();
}  // namespace

// Per frame pixel of rows 1..480: the wall column it shows (or kInside /
// kOutside) and the wall row offset from the probe's row.
struct CSimRingGeometry {
  static constexpr std::uint16_t kInside = 0xFFFE;
  static constexpr std::uint16_t kOutside = 0xFFFF;
  std::unique_ptr<std::uint16_t[]> column;
  std::unique_ptr<std::int16_t[]> rowOffset;
  std::int16_t minOffset = std::numeric_limits<std::int16_t>::max();
  std::int16_t maxOffset = std::numeric_limits<std::int16_t>::min();

  CSimRingGeometry()
      : column(new std::uint16_t[std::size_t{480} * CSimCamera::kWidth]),
        rowOffset(new std::int16_t[std::size_t{480} * CSimCamera::kWidth]) {
    for (int r = 1; r <= 480; ++r) {
      for (int c = 0; c < CSimCamera::kWidth; ++c) {
        const std::size_t i = std::size_t(r - 1) * CSimCamera::kWidth + c;
        // Column distance is scaled to screen pixels so the radius is measured on a round screen;
        // column 560 gives x = 200 x 640 / 720, about 177.8.
        const double x = (c - CSimCamera::kCentreX) * kScreenPerFrameColumn;
        const double y = r - CSimCamera::kCentreY;
        const double radius = std::sqrt(x * x + y * y);
        // Pixels within the mirror tip or beyond the outer radius get a marker and offset 0, so
        // they never read the cache.
        if (radius < CSimCamera::kInnerRadius || radius > CSimCamera::kOuterRadius) {
          column[i] = radius < CSimCamera::kInnerRadius ? kInside : kOutside;
          rowOffset[i] = 0;
          continue;
        }
        // Clockwise from the top of the screen.
        double angle = std::atan2(x, -y) * 180.0 / kPi;
        if (angle < 0) angle += 360.0;
        // Half-degree columns; an angle of 359.8 rounds to 720, which % 720 folds back to column
        // 0.
        column[i] = static_cast<std::uint16_t>(static_cast<int>(std::lround(angle * 2.0)) % 720);
        // Radii from 40 to 236 give offsets from 160 down to -36, so Prepare spans at most 197
        // rows, which fit in the 1024 cache slots without two of them sharing one.
        const auto offset =
            static_cast<std::int16_t>(std::lround(CSimCamera::kReferenceRadius - radius));
        rowOffset[i] = offset;
        minOffset = std::min(minOffset, offset);
        maxOffset = std::max(maxOffset, offset);
      }
    }
  }
};

namespace {
const CSimRingGeometry& SharedGeometry() {
  // Built on first use; all cameras share the one table.
  static const CSimRingGeometry geometry;
  return geometry;
}
constexpr std::uint16_t kInside = CSimRingGeometry::kInside;
constexpr std::uint16_t kOutside = CSimRingGeometry::kOutside;
}  // namespace

CSimCamera::CSimCamera()
    : m_geometry(SharedGeometry()),
      m_cache(new std::uint32_t[std::size_t{kCacheRows} * CSimWall::kColumns]),
      m_cacheTag(new std::int64_t[kCacheRows]) {
  // Marks each slot as holding no row, so the first Prepare renders every row it needs.
  for (int i = 0; i < kCacheRows; ++i) m_cacheTag[i] = std::numeric_limits<std::int64_t>::min();
  SetSampleCircle(kCentreX, kCentreY, 400);
  // These defaults give scale 1 and offset 0, so the level table is the identity and m_neutral
  // stays true.
  SetSignal(2, 2, 128);
}

void CSimCamera::SetSignal(int gain, int shading, int amplifier) {
  static constexpr double kGains[8] = {0.5, 0.7, 0.93, 1.21, 1.6, 2.09, 2.65, 3.45};
  // Example: gain 3 and amplifier 128 give scale 1.21 / 0.93, about 1.301; shading 4 gives offset
  // 12, so level 100 becomes lround(130.1 + 12) = 142.
  const double scale = kGains[std::clamp(gain, 0, 7)] / kGains[2] * std::clamp(amplifier, 0, 255) / 128.0;
  const double offset = 6.0 * (std::clamp(shading, 0, 15) - 2);
  m_neutral = true;
  for (int v = 0; v < 256; ++v) {
    const long level = std::lround(v * scale + offset);
    m_levels[v] = static_cast<std::uint8_t>(std::clamp(level, 0L, 255L));
    // One changed level is enough to make ApplyLevels do the work.
    if (m_levels[v] != v) m_neutral = false;
  }
}

// Red, blue and green of each pixel (byte 1 is unused in frames).
void CSimCamera::ApplyLevels(std::uint8_t* pixels, int count, int stride) const {
  if (m_neutral) return;
  // Frame pixels (stride 4) keep byte 1, the unused one; line samples (stride 3) have all three
  // bytes mapped.
  for (int i = 0; i < count; ++i, pixels += stride) {
    pixels[0] = m_levels[pixels[0]];
    if (stride == 4) {
      pixels[2] = m_levels[pixels[2]];
      pixels[3] = m_levels[pixels[3]];
    } else {
      pixels[1] = m_levels[pixels[1]];
      pixels[2] = m_levels[pixels[2]];
    }
  }
}

CSimCamera::~CSimCamera() = default;

std::int64_t CSimCamera::WallRowAt(double positionUm) {
  // Rounds half up, for negative quotients too: 2.5 gives 3 and -2.5 gives -2.
  return static_cast<std::int64_t>(std::floor(positionUm / CSimWall::kRowUm + 0.5));
}

void CSimCamera::Prepare(std::int64_t wallRow) {
  for (std::int64_t row = wallRow + m_geometry.minOffset; row <= wallRow + m_geometry.maxOffset; ++row) {
    // The mask gives a slot for negative rows as well; row -1 goes to slot 1023.
    const std::size_t slot = static_cast<std::size_t>(row & (kCacheRows - 1));
    // A one-row move of the probe renders only the one new row the window gains.
    if (m_cacheTag[slot] == row) continue;
    m_wall.RenderRow(row, &m_cache[slot * CSimWall::kColumns]);
    m_cacheTag[slot] = row;
  }
}

std::uint32_t CSimCamera::Pixel(int column, int frameRow, std::int64_t wallRow) const {
  // Also covers the -1 coordinates SetSampleCircle stores for samples outside the frame.
  if (frameRow < 1 || frameRow > 480 || column < 0 || column >= kWidth) return kOutsideColour;
  const std::size_t i = std::size_t(frameRow - 1) * kWidth + column;
  const std::uint16_t wallColumn = m_geometry.column[i];
  if (wallColumn == kOutside) return kOutsideColour;
  if (wallColumn == kInside) return kInsideColour;
  const std::size_t slot = static_cast<std::size_t>((wallRow + m_geometry.rowOffset[i]) & (kCacheRows - 1));
  return m_cache[slot * CSimWall::kColumns + wallColumn];
}

void CSimCamera::RenderRow(int frameRow, std::int64_t wallRow, std::uint8_t* dst) const {
  // Frame rows 0 and 481 lie outside the geometry table and come out black.
  if (frameRow < 1 || frameRow > 480) {
    std::memset(dst, 0, kPitch);
    return;
  }
  const std::size_t base = std::size_t(frameRow - 1) * kWidth;
  const std::uint16_t* columns = &m_geometry.column[base];
  const std::int16_t* offsets = &m_geometry.rowOffset[base];
  for (int c = 0; c < kWidth; ++c) {
    std::uint32_t px;
    const std::uint16_t wallColumn = columns[c];
    if (wallColumn == kOutside) {
      px = kOutsideColour;
    } else if (wallColumn == kInside) {
      px = kInsideColour;
    } else {
      const std::size_t slot = static_cast<std::size_t>((wallRow + offsets[c]) & (kCacheRows - 1));
      px = m_cache[slot * CSimWall::kColumns + wallColumn];
    }
    std::memcpy(dst + c * 4, &px, 4);
  }
  ApplyLevels(dst, kWidth, 4);
}

void CSimCamera::RenderFrame(std::int64_t wallRow, std::uint8_t* dst) {
  Prepare(wallRow);
  // Prepare once, then all 482 rows from the same cache.
  for (int r = 0; r < kRows; ++r) RenderRow(r, wallRow, dst + std::size_t(r) * kPitch);
}

void CSimCamera::RenderLine(std::int64_t wallRow, std::uint8_t* dst) {
  Prepare(wallRow);
  for (int k = 0; k < kLineSamples; ++k) {
    const std::uint32_t px = Pixel(m_circleX[k], m_circleY[k], wallRow);
    std::uint8_t b[4];
    std::memcpy(b, &px, 4);
    // Memory order red, 0, blue, green becomes blue, green, red.
    dst[k * 3 + 0] = b[2];  // blue
    dst[k * 3 + 1] = b[3];  // green
    dst[k * 3 + 2] = b[0];  // red
  }
  ApplyLevels(dst, kLineSamples, 3);
}

void CSimCamera::SetSampleCircle(int centreX, int centreY, int diameter) {
  const double radius = diameter / 2.0;
  for (int k = 0; k < kLineSamples; ++k) {
    const double angle = k * 0.5 * kPi / 180.0;
    // Dividing by 640 / 720 widens x so the circle is round on screen: diameter 400 reaches 225
    // columns and 200 rows from the centre.
    const double x = radius * std::sin(angle) / kScreenPerFrameColumn;
    const double y = -radius * std::cos(angle);
    const int column = centreX + static_cast<int>(std::lround(x));
    const int row = centreY + static_cast<int>(std::lround(y));
    // Both coordinates become -1 for a point outside, which Pixel turns into black.
    const bool inside = column >= 0 && column < kWidth && row >= 1 && row <= 480;
    m_circleX[k] = inside ? column : -1;
    m_circleY[k] = inside ? row : -1;
  }
}

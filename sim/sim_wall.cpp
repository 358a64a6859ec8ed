/*
 * Renders a synthetic borehole wall row by row and lists the planes drawn into it. Every random
 * choice is a Hash of a row, layer or fracture-segment index, so any row renders alone, in any
 * order, with the same pixels. RenderRow picks the source row past lost ones, RenderCleanRow
 * paints layers, fracture bands, ticks and labels, and then grey noise goes on. Planes rebuilds
 * boundaries and fractures from the same hashes and formulas as RenderCleanRow.
 */
#include "sim/sim_wall.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::int64_t kLayerRows = 1000;     // 250 mm nominal layer
constexpr std::int64_t kFractureRows = 1000;  // two fractures per 250 mm
constexpr std::int64_t kDecimetreRows = 400;
constexpr double kMaxSteepDipDeg = 80.0;
constexpr int kGaussSamples = 4096;

std::uint32_t Hash(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return static_cast<std::uint32_t>(x);
}

// Rounds toward negative infinity so negative rows fall into negative layers: FloorDiv(-1, 1000)
// is -1 where plain division gives 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

struct Rgb {
  int r, g, b;
};

constexpr Rgb kRock[] = {{148, 132, 112}, {120, 112, 104}, {170, 150, 118}, {104, 96, 90},
                         {160, 140, 128}, {132, 120, 96},  {184, 170, 150}, {112, 104, 88}};

// Bytes in memory order are red, 0, blue, green, each clamped to 0..255; RenderRow reads them back
// by the same byte positions.
std::uint32_t Pack(int r, int g, int b) {
  auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  const std::uint8_t px[4] = {clamp(r), 0, clamp(b), clamp(g)};
  std::uint32_t v;
  std::memcpy(&v, px, 4);
  return v;
}

// 3 x 5 digits, one row per entry, bit 2 = left column.
constexpr std::uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// True when column c of the label row (0..19 rows below a decimetre tick) is ink.
bool LabelInk(std::int64_t decimetre, int labelRow, int column) {
  // Four digits start at column 30, most significant first, with each glyph column 2 pixels wide
  // and each glyph row 4 rows tall; every fourth glyph column is a gap. Example: column 38 gives
  // glyphCol 4, so the hundreds digit and its left column.
  constexpr int kFirstColumn = 30, kCellColumns = 2, kCellRows = 4, kGlyphColumns = 4;
  if (labelRow < 0 || labelRow >= 5 * kCellRows) return false;
  const int glyphCol = (column - kFirstColumn) / kCellColumns;
  if (column < kFirstColumn || glyphCol >= 4 * kGlyphColumns) return false;
  const int digitIndex = glyphCol / kGlyphColumns;  // 4 digits, most significant first
  const int bit = glyphCol % kGlyphColumns;
  if (bit == 3) return false;  // gap between digits
  // Counts above 9999 show only their last four digits, and negative counts show their magnitude.
  std::int64_t n = decimetre < 0 ? -decimetre : decimetre;
  for (int i = 3; i > digitIndex; --i) n /= 10;
  const int digit = static_cast<int>(n % 10);
  return (kDigits[digit][labelRow / kCellRows] >> (2 - bit)) & 1;
}

}  // namespace

CSimWall::CSimWall() : CSimWall(SSimWallOptions{}) {}

CSimWall::CSimWall(const SSimWallOptions& options) : m_options(options) {
  for (int a = 0; a < kColumns; ++a) m_sin[a] = static_cast<float>(std::sin(a * kPi / 360.0));
  if (m_options.steepFractures) {
    // Reach counts the fracture segments on either side that can cross a row. In the default 66 mm
    // hole an 80-degree trace has about 749 rows of amplitude, so reach is 1 + ceil(757 / 1000) =
    // 2; the 8 extra rows allow for the band's half width.
    const double maxAmplitude =
        m_options.steepHoleDiameterMm * std::tan(kMaxSteepDipDeg * kPi / 180.0) / 2.0 / (kRowUm / 1000.0);
    m_fractureReach = 1 + static_cast<int>(std::ceil((maxAmplitude + 8.0) / kFractureRows));
  }
  if (m_options.greyNoiseSigma > 0) {
    m_gauss.resize(kGaussSamples);
    for (int i = 0; i < kGaussSamples; i += 2) {
      const double u1 = (Hash(0x6a09e667ULL + i) + 0.5) / 4294967296.0;
      const double u2 = (Hash(0xbb67ae85ULL + i) + 0.5) / 4294967296.0;
      const double r = std::sqrt(-2.0 * std::log(u1));
      m_gauss[i] = static_cast<float>(r * std::cos(2 * kPi * u2));
      m_gauss[i + 1] = static_cast<float>(r * std::sin(2 * kPi * u2));
    }
  }
}

// Fracture k (0 or 1) of segment s has its centre within rows s×1000 .. s×1000+999, amplitude
// 12..201 rows, half width 2..6 rows and phase 0..719 columns, each from different bits of one
// hash.
CSimWall::Fracture CSimWall::FractureAt(std::int64_t s, int k) const {
  const std::uint32_t h = Hash(static_cast<std::uint64_t>(s) * 2 + k + 0x5151);
  Fracture f;
  f.centre = static_cast<double>(s * kFractureRows + (h % kFractureRows));
  f.amplitude = 12.0 + (h >> 12) % 190;  // 3 to 50 mm: dips up to about 70 degrees
  f.halfWidth = 2.0 + (h >> 20) % 5;
  f.phase = static_cast<int>((h >> 8) % kColumns);
  if (m_options.steepFractures) {
    // Steep mode replaces only the amplitude: a second hash picks the dip in 0..80 degrees, and
    // the amplitude in rows is diameter × tan(dip) / 2 / 0.25 mm. At 45 degrees in a 66 mm hole
    // that is 132 rows.
    const double dip = kMaxSteepDipDeg * (Hash(static_cast<std::uint64_t>(s) * 2 + k + 0x7e57) % 10001) / 10000.0;
    const double heightMm = m_options.steepHoleDiameterMm * std::tan(dip * kPi / 180.0);
    f.amplitude = heightMm / 2.0 / (kRowUm / 1000.0);
  }
  return f;
}

bool CSimWall::Dropped(std::int64_t row) const {
  if (m_options.droppedRowShare <= 0) return false;
  const std::uint32_t h = Hash(static_cast<std::uint64_t>(row) ^ (std::uint64_t{m_options.noiseSeed} << 44) ^ 0xd209);
  return h / 4294967296.0 < m_options.droppedRowShare;
}

void CSimWall::RenderRow(std::int64_t row, std::uint32_t* out) const {
  std::int64_t source = row;
  // Lower row numbers lie higher on the wall, so a lost row copies the nearest kept row above it;
  // after 64 lost rows in a row, the row 64 above is used as it is.
  for (int back = 0; back < 64 && Dropped(source); ++back) --source;
  RenderCleanRow(source, out);
  if (m_gauss.empty()) return;
  const double sigma = m_options.greyNoiseSigma;
  const std::uint64_t seed = std::uint64_t{m_options.noiseSeed} << 40;
  for (int a = 0; a < kColumns; ++a) {
    // Noise is keyed by the source row, so a lost row copies its source's noise too; one value
    // goes on all three channels and Pack clamps the sums.
    const std::uint32_t h = Hash((static_cast<std::uint64_t>(source) * kColumns + a) ^ seed);
    const int add = static_cast<int>(std::lround(sigma * m_gauss[h % kGaussSamples]));
    std::uint8_t px[4];
    std::memcpy(px, &out[a], 4);
    out[a] = Pack(px[0] + add, px[3] + add, px[2] + add);
  }
}

std::vector<SSimPlane> CSimWall::Planes(std::int64_t firstRow, std::int64_t lastRow) const {
  std::vector<SSimPlane> planes;
  constexpr double kRowMm = kRowUm / 1000.0;
  // Degrees where a trace is deepest, found where (a + phase) % 720 is 180 and sin is 1: phase 300
  // gives column 600, which is 300 degrees.
  auto deepest = [](int phase) { return ((kColumns + 180 - phase) % kColumns) * 0.5; };
  for (std::int64_t layer = FloorDiv(firstRow, kLayerRows); layer * kLayerRows <= lastRow; ++layer) {
    const std::int64_t row = layer * kLayerRows;
    if (row < firstRow) continue;
    const std::uint32_t below = Hash(static_cast<std::uint64_t>(layer) + 77);
    const std::uint32_t above = Hash(static_cast<std::uint64_t>(layer - 1) + 77);
    if (below % 8 == above % 8) continue;  // the same rock on both sides: nothing to see
    SSimPlane p;
    p.centreUm = static_cast<double>(row) * kRowUm;
    p.heightMm = 2.0 * (8.0 + below % 100) * kRowMm;
    p.deepestDeg = deepest(static_cast<int>((below >> 8) % kColumns));
    p.kind = ESimPlaneKind::LayerBoundary;
    planes.push_back(p);
  }
  for (std::int64_t s = FloorDiv(firstRow, kFractureRows); s * kFractureRows <= lastRow; ++s) {
    for (int k = 0; k < 2; ++k) {
      const Fracture f = FractureAt(s, k);
      if (f.centre < static_cast<double>(firstRow) || f.centre > static_cast<double>(lastRow)) continue;
      SSimPlane p;
      p.centreUm = f.centre * kRowUm;
      p.heightMm = 2.0 * f.amplitude * kRowMm;
      p.deepestDeg = deepest(f.phase);
      p.kind = ESimPlaneKind::Fracture;
      p.halfWidthMm = f.halfWidth * kRowMm;
      planes.push_back(p);
    }
  }
  std::sort(planes.begin(), planes.end(),
            [](const SSimPlane& a, const SSimPlane& b) { return a.centreUm < b.centreUm; });
  return planes;
}

void CSimWall::RenderCleanRow(std::int64_t row, std::uint32_t* out) const {
  // Layers: boundaries dip with an amplitude of 2 to 27 mm.
  const std::int64_t layer = FloorDiv(row, kLayerRows);
  constexpr int kMaxFractures = 64;
  Fracture fractures[kMaxFractures];
  int fractureCount = 0;
  const std::int64_t segment = FloorDiv(row, kFractureRows);
  // Only fractures whose band can reach this row are kept, at most 64.
  for (std::int64_t s = segment - m_fractureReach; s <= segment + m_fractureReach; ++s) {
    for (int k = 0; k < 2; ++k) {
      const Fracture f = FractureAt(s, k);
      if (std::abs(static_cast<double>(row) - f.centre) <= f.amplitude + f.halfWidth && fractureCount < kMaxFractures)
        fractures[fractureCount++] = f;
    }
  }
  const std::uint32_t dipHere = Hash(static_cast<std::uint64_t>(layer) + 77);
  const std::uint32_t dipNext = Hash(static_cast<std::uint64_t>(layer + 1) + 77);
  // The row's layer is bounded below by the trace around (layer + 1) × 1000, drawn with the next
  // layer's hash. It is bounded above by the trace around layer × 1000, drawn with its own hash,
  // the same values Planes reports for that boundary.
  const double boundaryRow = static_cast<double>((layer + 1) * kLayerRows);
  const double dipAmp = 8.0 + dipNext % 100;
  const int dipPhase = static_cast<int>((dipNext >> 8) % kColumns);
  const Rgb here = kRock[dipHere % 8];
  const Rgb next = kRock[dipNext % 8];
  const Rgb prevRock = kRock[Hash(static_cast<std::uint64_t>(layer - 1) + 77) % 8];
  const std::uint32_t dipPrev = dipHere;
  const double prevBoundary = static_cast<double>(layer * kLayerRows);
  const double prevAmp = 8.0 + dipPrev % 100;
  const int prevPhase = static_cast<int>((dipPrev >> 8) % kColumns);

  const std::int64_t decimetre = FloorDiv(row, kDecimetreRows);
  const int inDecimetre = static_cast<int>(row - decimetre * kDecimetreRows);
  const bool tick10 = row % 40 == 0;
  // Tick length from column 0: 24 columns every 400 rows (100 mm), 12 every 200 rows (50 mm), 6
  // every 40 rows (10 mm).
  const int tickColumns = inDecimetre == 0 ? 24 : (row % 200 == 0 ? 12 : (tick10 ? 6 : 0));

  for (int a = 0; a < kColumns; ++a) {
    const double r = static_cast<double>(row);
    Rgb c = here;
    if (r >= boundaryRow + dipAmp * m_sin[(a + dipPhase) % kColumns]) c = next;
    else if (r < prevBoundary + prevAmp * m_sin[(a + prevPhase) % kColumns]) c = prevRock;
    const int grain = static_cast<int>(Hash(static_cast<std::uint64_t>(row) * kColumns + a) & 31) - 16;
    int red = c.r + grain, green = c.g + grain, blue = c.b + grain;
    for (int i = 0; i < fractureCount; ++i) {
      const Fracture& f = fractures[i];
      const double d = r - (f.centre + f.amplitude * m_sin[(a + f.phase) % kColumns]);
      // Rows strictly within halfWidth of the trace turn into a dark band over the rock.
      if (d > -f.halfWidth && d < f.halfWidth) {
        red = 36 + grain / 4;
        green = 30 + grain / 4;
        blue = 26 + grain / 4;
      }
    }
    // Ticks and label ink go on last, near white, so they show over rock and fractures; the label
    // spans 4 to 23 rows below each decimetre tick.
    if (a < tickColumns || LabelInk(decimetre, inDecimetre - 4, a)) red = green = blue = 250;
    out[a] = Pack(red, green, blue);
  }
}

#pragma once
// The synthetic borehole wall the simulated camera looks at: rock layers with
// gently dipping boundaries, fractures that unroll into sinusoids, and a depth
// scale (ticks every 10 mm, longer ones every 50 and 100 mm, the decimetre
// count written beside every 100 mm tick). Deterministic: the same row is
// always the same pixels.
//
// The planes it is made of are known (Planes), so that feature picking is
// measured against truth rather than pixels. Options add grey noise, lines
// lost as a host loses them, and fractures of every dip up to 80 degrees;
// the default options give the wall the other tests know, pixel for pixel.
#include <cstdint>
#include <vector>

struct SSimWallOptions {
  // Gaussian grey noise: one value, of this standard deviation in grey levels,
  // added to red, green and blue of each pixel.
  double greyNoiseSigma = 0.0;
  // Share of rows lost (0 .. 1): a lost row repeats the row above it, as the
  // measurement run keeps one record per step with copies.
  double droppedRowShare = 0.0;
  // Fractures with dips spread evenly over 0 .. 80 degrees in a hole of
  // steepHoleDiameterMm (peak-to-peak height = diameter x tan(dip)).
  bool steepFractures = false;
  double steepHoleDiameterMm = 66.0;
  std::uint32_t noiseSeed = 1;
};

enum class ESimPlaneKind { LayerBoundary, Fracture };

// One plane as the wall draws it. The trace on the wall is
//   depth(angle) = centreUm + heightMm / 2 x cos(angle - deepestDeg)
// with the angle of the unit's developed lines (sample k at k x 0.5 degrees,
// wall column k). A fracture is a dark band centred on the trace; a layer
// boundary is the step between two rocks of different colour.
struct SSimPlane {
  double centreUm = 0;
  double heightMm = 0;    // peak to peak
  double deepestDeg = 0;  // 0 .. 360
  ESimPlaneKind kind = ESimPlaneKind::Fracture;
  double halfWidthMm = 0;  // fractures: half the band's thickness
};

class CSimWall {
 public:
  static constexpr int kColumns = 720;         // one column per 0.5 degree
  static constexpr std::int32_t kRowUm = 250;  // height of one wall row

  CSimWall();
  explicit CSimWall(const SSimWallOptions& options);
  // Fills one row (kColumns pixels) in the camera's pixel layout: bytes red, 0, blue, green.
  void RenderRow(std::int64_t row, std::uint32_t* out) const;
  // The visible planes whose centre lies in rows firstRow .. lastRow, by centre depth.
  // Boundaries between two layers of the same rock are not visible and not listed.
  std::vector<SSimPlane> Planes(std::int64_t firstRow, std::int64_t lastRow) const;
  const SSimWallOptions& Options() const { return m_options; }

 private:
  struct Fracture {
    double centre, amplitude, halfWidth;
    int phase;
  };
  Fracture FractureAt(std::int64_t segment, int k) const;
  bool Dropped(std::int64_t row) const;
  void RenderCleanRow(std::int64_t row, std::uint32_t* out) const;

  SSimWallOptions m_options;
  int m_fractureReach = 1;  // fracture segments either side that can reach a row
  float m_sin[kColumns];
  std::vector<float> m_gauss;  // unit Gaussian samples, indexed by a hash
};

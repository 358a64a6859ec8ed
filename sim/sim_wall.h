#pragma once
// The synthetic borehole wall the simulated camera looks at: rock layers with
// gently dipping boundaries, fractures that unroll into sinusoids, and a depth
// scale (ticks every 10 mm, longer ones every 50 and 100 mm, the decimetre
// count written beside every 100 mm tick). Deterministic: the same row is
// always the same pixels.
#include <cstdint>

class CSimWall {
 public:
  static constexpr int kColumns = 720;         // one column per 0.5 degree
  static constexpr std::int32_t kRowUm = 250;  // height of one wall row

  CSimWall();
  // Fills one row (kColumns pixels) in the camera's pixel layout: bytes red, 0, blue, green.
  void RenderRow(std::int64_t row, std::uint32_t* out) const;

 private:
  float m_sin[kColumns];
};

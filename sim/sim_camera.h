#pragma once
// The simulated camera: ring frames of the wall as the conical mirror shows
// it, and the developed lines the unit samples from those frames along its
// sample circle. Both come from the same pixel function, so a line equals the
// ring pixels under the circle. Frames are 720 x 482 pixels of 4 bytes (red,
// 0, blue, green); pixels are 640/720 as wide as they are high on screen,
// so the ring is round on screen and the circle's x radius is 9/8 of its y
// radius in frame columns. The frame centre is column 360, row 241.
//
// Sample k of a line lies at k x 0.5 degrees, clockwise on screen from the
// top of the ring. A ring pixel at screen radius p shows the wall
// (kReferenceRadius - p) rows below the probe: the inner ring looks deeper.
#include <array>
#include <cstdint>
#include <memory>

#include "sim/sim_wall.h"

struct CSimRingGeometry;

class CSimCamera {
 public:
  static constexpr int kWidth = 720;
  static constexpr int kRows = 482;
  static constexpr int kPitch = kWidth * 4;
  static constexpr int kCentreX = 360;
  static constexpr int kCentreY = 241;
  static constexpr int kInnerRadius = 40;   // mirror tip, screen pixels
  static constexpr int kOuterRadius = 236;
  static constexpr int kReferenceRadius = 200;  // shows the wall at the probe's depth
  static constexpr int kLineSamples = 720;

  CSimCamera();
  ~CSimCamera();
  CSimCamera(const CSimCamera&) = delete;
  CSimCamera& operator=(const CSimCamera&) = delete;

  // Wall row (nearest) that the reference radius shows with the probe at positionUm.
  static std::int64_t WallRowAt(double positionUm);

  // Makes the wall rows needed for the probe at wallRow available (only rows
  // not yet made are rendered: the probe moves slowly).
  void Prepare(std::int64_t wallRow);
  // One frame row (0..481; rows 0 and 481 are black), 2880 bytes. Needs Prepare(wallRow).
  void RenderRow(int frameRow, std::int64_t wallRow, std::uint8_t* dst) const;
  // A whole frame, kRows x kPitch bytes.
  void RenderFrame(std::int64_t wallRow, std::uint8_t* dst);
  // A developed line: kLineSamples samples of blue, green, red.
  void RenderLine(std::int64_t wallRow, std::uint8_t* dst);

  // The sample circle in frame units (centre column and row, diameter in screen pixels).
  void SetSampleCircle(int centreX, int centreY, int diameter);
  // The video signal of request 0x85: gain step (0..7; beyond 7 as 7), shading
  // (0..15) and amplifier (0..255) set the brightness of frames and lines
  // alike: level = value x gain / gain(2) x amplifier / 128 + 6 x (shading - 2),
  // clipped to 0..255. The unit's defaults (2, 2, 128) show the wall as it is.
  void SetSignal(int gain, int shading, int amplifier);
  // What a colour level of the wall becomes under the current signal.
  std::uint8_t Level(std::uint8_t value) const { return m_levels[value]; }
  // Frame pixel (column, row) under sample k; row -1 when outside the frame.
  std::array<int, 2> CirclePoint(int k) const { return {m_circleX[k], m_circleY[k]}; }

 private:
  std::uint32_t Pixel(int column, int frameRow, std::int64_t wallRow) const;

  static constexpr int kCacheRows = 1024;  // power of two

  CSimWall m_wall;
  // Per frame pixel: wall column and row offset; built once per process, shared.
  const CSimRingGeometry& m_geometry;
  // Wall rows by row & (kCacheRows - 1), tagged with the row they hold.
  std::unique_ptr<std::uint32_t[]> m_cache;
  std::unique_ptr<std::int64_t[]> m_cacheTag;
  void ApplyLevels(std::uint8_t* pixels, int count, int stride) const;

  std::array<std::uint8_t, 256> m_levels{};
  bool m_neutral = true;
  std::array<int, kLineSamples> m_circleX{};
  std::array<int, kLineSamples> m_circleY{};
};

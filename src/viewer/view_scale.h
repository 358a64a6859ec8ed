#pragma once
// How many screen pixels the viewer gives a pixel and a line of the developed image, for each
// zoom, and which azimuth a column shows.
//
// Azimuth convention: the image's left edge lies at the header's reference angle, angles grow
// from left to right by 360 degrees over the image's width and are read in the frame the mode
// letter names ('M' or 'G'); the readout also gives the angle from the left edge alone.
enum class EViewZoom { kFitWidth, kOneToOne, kTwoToOne, kDepthCompressed };

struct SViewScale {
  double x = 1.0;  // screen pixels per image pixel
  double y = 1.0;  // screen pixels per line
  int every = 1;   // lines per tile row: only every `every`-th line is read and shown
};

class CViewScale {
 public:
  // Depth per screen row when the depth is compressed.
  static constexpr int kCompressedUmPerRow = 2000;

  // imageRoom: the width the viewport leaves for the image.
  static SViewScale For(EViewZoom zoom, int pixels, int imageRoom, int stepUm);

  // Degrees from the image's left edge of column x (0 .. 360).
  static double FromLeftEdge(double x, int pixels);
  // Azimuth of column x: FromLeftEdge plus the reference angle, in 0 .. 360.
  static double Azimuth(double x, int pixels, double referenceAngle);
};

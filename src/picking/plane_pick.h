#pragma once
// One planar feature found in the developed lines of a run.
//
// Conventions (docs/picking.md):
// - The trace of a plane on the developed image is
//     depth(theta) = depthUm + heightMm / 2 x cos(theta - phaseDeg)
//   with theta the image angle: pixel j of a line of w pixels lies at j x 360 / w.
// - dipDeg = atan(heightMm / hole diameter), 0 .. 90.
// - dipDirectionDeg: the bearing of the down-dip side (where the trace is
//   deepest), clockwise from the reference of the header's mode letter:
//   unit angle of the deepest point (image angle + the angle of the line's
//   first pixel after rotation) + reference angle, in 0 .. 360.
#include <cstdint>

enum class EPlaneKind {
  Boundary,  // one step in colour: a layer boundary
  Fracture,  // a thin band between two opposite steps
};

struct SPlanePick {
  double depthUm = 0;          // centre of the trace (the plane's depth on the hole axis)
  double heightMm = 0;         // peak to peak
  double phaseDeg = 0;         // image angle of the deepest point, 0 .. 360
  double dipDeg = 0;
  double dipDirectionDeg = 0;  // 0 .. 360
  double contrast = 0;         // size of the colour step, grey levels (root mean square over the colours)
  double coverage = 0;         // share of the circumference the trace was seen on, 0.5 .. 1
  double log10Nfa = 0;         // number of false alarms of the trace per metre, log10
  double confidence = 0;       // min(1, -log10Nfa / 100)
  EPlaneKind kind = EPlaneKind::Boundary;
};

const char* PlaneKindName(EPlaneKind kind);  // "boundary", "fracture"

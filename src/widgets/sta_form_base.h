#pragma once
// Common face of the depth, ground-unit and speed displays: the view calls
// Redraw on the first refresh after the unit became ready, UpdateIfChanged on
// every later one.
class CStaFormBase {
 public:
  virtual ~CStaFormBase() = default;
  // Paints unconditionally.
  virtual void Redraw() {}
  // Paints only when what it shows changed since the last paint; true when it painted.
  virtual bool UpdateIfChanged() { return false; }
};

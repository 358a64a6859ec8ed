#pragma once
// A pixel rectangle in device coordinates: left/top inclusive, right/bottom exclusive.
struct SPixRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const SPixRect&) const = default;
};

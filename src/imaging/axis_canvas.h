#pragma once
// What an axis needs from a drawing surface. The live view implements it with
// QPainter, the export with direct writes into a band of canvas rows, tests record calls.
#include "imaging/pix_rect.h"

// Text format bits, same meaning as the classic DrawText flags.
enum : int {
  kAxisTextCenter = 0x0001,
  kAxisTextRight = 0x0002,
  kAxisTextVCenter = 0x0004,
  kAxisTextSingleLine = 0x0020,
  kAxisTextNoClip = 0x0100,
  kAxisTextNoPrefix = 0x0800,
};

class IAxisCanvas {
 public:
  virtual ~IAxisCanvas() = default;
  // Pixels x1 .. x2 - 1 of row y (a line to (x2, y) leaves out its end point).
  virtual void HLine(int x1, int x2, int y) = 0;
  // Pixels x of rows y1 .. y2 - 1.
  virtual void VLine(int x, int y1, int y2) = 0;
  // One-pixel outline just inside the rectangle (no fill).
  virtual void Outline(const SPixRect& rect) = 0;
  virtual void SetClip(const SPixRect& rect) = 0;
  virtual void ClearClip() = 0;
  virtual void Text(const SPixRect& rect, const char* text, int format) = 0;
};

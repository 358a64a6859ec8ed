#pragma once
// Puts axis labels into 24-bit pixel rows. The pixel code stays free of any toolkit; the
// program and vorlx hand in a font-backed implementation (CQtAxisTextRenderer).
#include <cstddef>
#include <cstdint>

#include "imaging/pix_rect.h"

class IAxisTextRenderer {
 public:
  virtual ~IAxisTextRenderer() = default;
  // band: rows bandTop .. bandTop + rows - 1 of a surface `width` pixels wide, top row first,
  // blue-green-red, rows `stride` bytes apart. rect and clip are in surface coordinates;
  // nothing outside the band or the clip may change. format: kAxisText* bits.
  virtual void DrawText(uint8_t* band, std::ptrdiff_t stride, int width, int rows, int bandTop,
                        const SPixRect& clip, const SPixRect& rect, const char* text,
                        int format) = 0;
};

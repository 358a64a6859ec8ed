#pragma once
// Stands in for a font in tests that need no toolkit: fills the text's rectangle (one row
// lower than asked, like glyphs that reach beyond their box) with a grey that depends on
// the text.
#include "imaging/axis_text_renderer.h"

class CBoxTextRenderer : public IAxisTextRenderer {
 public:
  void DrawText(uint8_t* band, std::ptrdiff_t stride, int width, int rows, int bandTop, const SPixRect& clip,
                const SPixRect& rect, const char* text, int) override {
    ++calls;
    const uint8_t grey = static_cast<uint8_t>(0x40 + text[0]);
    for (int y = rect.top + 1; y < rect.bottom + 1; ++y)
      for (int x = rect.left; x < rect.right; ++x)
        if (y >= clip.top && y < clip.bottom && x >= clip.left && x < clip.right && y >= bandTop &&
            y < bandTop + rows && x >= 0 && x < width)
          for (int c = 0; c < 3; ++c) band[(y - bandTop) * stride + x * 3 + c] = grey;
  }
  int calls = 0;
};

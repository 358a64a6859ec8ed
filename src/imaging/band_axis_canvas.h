#pragma once
// An axis canvas over a band of rows of a larger 24-bit surface. Lines are written as white
// pixels directly; text goes to the text renderer. Everything outside the band is dropped,
// so a picture can be composed band by band and comes out the same as drawn in one piece.
#include <cstddef>
#include <cstdint>

#include "imaging/axis_canvas.h"

class IAxisTextRenderer;

class CBandAxisCanvas : public IAxisCanvas {
 public:
  // band: surface rows bandTop .. bandTop + rows - 1, top row first; width: surface width.
  CBandAxisCanvas(uint8_t* band, std::ptrdiff_t stride, int width, int rows, int bandTop,
                  IAxisTextRenderer* text);

  void HLine(int x1, int x2, int y) override;
  void VLine(int x, int y1, int y2) override;
  void Outline(const SPixRect& rect) override;
  void SetClip(const SPixRect& rect) override;
  void ClearClip() override;
  void Text(const SPixRect& rect, const char* text, int format) override;

 private:
  void Fill(int x1, int x2, int y1, int y2);  // white, end points excluded

  uint8_t* m_band;
  std::ptrdiff_t m_stride;
  int m_width;
  int m_rows;
  int m_bandTop;
  IAxisTextRenderer* m_text;
  bool m_clipping = false;
  SPixRect m_clip;
};

/*
 * Draws axis lines into one band of a 24-bit surface by writing white bytes straight into its
 * rows, and passes text on to the text renderer with a clip cut down to the band. Every line call
 * ends in Fill, which intersects the request with the surface width, the band's rows and, after
 * SetClip, the clip rectangle, so anything aimed at rows outside the band is dropped. SetClip and
 * ClearClip set the state that both Fill and Text read.
 */
#include "imaging/band_axis_canvas.h"

#include <algorithm>
#include <cstring>

#include "imaging/axis_text_renderer.h"

CBandAxisCanvas::CBandAxisCanvas(uint8_t* band, std::ptrdiff_t stride, int width, int rows,
                                 int bandTop, IAxisTextRenderer* text)
    : m_band(band), m_stride(stride), m_width(width), m_rows(rows), m_bandTop(bandTop), m_text(text) {}

// Coordinates are surface coordinates; surface row y is band row y - m_bandTop, so with a band top
// of 100, y 103 writes band row 3. Each pixel is 3 bytes, and 0xFF in all three makes it white.
void CBandAxisCanvas::Fill(int x1, int x2, int y1, int y2) {
  x1 = std::max(x1, 0);
  x2 = std::min(x2, m_width);
  y1 = std::max(y1, m_bandTop);
  y2 = std::min(y2, m_bandTop + m_rows);
  if (m_clipping) {
    x1 = std::max(x1, m_clip.left);
    x2 = std::min(x2, m_clip.right);
    y1 = std::max(y1, m_clip.top);
    y2 = std::min(y2, m_clip.bottom);
  }
  if (x1 >= x2 || y1 >= y2) return;
  for (int y = y1; y < y2; ++y)
    std::memset(m_band + (y - m_bandTop) * m_stride + x1 * 3, 0xFF, static_cast<size_t>(x2 - x1) * 3);
}

void CBandAxisCanvas::HLine(int x1, int x2, int y) {
  // Swapped so a line given right to left covers the same pixels as one given left to right.
  if (x2 < x1) std::swap(x1, x2);
  Fill(x1, x2, y, y + 1);
}

void CBandAxisCanvas::VLine(int x, int y1, int y2) {
  if (y2 < y1) std::swap(y1, y2);
  Fill(x, x + 1, y1, y2);
}

void CBandAxisCanvas::Outline(const SPixRect& r) {
  // Empty or inverted rectangles draw nothing; a rectangle one pixel wide gets the same column
  // filled twice, which changes nothing.
  if (r.right <= r.left || r.bottom <= r.top) return;
  Fill(r.left, r.right, r.top, r.top + 1);
  Fill(r.left, r.right, r.bottom - 1, r.bottom);
  Fill(r.left, r.left + 1, r.top, r.bottom);
  Fill(r.right - 1, r.right, r.top, r.bottom);
}

void CBandAxisCanvas::SetClip(const SPixRect& rect) {
  m_clipping = true;
  m_clip = rect;
}

void CBandAxisCanvas::ClearClip() { m_clipping = false; }

void CBandAxisCanvas::Text(const SPixRect& rect, const char* text, int format) {
  if (!m_text || !text) return;
  // Glyphs may reach a little beyond their rectangle (the text is not clipped to it);
  // a margin of one rectangle height on each side keeps every touched row.
  const int margin = std::max(rect.Height(), 1);
  // Skipped only when even the widened rectangle misses the band: rect rows 50..70 have a margin
  // of 20, so against a band starting at row 90 the check 70 + 20 <= 90 skips them.
  if (rect.bottom + margin <= m_bandTop || rect.top - margin >= m_bandTop + m_rows) return;
  SPixRect clip = m_clipping ? m_clip : SPixRect{0, m_bandTop, m_width, m_bandTop + m_rows};
  clip.left = std::max(clip.left, 0);
  clip.right = std::min(clip.right, m_width);
  clip.top = std::max(clip.top, m_bandTop);
  clip.bottom = std::min(clip.bottom, m_bandTop + m_rows);
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  m_text->DrawText(m_band, m_stride, m_width, m_rows, m_bandTop, clip, rect, text, format);
}

#pragma once
// Axis labels drawn with a Qt font into 24-bit pixel rows. Works on any thread (it paints on
// a QImage over the caller's rows, never on a window); needs a QGuiApplication for fonts.
#include <QFont>

#include "imaging/axis_text_renderer.h"

class CQtAxisTextRenderer : public IAxisTextRenderer {
 public:
  explicit CQtAxisTextRenderer(const QFont& font) : m_font(font) {}

  void DrawText(uint8_t* band, std::ptrdiff_t stride, int width, int rows, int bandTop,
                const SPixRect& clip, const SPixRect& rect, const char* text, int format) override;

  // Qt alignment and text flags for kAxisText* bits.
  static int QtFlags(int format);

 private:
  QFont m_font;
};

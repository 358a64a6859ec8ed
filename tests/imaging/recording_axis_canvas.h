/*
 * Stands in for a drawing surface. Each IAxisCanvas call is appended to a public vector, and
 * horizontal lines and texts are stamped with whether a clip was set when they were drawn. SetClip
 * keeps only the last rectangle, and vertical lines are only counted. LinesFrom selects the lines
 * that start at one x, which separates the tick kinds.
 */
#pragma once
// Records what an axis draws, so tests can check geometry without a window.
#include <string>
#include <vector>

#include "imaging/axis_canvas.h"

class CRecordingAxisCanvas : public IAxisCanvas {
 public:
  struct SLine {
    int x1, x2, y;
    bool clipped;
  };
  struct SText {
    SPixRect rect;
    std::string text;
    int format;
    bool clipped;
  };

  void HLine(int x1, int x2, int y) override { lines.push_back({x1, x2, y, clipping}); }
  void VLine(int, int, int) override { ++vlines; }
  void Outline(const SPixRect& rect) override { outlines.push_back(rect); }
  void SetClip(const SPixRect& rect) override {
    clipping = true;
    clip = rect;
  }
  void ClearClip() override { clipping = false; }
  void Text(const SPixRect& rect, const char* text, int format) override {
    texts.push_back({rect, text, format, clipping});
  }

  std::vector<SLine> LinesFrom(int x1) const {
    std::vector<SLine> out;
    for (const auto& l : lines)
      if (l.x1 == x1) out.push_back(l);
    return out;
  }

  std::vector<SLine> lines;
  std::vector<SText> texts;
  std::vector<SPixRect> outlines;
  int vlines = 0;
  bool clipping = false;
  SPixRect clip;
};

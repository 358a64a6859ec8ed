#include "imaging/gr_axis_depth.h"

#include <algorithm>
#include <cstdio>

#include "imaging/axis_canvas.h"

CGrAxisDepth::CGrAxisDepth() = default;
CGrAxisDepth::~CGrAxisDepth() = default;

void CGrAxisDepth::SetKind(int kind, int reversed) { CGrAxisBase::SetKind(kind, reversed); }

void CGrAxisDepth::Layout(const SPixRect& plot) {
  CGrAxisBase::Layout(plot);
  // The band holds the labels and the long ticks; it reaches up to one pixel short of the axis line.
  m_labelBand = {m_labelLeft, plot.top, m_axisX + 1, plot.bottom};
  m_mediumTickLeft = m_axisX - kMediumTickLength;
}

int64_t CGrAxisDepth::FirstMultipleAtOrAbove(int value, int interval) {
  int64_t q = value / interval;
  if (value > 0 && value % interval != 0) ++q;
  return q * interval;
}

static int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void CGrAxisDepth::SetRange(int topDepth, int bottomDepth) {
  SetWindow(std::min(topDepth, bottomDepth), std::max(topDepth, bottomDepth));
  m_firstShort = ClampToInt(FirstMultipleAtOrAbove(m_minimum, kShortInterval));
  m_firstMedium = ClampToInt(FirstMultipleAtOrAbove(m_minimum, kMediumInterval));
  m_firstLong = ClampToInt(FirstMultipleAtOrAbove(m_minimum, kLongInterval));
  m_lastLong = ClampToInt(FirstMultipleAtOrAbove(m_maximum, kLongInterval));
}

void CGrAxisDepth::Draw(IAxisCanvas& canvas) const {
  // 64-bit loop counters: a window near the end of the int range must not overflow.
  if (m_shortTicksOn) {
    for (int64_t v = m_firstShort; v < m_maximum; v += kShortInterval)
      canvas.HLine(m_shortTickLeft, m_shortTickRight, DepthToY(static_cast<int>(v)));
  }
  for (int64_t v = m_firstMedium; v < m_maximum; v += kMediumInterval)
    canvas.HLine(m_mediumTickLeft, m_axisX, DepthToY(static_cast<int>(v)));

  canvas.SetClip(m_labelBand);
  char label[16];
  for (int64_t v = m_firstLong; v <= m_lastLong; v += kLongInterval) {
    const int y = DepthToY(static_cast<int>(v));
    canvas.HLine(m_labelBand.left, m_labelBand.right, y);
    std::snprintf(label, sizeof label, "%d", static_cast<int>(v / 10000));
    canvas.Text({m_labelLeft, y - m_labelHeight + 2, m_labelRight, y + 2}, label, m_textFormat);
  }
  canvas.ClearClip();
  canvas.Outline(m_labelBand);
}

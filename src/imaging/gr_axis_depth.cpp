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

void CGrAxisDepth::Draw(IAxisCanvas& canvas) const { Draw(canvas, INT32_MIN, INT32_MAX); }

int64_t CGrAxisDepth::FirstTickNear(int64_t first, int interval, int yFrom) const {
  if (yFrom == INT32_MIN || m_range <= 0.0 || m_pixelLength <= 0.0 || m_reversed) return first;
  // Depth at row yFrom, less a margin for labels (glyphs may reach a label height beyond
  // their box) and rounding, rounded down to the interval.
  const double rows = static_cast<double>(yFrom) - m_plot.top - 2.0 * m_labelHeight - 4;
  const double depth = m_minimum + rows * m_range / m_pixelLength - interval;
  if (depth <= static_cast<double>(first)) return first;
  const int64_t skip = static_cast<int64_t>((depth - static_cast<double>(first)) / interval);
  return first + skip * interval;
}

void CGrAxisDepth::Draw(IAxisCanvas& canvas, int yFrom, int yTo) const {
  // 64-bit loop counters: a window near the end of the int range must not overflow. Rows grow
  // with depth, so once a tick lies below the window all further ones do as well.
  const int64_t yLimit = static_cast<int64_t>(yTo) + 2 * int64_t{m_labelHeight} + 4;
  if (m_shortTicksOn) {
    for (int64_t v = FirstTickNear(m_firstShort, kShortInterval, yFrom); v < m_maximum; v += kShortInterval) {
      const int y = DepthToY(static_cast<int>(v));
      if (!m_reversed && y > yLimit) break;
      canvas.HLine(m_shortTickLeft, m_shortTickRight, y);
    }
  }
  for (int64_t v = FirstTickNear(m_firstMedium, kMediumInterval, yFrom); v < m_maximum; v += kMediumInterval) {
    const int y = DepthToY(static_cast<int>(v));
    if (!m_reversed && y > yLimit) break;
    canvas.HLine(m_mediumTickLeft, m_axisX, y);
  }

  canvas.SetClip(m_labelBand);
  char label[16];
  for (int64_t v = FirstTickNear(m_firstLong, kLongInterval, yFrom); v <= m_lastLong; v += kLongInterval) {
    const int y = DepthToY(static_cast<int>(v));
    if (!m_reversed && y > yLimit) break;
    canvas.HLine(m_labelBand.left, m_labelBand.right, y);
    std::snprintf(label, sizeof label, "%d", static_cast<int>(v / 10000));
    canvas.Text({m_labelLeft, y - m_labelHeight + 2, m_labelRight, y + 2}, label, m_textFormat);
  }
  canvas.ClearClip();
  canvas.Outline(m_labelBand);
}

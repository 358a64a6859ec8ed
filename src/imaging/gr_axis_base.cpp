/*
 * Derives an axis's layout from the plot rectangle and the style values, placing tick and label
 * columns leftward from the axis line, and maps values linearly onto the plot's height.
 */
#include "imaging/gr_axis_base.h"

#include "imaging/axis_canvas.h"

CGrAxisBase::CGrAxisBase()
    : m_textFormat(kAxisTextCenter | kAxisTextVCenter | kAxisTextSingleLine | kAxisTextNoClip |
                   kAxisTextNoPrefix) {}

CGrAxisBase::~CGrAxisBase() = default;

void CGrAxisBase::SetKind(int kind, int reversed) {
  m_kind = kind;
  m_reversed = reversed;
  // Kinds 0 and 1 are vertical; any other kind counts as horizontal.
  m_vertical = (kind == 0 || kind == 1);
}

void CGrAxisBase::Layout(const SPixRect& plot) {
  m_plot = plot;
  // With plot left 100, gap 1, short tick 4, label gap 2 and label width 30, the axis is at 99,
  // short ticks span 95..99 and labels span 62..92.
  m_axisX = plot.left - m_gap;
  m_shortTickRight = m_axisX;
  m_shortTickLeft = m_axisX - m_shortTickLength;
  m_labelRight = m_shortTickLeft - m_labelGap - 1;
  m_labelLeft = m_labelRight - m_labelWidth;
  // Gap, tick and label sizes are read as already set, so SetStyle and SetLabelSize must come
  // before Layout.
  m_pixelLength = static_cast<double>(plot.bottom - plot.top);
}

void CGrAxisBase::SetStyle(int gap, int shortTickLength, int labelGap) {
  m_gap = gap;
  m_shortTickLength = shortTickLength;
  m_labelGap = labelGap;
}

void CGrAxisBase::SetLabelSize(int width, int height) {
  m_labelWidth = width;
  m_labelHeight = height;
}

void CGrAxisBase::SetWindow(int minimum, int maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
  m_range = static_cast<double>(maximum) - static_cast<double>(minimum);
  // The difference is taken in 64 bits before narrowing to int.
  m_rangeInt = static_cast<int>(static_cast<long long>(maximum) - minimum);
}

int CGrAxisBase::ValueToPixel(int value) const {
  // An empty window maps everything to the start edge instead of dividing by zero.
  double offset = 0.0;
  // For window 0..1000, a 200-row plot and value 250, the offset is 50 rows, counted from the
  // bottom when reversed.
  if (m_range != 0.0) offset = (static_cast<double>(value) - m_minimum) * m_pixelLength / m_range;
  const int step = static_cast<int>(offset);  // truncation toward zero
  if (m_reversed) return m_plot.bottom - step;
  return m_plot.top + step;
}

/*
 * All layout is kept in plain fields. SetKind, SetStyle, SetLabelSize and the protected SetWindow
 * store inputs; Layout derives positions from the plot; ValueToPixel reads both. CGrAxisDepth
 * overrides SetKind and Layout and sets the window through SetRange.
 */
#pragma once
// Layout shared by the graph axes: kind, text format, label size, tick style and the
// linear value-to-pixel mapping.
#include "imaging/pix_rect.h"

class CGrAxisBase {
 public:
  CGrAxisBase();
  virtual ~CGrAxisBase();
  CGrAxisBase(const CGrAxisBase&) = default;
  CGrAxisBase& operator=(const CGrAxisBase&) = default;

  // kind 0/1: vertical axis left/right of the plot, 2/3: horizontal below/above.
  // reversed 0: values grow downward (or to the right).
  virtual void SetKind(int kind, int reversed);
  virtual void Layout(const SPixRect& plot);

  void SetStyle(int gap, int shortTickLength, int labelGap);
  void SetTextFormat(int format) { m_textFormat = format; }
  void SetLabelSize(int width, int height);

  int Kind() const { return m_kind; }
  int Reversed() const { return m_reversed; }
  bool Vertical() const { return m_vertical; }
  int TextFormat() const { return m_textFormat; }
  int LabelWidth() const { return m_labelWidth; }
  int LabelHeight() const { return m_labelHeight; }
  int Gap() const { return m_gap; }
  int ShortTickLength() const { return m_shortTickLength; }
  int LabelGap() const { return m_labelGap; }
  int AxisLineX() const { return m_axisX; }
  const SPixRect& Plot() const { return m_plot; }
  int ShortTickLeft() const { return m_shortTickLeft; }
  int ShortTickRight() const { return m_shortTickRight; }
  int LabelLeft() const { return m_labelLeft; }
  int LabelRight() const { return m_labelRight; }
  double PixelLength() const { return m_pixelLength; }
  int Maximum() const { return m_maximum; }
  int Minimum() const { return m_minimum; }
  int RangeInt() const { return m_rangeInt; }

  // The result is truncated toward zero and not clamped, so values outside the window map outside
  // the plot.
  int ValueToPixel(int value) const;

 protected:
  // Protected, so a derived class sets the window; CGrAxisDepth passes the smaller depth as
  // minimum.
  void SetWindow(int minimum, int maximum);

  int m_kind = 0;
  int m_reversed = 0;
  // Derived from the kind by SetKind; true for the default kind 0.
  bool m_vertical = true;
  // The constructor sets this to centred single-line text with no clipping and no prefix handling.
  int m_textFormat;
  int m_labelWidth = 0;
  int m_labelHeight = 0;
  SPixRect m_plot;
  // Set by Layout to the plot's left edge minus the gap.
  int m_axisX = 0;
  int m_shortTickLeft = 0;
  int m_shortTickRight = 0;
  int m_labelLeft = 0;
  int m_labelRight = 0;
  // By default the axis sits one pixel from the plot, short ticks are four pixels long, and two
  // pixels separate ticks from labels.
  int m_gap = 1;
  int m_shortTickLength = 4;
  int m_labelGap = 2;
  // Plot bottom minus top, used for every kind.
  double m_pixelLength = 0.0;
  // Window size used by ValueToPixel; zero marks an empty window.
  double m_range = 0.0;
  int m_rangeInt = 0;
  int m_maximum = 0;
  int m_minimum = 0;
};

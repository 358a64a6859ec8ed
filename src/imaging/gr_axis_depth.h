#pragma once
// The depth scale left of the developed image: short ticks every 10 mm, medium every
// 50 mm, long ticks with the depth in centimetres every 100 mm. Depths in micrometres.
#include <cstdint>

#include "imaging/gr_axis_base.h"

class IAxisCanvas;

class CGrAxisDepth : public CGrAxisBase {
 public:
  CGrAxisDepth();
  ~CGrAxisDepth() override;
  CGrAxisDepth(const CGrAxisDepth&) = default;
  CGrAxisDepth& operator=(const CGrAxisDepth&) = default;

  void SetKind(int kind, int reversed) override;
  void Layout(const SPixRect& plot) override;

  void SetRange(int topDepth, int bottomDepth);
  int DepthToY(int depth) const { return ValueToPixel(depth); }
  void SetShortTicks(bool on) { m_shortTicksOn = on; }
  bool ShortTicksOn() const { return m_shortTicksOn; }

  // Draws ticks, labels and the label band outline in the caller's pen, font and colour.
  void Draw(IAxisCanvas& canvas) const;
  // The same for a canvas that only takes rows yFrom .. yTo - 1: ticks and labels that
  // cannot reach those rows are skipped without being computed.
  void Draw(IAxisCanvas& canvas, int yFrom, int yTo) const;

  int FirstShortTick() const { return m_firstShort; }
  int FirstMediumTick() const { return m_firstMedium; }
  int FirstLongTick() const { return m_firstLong; }
  int LastLongTick() const { return m_lastLong; }
  const SPixRect& LabelBand() const { return m_labelBand; }
  int MediumTickLeft() const { return m_mediumTickLeft; }
  int LongTickLeft() const { return m_labelBand.left; }
  int LongTickRight() const { return m_labelBand.right; }

  static constexpr int kShortInterval = 10000;
  static constexpr int kMediumInterval = 50000;
  static constexpr int kLongInterval = 100000;
  static constexpr int kMediumTickLength = 12;

  // The smallest multiple of interval not below value (truncation toward zero for
  // negative values already rounds up).
  static int64_t FirstMultipleAtOrAbove(int value, int interval);

 private:
  // The first multiple of interval, from `first` on, whose row can reach yFrom.
  int64_t FirstTickNear(int64_t first, int interval, int yFrom) const;

  bool m_shortTicksOn = false;
  int m_firstShort = 0;
  int m_firstMedium = 0;
  int m_firstLong = 0;
  int m_lastLong = 0;
  SPixRect m_labelBand;
  int m_mediumTickLeft = 0;
};

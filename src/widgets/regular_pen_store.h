#pragma once
// Process-wide cache of solid pens by width and colour; alive from the first
// to the last CRegularPenStore instance.
#include <QPen>

#include "platform/color_ref.h"

class CRegularPenStore {
 public:
  CRegularPenStore();
  virtual ~CRegularPenStore();
  CRegularPenStore(const CRegularPenStore&) = delete;
  CRegularPenStore& operator=(const CRegularPenStore&) = delete;

  // The solid pen of that width (pixels) and colour; the same request gives
  // the same object. A width below 0 gives the stock black pen.
  static const QPen* GetPen(int width, ColorRef color);
  static const QPen* Fallback();
  static int CachedCount();
};

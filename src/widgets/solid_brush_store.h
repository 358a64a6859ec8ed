#pragma once
// Process-wide cache of solid brushes by colour; alive from the first to the
// last CSolidBrushStore instance.
#include <QBrush>

#include "platform/color_ref.h"

class CSolidBrushStore {
 public:
  CSolidBrushStore();
  virtual ~CSolidBrushStore();
  CSolidBrushStore(const CSolidBrushStore&) = delete;
  CSolidBrushStore& operator=(const CSolidBrushStore&) = delete;

  // The solid brush of that colour; the same colour gives the same object.
  // Without a live store the stock white brush is returned.
  static const QBrush* GetBrush(ColorRef color);
  static const QBrush* Fallback();
  static int CachedCount();
};

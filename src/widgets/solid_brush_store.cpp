/*
 * Keeps one solid brush per colour in a single function-local cache. Each store instance retains
 * the cache when it is built and drops it when it is destroyed. Brushes therefore live from the
 * first store to the last, and all are freed together.
 */
#include "widgets/solid_brush_store.h"

#include <optional>

#include "widgets/color.h"
#include "widgets/shared_cache.h"

namespace {

CSharedCache<ColorRef, QBrush>& Brushes() {
  static CSharedCache<ColorRef, QBrush> cache;
  return cache;
}

}  // namespace

CSolidBrushStore::CSolidBrushStore() { Brushes().Retain(); }

CSolidBrushStore::~CSolidBrushStore() { Brushes().Drop(); }

const QBrush* CSolidBrushStore::Fallback() {
  static const QBrush brush(Qt::white, Qt::SolidPattern);
  return &brush;
}

int CSolidBrushStore::CachedCount() { return Brushes().Count(); }

const QBrush* CSolidBrushStore::GetBrush(ColorRef color) {
  // The top byte is cleared, so colour values that differ only there share one brush.
  color &= 0x00FFFFFF;
  const QBrush* brush = Brushes().Get(
      color, [&] { return std::optional<QBrush>(QBrush(ToQColor(color), Qt::SolidPattern)); });
  return brush != nullptr ? brush : Fallback();
}

/*
 * Hands out shared solid pens from one reference-counted cache keyed by width and colour; each
 * CRegularPenStore instance retains the cache for its lifetime.
 */
#include "widgets/regular_pen_store.h"

#include <optional>

#include "widgets/color.h"
#include "widgets/shared_cache.h"

namespace {

struct SPenKey {
  int width = 0;
  ColorRef color = 0;
  bool operator==(const SPenKey&) const = default;
};

CSharedCache<SPenKey, QPen>& Pens() {
  static CSharedCache<SPenKey, QPen> cache;
  return cache;
}

// The screen's solid pens: width 0 and 1 are one pixel; wider ones have the
// round ends and joins of the platform's geometric pens.
QPen MakePen(int width, ColorRef color) {
  QPen pen(ToQColor(color));
  pen.setStyle(Qt::SolidLine);
  pen.setWidth(width <= 1 ? 1 : width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

}  // namespace

CRegularPenStore::CRegularPenStore() { Pens().Retain(); }

CRegularPenStore::~CRegularPenStore() { Pens().Drop(); }

const QPen* CRegularPenStore::Fallback() {
  // Made outside the cache, so it exists even when no store is alive.
  static const QPen pen = MakePen(1, 0);
  return &pen;
}

int CRegularPenStore::CachedCount() { return Pens().Count(); }

const QPen* CRegularPenStore::GetPen(int width, ColorRef color) {
  if (width < 0) return Fallback();
  // Only the low 24 bits of the colour count, so 0x010000FF and 0x000000FF share one pen.
  const SPenKey key{width, color & 0x00FFFFFF};
  const QPen* pen =
      Pens().Get(key, [&] { return std::optional<QPen>(MakePen(key.width, key.color)); });
  // A null from the cache also gives the fallback.
  return pen != nullptr ? pen : Fallback();
}

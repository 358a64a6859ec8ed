#include "widgets/solid_brush_store.h"

#include <map>
#include <memory>

#include "widgets/color.h"

namespace {

int g_instances = 0;
std::map<ColorRef, std::unique_ptr<QBrush>>* g_brushes = nullptr;

const QBrush* StockWhiteBrush() {
  static const QBrush* brush = new QBrush(Qt::white, Qt::SolidPattern);
  return brush;
}

}  // namespace

CSolidBrushStore::CSolidBrushStore() {
  if (g_instances++ == 0) g_brushes = new std::map<ColorRef, std::unique_ptr<QBrush>>;
}

CSolidBrushStore::~CSolidBrushStore() {
  if (--g_instances == 0) {
    delete g_brushes;
    g_brushes = nullptr;
  }
}

const QBrush* CSolidBrushStore::Fallback() { return StockWhiteBrush(); }

int CSolidBrushStore::CachedCount() {
  return g_brushes != nullptr ? static_cast<int>(g_brushes->size()) : 0;
}

const QBrush* CSolidBrushStore::GetBrush(ColorRef color) {
  if (g_brushes == nullptr) return StockWhiteBrush();
  color &= 0x00FFFFFF;
  auto& slot = (*g_brushes)[color];
  if (!slot) slot = std::make_unique<QBrush>(ToQColor(color), Qt::SolidPattern);
  return slot.get();
}

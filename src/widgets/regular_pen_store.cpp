#include "widgets/regular_pen_store.h"

#include <memory>
#include <vector>

#include "widgets/color.h"

namespace {

struct SPenEntry {
  std::unique_ptr<QPen> pen;
  int style = 0;  // always solid
  int width = 0;
  ColorRef color = 0;
};

int g_instances = 0;
std::vector<SPenEntry>* g_pens = nullptr;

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

const QPen* StockBlackPen() {
  static const QPen* pen = new QPen(MakePen(1, 0));
  return pen;
}

}  // namespace

CRegularPenStore::CRegularPenStore() {
  if (g_instances++ == 0) g_pens = new std::vector<SPenEntry>;
}

CRegularPenStore::~CRegularPenStore() {
  if (--g_instances == 0) {
    delete g_pens;
    g_pens = nullptr;
  }
}

const QPen* CRegularPenStore::Fallback() { return StockBlackPen(); }

int CRegularPenStore::CachedCount() { return g_pens != nullptr ? static_cast<int>(g_pens->size()) : 0; }

const QPen* CRegularPenStore::GetPen(int width, ColorRef color) {
  color &= 0x00FFFFFF;
  if (g_pens == nullptr || width < 0) return StockBlackPen();
  for (const auto& entry : *g_pens) {
    if (entry.style == 0 && entry.width == width && entry.color == color) return entry.pen.get();
  }
  g_pens->push_back(SPenEntry{std::make_unique<QPen>(MakePen(width, color)), 0, width, color});
  return g_pens->back().pen.get();
}

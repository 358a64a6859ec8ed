/*
 * Writes plane picks as JSON: each pick becomes one object of fixed-point numbers, and the objects
 * are joined into an array.
 */
#include "picking/picks_json.h"

#include <cmath>
#include <cstdio>

#include "record/json_line.h"

// Non-finite values become null; otherwise the value is printed with a run-time count of decimals,
// e.g. PickNumber(1.23456, 2) gives "1.23".
std::string PickNumber(double value, int decimals) {
  if (!std::isfinite(value)) return "null";
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

void AddPickFields(CJsonLine& line, const SPlanePick& p) {
  // depth_um is rounded to a whole micrometre, while depth_m keeps four decimals.
  line.Add("depth_um", static_cast<std::int64_t>(std::llround(p.depthUm)));
  line.AddRaw("depth_m", PickNumber(p.depthUm / 1e6, 4));
  line.AddRaw("dip_deg", PickNumber(p.dipDeg, 1));
  line.AddRaw("dip_direction_deg", PickNumber(p.dipDirectionDeg, 1));
  line.AddRaw("height_mm", PickNumber(p.heightMm, 1));
  line.AddRaw("confidence", PickNumber(p.confidence, 2));
  line.Add("kind", PlaneKindName(p.kind));
  line.AddRaw("phase_deg", PickNumber(p.phaseDeg, 1));
  line.AddRaw("contrast", PickNumber(p.contrast, 1));
  line.AddRaw("coverage", PickNumber(p.coverage, 2));
}

std::string PicksJsonArray(const std::vector<SPlanePick>& picks) {
  std::string list = "[";
  for (const SPlanePick& p : picks) {
    CJsonLine item;
    AddPickFields(item, p);
    // A comma goes before every object but the first, which is when the text already holds more
    // than the opening bracket.
    if (list.size() > 1) list += ',';
    list += item.Text();
  }
  return list + "]";
}

#pragma once
// Picks as JSON, the same keys for `vorlx picks --json` and the depth file's "picks".
#include <string>
#include <vector>

#include "picking/plane_pick.h"

class CJsonLine;

// depth_um, depth_m, dip_deg, dip_direction_deg, height_mm, confidence, kind, phase_deg,
// contrast, coverage.
void AddPickFields(CJsonLine& line, const SPlanePick& pick);
// "[{...},{...}]", one object a pick.
std::string PicksJsonArray(const std::vector<SPlanePick>& picks);
// Fixed-point text of a value, for the fields above and the readable forms.
std::string PickNumber(double value, int decimals);

#pragma once
// The picks a run's depth file (NNN.json) holds under its key "picks" (written at the run's end
// with the keys of picks_json.h). Readers use them instead of picking the record file again.
#include <string>
#include <vector>

#include "picking/plane_pick.h"

enum class EDepthFilePicks {
  kNone,     // no depth file, or it has no "picks": the record file has to be picked
  kListed,   // "picks" read (possibly an empty array: the run was picked and has none)
  kDamaged,  // "picks" is there but cannot be read
};

// From the depth file's text; picks are left empty unless kListed.
[[nodiscard]] EDepthFilePicks ParseDepthFilePicks(const std::string& json, std::vector<SPlanePick>& picks);
// The depth file beside the record file at recordPath (same name, ".json").
[[nodiscard]] EDepthFilePicks ReadDepthFilePicks(const std::string& recordPath, std::vector<SPlanePick>& picks);

/*
 * Reads the picks stored under the top-level "picks" key of the depth file that sits beside a
 * record file. ReadDepthFilePicks loads the file's text and passes it to ParseDepthFilePicks,
 * which finds the key and walks the array with ReadPicks and ReadPick. A single unreadable pick
 * makes the whole list count as damaged.
 */
#include "picking/depth_file_picks.h"

#include <filesystem>
#include <fstream>

#include "record/json_scan.h"

namespace {

// One flat pick object: numbers, strings and null as values.
bool ReadPick(CJsonScanner& scan, SPlanePick& pick) {
  if (!scan.Take('{')) return false;
  // Set by either depth key; a pick that ends without it fails.
  bool depth = false;
  if (scan.Take('}')) return false;
  do {
    std::string key;
    if (!scan.String(key) || !scan.Take(':')) return false;
    if (scan.AtString()) {
      std::string value;
      if (!scan.String(value)) return false;
      // Any kind other than "fracture" becomes Boundary; string values under other keys are read
      // and dropped.
      if (key == "kind") pick.kind = value == "fracture" ? EPlaneKind::Fracture : EPlaneKind::Boundary;
      continue;
    }
    // A null value leaves the field at its default.
    if (scan.Null()) continue;
    double value = 0;
    // A value that is not a string, not null and not accepted by FiniteNumber fails the whole
    // pick.
    if (!scan.FiniteNumber(value)) return false;
    // depth_um wins in either order: depth_m is taken only while no depth is set, and a later
    // depth_um overwrites it. A depth_m of 2.5 gives 2500000.
    if (key == "depth_um") pick.depthUm = value, depth = true;
    else if (key == "depth_m" && !depth) pick.depthUm = value * 1e6, depth = true;
    else if (key == "dip_deg") pick.dipDeg = value;
    else if (key == "dip_direction_deg") pick.dipDirectionDeg = value;
    else if (key == "height_mm") pick.heightMm = value;
    else if (key == "confidence") pick.confidence = value;
    else if (key == "phase_deg") pick.phaseDeg = value;
    else if (key == "contrast") pick.contrast = value;
    else if (key == "coverage") pick.coverage = value;
  } while (scan.Take(','));
  // A pick without its depth places nothing.
  return scan.Take('}') && depth;
}

bool ReadPicks(CJsonScanner& scan, std::vector<SPlanePick>& picks) {
  if (!scan.Take('[')) return false;
  if (scan.Take(']')) return true;
  do {
    SPlanePick pick;
    if (!ReadPick(scan, pick)) return false;
    picks.push_back(pick);
  } while (scan.Take(','));
  return scan.Take(']');
}

}  // namespace

EDepthFilePicks ParseDepthFilePicks(const std::string& json, std::vector<SPlanePick>& picks) {
  picks.clear();
  CJsonScanner scan(json);
  const std::size_t at = scan.TopLevelKey("picks");
  if (at == std::string::npos) return EDepthFilePicks::kNone;
  scan.MoveTo(at);
  if (!ReadPicks(scan, picks)) {
    // Emptied again so that kDamaged never comes with a partial list.
    picks.clear();
    return EDepthFilePicks::kDamaged;
  }
  return EDepthFilePicks::kListed;
}

EDepthFilePicks ReadDepthFilePicks(const std::string& recordPath, std::vector<SPlanePick>& picks) {
  picks.clear();
  // For "runs/007.dat" this is "runs/007.json".
  const std::filesystem::path depthFile = std::filesystem::path(recordPath).replace_extension(".json");
  std::ifstream in(depthFile, std::ios::binary);
  // A file that cannot be opened is treated like one without picks.
  if (!in) return EDepthFilePicks::kNone;
  // A depth file with picks stays far below this; more is not one of ours.
  constexpr std::size_t kMaxBytes = 16u * 1024 * 1024;
  std::string text;
  text.resize(kMaxBytes);
  in.read(text.data(), static_cast<std::streamsize>(kMaxBytes));
  // Only the first kMaxBytes are read; gcount trims the string to what was actually read.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return ParseDepthFilePicks(text, picks);
}

/*
 * Reads a run's snapshot depths from file names of the form stem_DEPTH.jpg or stem_DEPTH-K.jpg,
 * with DEPTH in metres carrying three decimals, and gathers such files beside a record.
 * FindViewerSnapshots lists the record's folder, keeps the regular files whose names
 * SnapshotDepthOf accepts for the record's stem, and sorts them by depth.
 */
#include "viewer/run_snapshots.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool SnapshotDepthOf(const std::string& fileName, const std::string& runStem, std::int64_t* depthUm) {
  const std::string prefix = runStem + "_";
  constexpr std::string_view kExt = ".jpg";
  // The name must start with "stem_", end in lower-case ".jpg" and have at least one character
  // between them.
  if (runStem.empty() || fileName.size() <= prefix.size() + kExt.size() ||
      fileName.compare(0, prefix.size(), prefix) != 0 ||
      fileName.compare(fileName.size() - kExt.size(), kExt.size(), kExt) != 0)
    return false;
  std::string text = fileName.substr(prefix.size(), fileName.size() - prefix.size() - kExt.size());
  // "-K" after the depth tells apart snapshots at the same depth.
  const std::size_t dot = text.find('.');
  // Exactly three digits must follow the dot; e.g. stem "007" and "007_12.345-2.jpg" give text
  // "12.345-2", dot 2, rest "-2".
  if (dot == std::string::npos || text.size() < dot + 4) return false;
  const std::string rest = text.substr(dot + 4);
  if (!rest.empty() && (rest[0] != '-' || rest.size() < 2 ||
                        rest.find_first_not_of("0123456789", 1) != std::string::npos))
    return false;
  text.resize(dot + 4);
  bool negative = false;
  std::size_t i = 0;
  if (text[0] == '-') negative = true, i = 1;
  const std::string whole = text.substr(i, dot - i), millis = text.substr(dot + 1, 3);
  // At most six whole digits keep stoll and the later multiplications within int64.
  if (whole.empty() || whole.size() > 6 || whole.find_first_not_of("0123456789") != std::string::npos ||
      millis.find_first_not_of("0123456789") != std::string::npos)
    return false;
  // "12" and "345" give mm 12345, so depthUm is 12345000; "-0.500" gives -500000.
  const std::int64_t mm = std::stoll(whole) * 1000 + std::stoll(millis);
  *depthUm = (negative ? -mm : mm) * 1000;
  return true;
}

std::vector<SViewerSnapshot> FindViewerSnapshots(const std::string& recordPath) {
  std::vector<SViewerSnapshot> found;
  const fs::path record(recordPath);
  const std::string stem = record.stem().string();
  std::error_code ec;
  const fs::path folder = record.has_parent_path() ? record.parent_path() : fs::path(".");
  // An error opening or advancing ends the loop, so an unreadable folder yields what was gathered
  // so far, and nothing if opening fails.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::int64_t depth = 0;
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    // A failing status query counts as not a regular file.
    if (SnapshotDepthOf(name, stem, &depth) && it->is_regular_file(typeError))
      found.push_back({it->path().string(), depth});
  }
  std::sort(found.begin(), found.end(), [](const SViewerSnapshot& a, const SViewerSnapshot& b) {
    // Equal depths are ordered by path, so the result is repeatable.
    return a.depthUm != b.depthUm ? a.depthUm < b.depthUm : a.path < b.path;
  });
  return found;
}

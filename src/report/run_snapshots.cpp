/*
 * Finds the snapshot JPEGs beside a record file. FindReportSnapshots reads the record's folder
 * once, keeps each regular file whose name ReportSnapshotDepthOf accepts for the record's stem,
 * and sorts the result by depth.
 */
#include "report/run_snapshots.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

bool ReportSnapshotDepthOf(const std::string& fileName, const std::string& stem, std::int32_t* depthUm) {
  const std::string head = stem + "_";
  const std::string tail = ".jpg";
  // The strict size test leaves a non-empty body, so body[0] below can be read.
  if (fileName.size() <= head.size() + tail.size() || fileName.compare(0, head.size(), head) != 0 ||
      fileName.compare(fileName.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  std::string body = fileName.substr(head.size(), fileName.size() - head.size() - tail.size());
  // "-N": a further snapshot at the same depth.
  const std::size_t dash = body.rfind('-');
  // dash > 0 keeps the minus sign of a negative depth. "-1.000" is kept whole, while "12.500-2"
  // and "-1.000-2" lose their suffix and become "12.500" and "-1.000".
  if (dash != std::string::npos && dash > 0 && dash + 1 < body.size() &&
      std::all_of(body.begin() + static_cast<long>(dash) + 1, body.end(), [](unsigned char c) { return std::isdigit(c); }))
    body.resize(dash);
  // "%.3f": an optional minus, digits, a point, three digits.
  std::size_t i = body[0] == '-' ? 1 : 0;
  const std::size_t digitsFrom = i;
  while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i;
  // The body needs at least one integer digit, then a point with exactly three characters after
  // it, which the loop below checks are digits.
  if (i == digitsFrom || i + 4 != body.size() || body[i] != '.') return false;
  for (std::size_t k = i + 1; k < body.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(body[k]))) return false;
  if (i - digitsFrom > 6) return false;  // beyond any hole
  const double metres = std::strtod(body.c_str(), nullptr);
  *depthUm = static_cast<std::int32_t>(std::llround(metres * 1e6));
  return true;
}

std::vector<SReportRunSnapshot> FindReportSnapshots(const std::string& recordPath) {
  std::vector<SReportRunSnapshot> shots;
  const fs::path record(recordPath);
  const std::string stem = record.stem().string();
  fs::path folder = record.parent_path();
  // A bare file name has an empty parent, which here means the current folder.
  if (folder.empty()) folder = ".";
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // A folder that cannot be opened, or a read error partway through, ends the loop and returns
  // what was found so far.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    SReportRunSnapshot shot;
    // The name is checked first, so the file-type query runs only for names that match.
    if (!ReportSnapshotDepthOf(name, stem, &shot.depthUm)) continue;
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    shot.path = it->path().string();
    shot.name = name;
    shots.push_back(std::move(shot));
  }
  // Ties at the same depth are broken by name, so the order does not depend on the order the
  // directory lists its entries.
  std::sort(shots.begin(), shots.end(), [](const SReportRunSnapshot& a, const SReportRunSnapshot& b) {
    return a.depthUm != b.depthUm ? a.depthUm < b.depthUm : a.name < b.name;
  });
  return shots;
}

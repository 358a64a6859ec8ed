#include "report/depth_file_fills.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string_view>
#include <vector>

#include "record/filled_ranges.h"
#include "record/json_scan.h"

namespace {

// A whole number, not negative, under the top-level `key`.
std::optional<long long> CountUnder(const std::string& json, std::string_view key) {
  CJsonScanner scan(json);
  const std::size_t at = scan.TopLevelKey(key);
  if (at == std::string::npos) return std::nullopt;
  scan.MoveTo(at);
  std::int64_t value = 0;
  if (!scan.WholeNumber(value) || value < 0) return std::nullopt;
  return value;
}

}  // namespace

SReportDepthFills ParseReportDepthFills(const std::string& json) {
  SReportDepthFills fills;
  if (!CountUnder(json, "depth_file_version")) return fills;
  fills.depthFileRead = true;
  fills.lostRecords = CountUnder(json, "lost_records");
  // A damaged array leaves the counts unknown.
  const std::optional<std::vector<SFilledDepths>> ranges = ParseFilledRanges(json);
  if (!ranges) return fills;
  long long lines = 0;
  for (const SFilledDepths& range : *ranges) {
    // Counts no run can hold would overflow the sum: unknown, not a wrong total.
    if (range.count > std::numeric_limits<long long>::max() - lines) return fills;
    lines += range.count;
  }
  fills.filledLines = lines;
  fills.filledRanges = static_cast<int>(ranges->size());
  return fills;
}

SReportDepthFills ReadReportDepthFills(const std::string& depthFilePath) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(depthFilePath, ec);
  if (ec || size > (16u << 20)) return {};  // none, or far larger than any depth file
  std::ifstream in(depthFilePath, std::ios::binary);
  if (!in) return {};
  std::string text;
  text.assign(std::istreambuf_iterator<char>(in), {});
  return ParseReportDepthFills(text);
}

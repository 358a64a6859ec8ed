#include "report/depth_file_fills.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Position just after `"key"` and its colon at any level, or npos. Keys are matched outside strings only.
std::size_t ValueOf(const std::string& text, const std::string& key, std::size_t from = 0, std::size_t to = std::string::npos) {
  if (to == std::string::npos) to = text.size();
  const std::string quoted = "\"" + key + "\"";
  bool inString = false;
  for (std::size_t i = from; i < to; ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c != '"') continue;
    if (text.compare(i, quoted.size(), quoted) == 0) {
      std::size_t k = i + quoted.size();
      while (k < to && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
      if (k < to && text[k] == ':') {
        ++k;
        while (k < to && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
        return k;
      }
    }
    inString = true;
  }
  return std::string::npos;
}

std::optional<long long> IntegerAt(const std::string& text, std::size_t pos) {
  if (pos == std::string::npos || pos >= text.size()) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str() + pos, &end, 10);
  if (end == text.c_str() + pos || value < 0) return std::nullopt;
  return value;
}

// End of the array or object that starts at `open` (just past its closing bracket), or npos.
std::size_t Closing(const std::string& text, std::size_t open) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::string::npos;
}

}  // namespace

SReportDepthFills ParseReportDepthFills(const std::string& json) {
  SReportDepthFills fills;
  if (!IntegerAt(json, ValueOf(json, "depth_file_version"))) return fills;
  fills.depthFileRead = true;
  fills.lostRecords = IntegerAt(json, ValueOf(json, "lost_records"));
  const std::size_t array = ValueOf(json, "filled_ranges");
  if (array == std::string::npos || json[array] != '[') return fills;
  const std::size_t end = Closing(json, array);
  if (end == std::string::npos) return fills;
  long long lines = 0;
  int ranges = 0;
  for (std::size_t at = array + 1; at < end;) {
    const std::size_t item = json.find('{', at);
    if (item == std::string::npos || item >= end) break;
    const std::size_t itemEnd = Closing(json, item);
    if (itemEnd == std::string::npos || itemEnd > end) return fills;  // damaged: counts stay unknown
    const std::optional<long long> count = IntegerAt(json, ValueOf(json, "count", item, itemEnd));
    if (!count) return fills;
    lines += *count;
    ++ranges;
    at = itemEnd;
  }
  fills.filledLines = lines;
  fills.filledRanges = ranges;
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

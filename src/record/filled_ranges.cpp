#include "record/filled_ranges.h"

#include <cctype>
#include <charconv>
#include <fstream>

#include "record/json_line.h"

namespace {

// Reads the flat objects of the "filled_ranges" array: whole numbers and strings as values.
class CRangesScanner {
 public:
  explicit CRangesScanner(const std::string& text) : m_text(text) {}

  // Just after the colon of the top-level key "filled_ranges", or npos.
  std::size_t TopLevelKey() const {
    int depth = 0;
    for (std::size_t i = 0; i < m_text.size(); ++i) {
      const char c = m_text[i];
      if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        --depth;
      } else if (c == '"') {
        const std::size_t start = i + 1;
        i = StringEnd(start);
        if (i == std::string::npos) return std::string::npos;
        if (depth != 1 || m_text.compare(start, i - start, "filled_ranges") != 0) continue;
        const std::size_t k = Skip(i + 1);
        if (k < m_text.size() && m_text[k] == ':') return k + 1;
      }
    }
    return std::string::npos;
  }

  bool Ranges(std::size_t pos, std::vector<SFilledDepths>& ranges) {
    m_pos = Skip(pos);
    if (!Take('[')) return false;
    if (Take(']')) return true;
    do {
      SFilledDepths range;
      if (!Range(range)) return false;
      ranges.push_back(range);
    } while (Take(','));
    return Take(']');
  }

 private:
  std::size_t Skip(std::size_t i) const {
    while (i < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[i]))) ++i;
    return i;
  }
  std::size_t StringEnd(std::size_t start) const {
    for (std::size_t i = start; i < m_text.size(); ++i) {
      if (m_text[i] == '\\') ++i;
      else if (m_text[i] == '"') return i;
    }
    return std::string::npos;
  }
  bool Take(char c) {
    m_pos = Skip(m_pos);
    if (m_pos >= m_text.size() || m_text[m_pos] != c) return false;
    m_pos = Skip(m_pos + 1);
    return true;
  }
  bool String(std::string& out) {
    if (m_pos >= m_text.size() || m_text[m_pos] != '"') return false;
    const std::size_t end = StringEnd(m_pos + 1);
    if (end == std::string::npos) return false;
    out = m_text.substr(m_pos + 1, end - m_pos - 1);
    m_pos = Skip(end + 1);
    return true;
  }
  bool Integer(std::int64_t& value) {
    const char* begin = m_text.data() + m_pos;
    const char* end = m_text.data() + m_text.size();
    const auto [next, error] = std::from_chars(begin, end, value);
    // 12.5 or 1e3 is no count of lines nor a depth in whole micrometres.
    if (error != std::errc() || (next < end && (*next == '.' || *next == 'e' || *next == 'E'))) return false;
    m_pos = Skip(m_pos + static_cast<std::size_t>(next - begin));
    return true;
  }
  bool Range(SFilledDepths& range) {
    if (!Take('{')) return false;
    bool first = false, last = false, count = false;
    if (!Take('}')) {
      do {
        std::string key;
        if (!String(key) || !Take(':')) return false;
        if (m_pos < m_text.size() && m_text[m_pos] == '"') {
          std::string ignored;
          if (!String(ignored)) return false;
          continue;
        }
        std::int64_t value = 0;
        if (!Integer(value)) return false;
        if (key == "first_um") range.firstUm = value, first = true;
        else if (key == "last_um") range.lastUm = value, last = true;
        else if (key == "count") range.count = value, count = true;
      } while (Take(','));
      if (!Take('}')) return false;
    }
    return first && last && count && range.count > 0;
  }

  const std::string& m_text;
  std::size_t m_pos = 0;
};

}  // namespace

std::vector<SFilledDepths> FilledDepthsOf(const std::vector<SFilledRecords>& records, std::int64_t startUm,
                                          std::int64_t stepUm, int directionSign) {
  std::vector<SFilledDepths> out;
  out.reserve(records.size());
  const std::int64_t signedStep = (directionSign < 0 ? -1 : 1) * stepUm;
  for (const SFilledRecords& r : records) {
    if (r.count <= 0) continue;
    out.push_back({startUm + r.firstRecord * signedStep, startUm + (r.firstRecord + r.count - 1) * signedStep, r.count});
  }
  return out;
}

std::string FilledRangesJson(const std::vector<SFilledDepths>& ranges) {
  std::string list = "[";
  for (const SFilledDepths& r : ranges) {
    CJsonLine item;
    item.Add("first_um", r.firstUm);
    item.Add("last_um", r.lastUm);
    item.Add("count", r.count);
    if (list.size() > 1) list += ',';
    list += item.Text();
  }
  return list + "]";
}

std::optional<std::vector<SFilledDepths>> ParseFilledRanges(const std::string& depthFileText) {
  CRangesScanner scanner(depthFileText);
  const std::size_t at = scanner.TopLevelKey();
  if (at == std::string::npos) return std::nullopt;
  std::vector<SFilledDepths> ranges;
  if (!scanner.Ranges(at, ranges)) return std::nullopt;
  return ranges;
}

std::optional<std::vector<SFilledDepths>> ReadFilledRanges(const std::string& depthFilePath) {
  std::ifstream in(depthFilePath, std::ios::binary);
  if (!in) return std::nullopt;
  // A depth file is one short line; far more is not one of ours.
  constexpr std::size_t kMaxBytes = 16u * 1024 * 1024;
  std::string text(kMaxBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(kMaxBytes));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return ParseFilledRanges(text);
}

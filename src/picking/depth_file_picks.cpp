#include "picking/depth_file_picks.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A reader of the depth file's flat pick objects: numbers, strings and null as values.
class CPicksScanner {
 public:
  explicit CPicksScanner(const std::string& text) : m_text(text) {}

  // Just after the colon of the top-level key "picks", or npos.
  std::size_t TopLevelPicks() const {
    int depth = 0;
    for (std::size_t i = 0; i < m_text.size(); ++i) {
      const char c = m_text[i];
      if (c == '{' || c == '[') ++depth;
      else if (c == '}' || c == ']') --depth;
      else if (c == '"') {
        const std::size_t start = i + 1;
        i = StringEnd(start);
        if (i == std::string::npos) return std::string::npos;
        if (depth != 1 || m_text.compare(start, i - start, "picks") != 0) continue;
        std::size_t k = Skip(i + 1);
        if (k < m_text.size() && m_text[k] == ':') return k + 1;
      }
    }
    return std::string::npos;
  }

  bool Picks(std::size_t pos, std::vector<SPlanePick>& picks) {
    m_pos = Skip(pos);
    if (!Take('[')) return false;
    if (Take(']')) return true;
    do {
      SPlanePick pick;
      if (!Pick(pick)) return false;
      picks.push_back(pick);
    } while (Take(','));
    return Take(']');
  }

 private:
  std::size_t Skip(std::size_t i) const {
    while (i < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[i]))) ++i;
    return i;
  }
  // Index of the closing quote of a string whose text starts at `start`, or npos.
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
  bool Pick(SPlanePick& pick) {
    if (!Take('{')) return false;
    bool depth = false;
    if (Take('}')) return false;
    do {
      std::string key;
      if (!String(key) || !Take(':')) return false;
      if (m_pos < m_text.size() && m_text[m_pos] == '"') {
        std::string value;
        if (!String(value)) return false;
        if (key == "kind") pick.kind = value == "fracture" ? EPlaneKind::Fracture : EPlaneKind::Boundary;
        continue;
      }
      if (m_text.compare(m_pos, 4, "null") == 0) {
        m_pos = Skip(m_pos + 4);
        continue;
      }
      const char* begin = m_text.c_str() + m_pos;
      char* end = nullptr;
      const double value = std::strtod(begin, &end);
      if (end == begin || !std::isfinite(value)) return false;
      m_pos = Skip(m_pos + static_cast<std::size_t>(end - begin));
      if (key == "depth_um") pick.depthUm = value, depth = true;
      else if (key == "depth_m" && !depth) pick.depthUm = value * 1e6, depth = true;
      else if (key == "dip_deg") pick.dipDeg = value;
      else if (key == "dip_direction_deg") pick.dipDirectionDeg = value;
      else if (key == "height_mm") pick.heightMm = value;
      else if (key == "confidence") pick.confidence = value;
      else if (key == "phase_deg") pick.phaseDeg = value;
      else if (key == "contrast") pick.contrast = value;
      else if (key == "coverage") pick.coverage = value;
    } while (Take(','));
    // A pick without its depth places nothing.
    return Take('}') && depth;
  }

  const std::string& m_text;
  std::size_t m_pos = 0;
};

}  // namespace

EDepthFilePicks ParseDepthFilePicks(const std::string& json, std::vector<SPlanePick>& picks) {
  picks.clear();
  CPicksScanner scanner(json);
  const std::size_t at = scanner.TopLevelPicks();
  if (at == std::string::npos) return EDepthFilePicks::kNone;
  if (!scanner.Picks(at, picks)) {
    picks.clear();
    return EDepthFilePicks::kDamaged;
  }
  return EDepthFilePicks::kListed;
}

EDepthFilePicks ReadDepthFilePicks(const std::string& recordPath, std::vector<SPlanePick>& picks) {
  picks.clear();
  const std::filesystem::path depthFile = std::filesystem::path(recordPath).replace_extension(".json");
  std::ifstream in(depthFile, std::ios::binary);
  if (!in) return EDepthFilePicks::kNone;
  // A depth file with picks stays far below this; more is not one of ours.
  constexpr std::size_t kMaxBytes = 16u * 1024 * 1024;
  std::string text;
  text.resize(kMaxBytes);
  in.read(text.data(), static_cast<std::streamsize>(kMaxBytes));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return ParseDepthFilePicks(text, picks);
}

/*
 * Scans a referenced text with a position. TopLevelKey searches the whole text, independently of
 * the position, for a key. MoveTo jumps to the result, and Take, String, WholeNumber, FiniteNumber
 * and Null each consume one token and skip the space after it. Only a reference to the text is
 * kept, so the string must outlive the scanner.
 */
#include "record/json_scan.h"

#include <cctype>
#include <charconv>
#include <cmath>

std::size_t CJsonScanner::TopLevelKey(std::string_view key) const {
  // Brackets outside strings set the depth, and the outermost object is depth 1.
  int depth = 0;
  for (std::size_t i = 0; i < m_text.size(); ++i) {
    const char c = m_text[i];
    if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == '"') {
      const std::size_t start = i + 1;
      // Jumping past the string's contents keeps braces inside it from changing the depth; an
      // unclosed string ends the search with npos.
      i = StringEnd(start);
      if (i == std::string::npos) return std::string::npos;
      // Keys are compared raw, without decoding escapes.
      if (depth != 1 || std::string_view(m_text).substr(start, i - start) != key) continue;
      const std::size_t k = Skip(i + 1);
      // A matching string not followed by ':' is a value, so the search goes on.
      if (k < m_text.size() && m_text[k] == ':') return k + 1;
    }
  }
  return std::string::npos;
}

bool CJsonScanner::Take(char c) {
  // Take does not skip space before itself; it relies on the earlier read or MoveTo having done
  // so.
  if (m_pos >= m_text.size() || m_text[m_pos] != c) return false;
  m_pos = Skip(m_pos + 1);
  return true;
}

bool CJsonScanner::String(std::string& out) {
  if (!AtString()) return false;
  const std::size_t end = StringEnd(m_pos + 1);
  if (end == std::string::npos) return false;
  out = m_text.substr(m_pos + 1, end - m_pos - 1);
  m_pos = Skip(end + 1);
  return true;
}

bool CJsonScanner::WholeNumber(std::int64_t& value) {
  const char* begin = m_text.data() + m_pos;
  const char* end = m_text.data() + m_text.size();
  std::int64_t read = 0;
  // The integer from_chars accepts '-' but not '+', and an overflow is an error. A following '.',
  // 'e' or 'E' refuses the number, so "12.5" is not read as 12.
  const auto [next, error] = std::from_chars(begin, end, read);
  if (error != std::errc() || (next < end && (*next == '.' || *next == 'e' || *next == 'E'))) return false;
  value = read;
  m_pos = Skip(m_pos + static_cast<std::size_t>(next - begin));
  return true;
}

bool CJsonScanner::FiniteNumber(double& value) {
  const char* begin = m_text.data() + m_pos;
  const char* end = m_text.data() + m_text.size();
  double read = 0;
  // from_chars, unlike strtod, reads "0.25" the same under every locale.
  const auto [next, error] = std::from_chars(begin, end, read);
  // from_chars reads "inf" and "nan", so the isfinite check is needed to refuse them.
  if (error != std::errc() || !std::isfinite(read)) return false;
  value = read;
  m_pos = Skip(m_pos + static_cast<std::size_t>(next - begin));
  return true;
}

bool CJsonScanner::Null() {
  if (std::string_view(m_text).substr(m_pos, 4) != "null") return false;
  m_pos = Skip(m_pos + 4);
  return true;
}

std::size_t CJsonScanner::Skip(std::size_t i) const {
  while (i < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[i]))) ++i;
  return i;
}

std::size_t CJsonScanner::StringEnd(std::size_t start) const {
  for (std::size_t i = start; i < m_text.size(); ++i) {
    // A backslash skips the next character, so \" does not end the string.
    if (m_text[i] == '\\') ++i;
    else if (m_text[i] == '"') return i;
  }
  return std::string::npos;
}

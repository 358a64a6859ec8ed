#pragma once
// A small forward scanner over the flat JSON the depth file (NNN.json) holds, for readers that
// take a few keys from it without a full parser (docs/depth-file.md). Every read skips the space
// after what it took; a failed read leaves the position where it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CJsonScanner {
 public:
  explicit CJsonScanner(const std::string& text) : m_text(text) {}

  // Just after the colon of `key` in the outermost object (keys nested deeper and texts inside
  // strings do not count), or npos.
  std::size_t TopLevelKey(std::string_view key) const;

  // Continue at `pos`, after any space there.
  void MoveTo(std::size_t pos) { m_pos = Skip(pos); }
  bool AtString() const { return m_pos < m_text.size() && m_text[m_pos] == '"'; }

  bool Take(char c);
  // A string's raw text between its quotes (escapes left as written).
  bool String(std::string& out);
  // 12.5 or 1e3 is no whole number: refused, not cut short.
  bool WholeNumber(std::int64_t& value);
  // Any number but infinity and NaN.
  bool FiniteNumber(double& value);
  bool Null();

 private:
  std::size_t Skip(std::size_t i) const;
  // Index of the closing quote of a string whose text starts at `start`, or npos.
  std::size_t StringEnd(std::size_t start) const;

  const std::string& m_text;
  std::size_t m_pos = 0;
};

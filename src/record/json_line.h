#pragma once
// One JSON object on one line, keys in the order they are added (vorlx info --json and the
// export's depth file write their record texts through the same quoting).
#include <cstdint>
#include <string>
#include <string_view>

class CJsonLine {
 public:
  void Add(std::string_view key, std::string_view text);  // text as UTF-8; invalid bytes become U+FFFD
  void Add(std::string_view key, std::int64_t number);
  void AddNumber(std::string_view key, double number);  // shortest form; null when not finite
  void AddRaw(std::string_view key, std::string_view json);  // an already formed value: array, object
  std::string Text() const { return m_text + "}"; }

  static std::string Quote(std::string_view utf8);
  static std::string Number(double value);  // shortest round-trip form, "null" when not finite

 private:
  void Key(std::string_view key);
  std::string m_text = "{";
};

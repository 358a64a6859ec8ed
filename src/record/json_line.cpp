/*
 * Builds one JSON object on one line by appending to m_text, which starts as "{". Key puts a comma
 * before each pair but the first. Text adds the closing brace to a copy, so it can be called again
 * and more keys can still be added afterwards. Quote and Number are the shared escaping and number
 * rules.
 */
#include "record/json_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  // The caller guarantees that i < s.size().
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t length;
  std::uint32_t min;
  if (c < 0x80) return 1;
  // Lead bytes 0x80..0xC1 and 0xF5..0xFF never start a valid sequence.
  if (c >= 0xC2 && c <= 0xDF) { length = 2; min = 0x80; }
  else if (c >= 0xE0 && c <= 0xEF) { length = 3; min = 0x800; }
  else if (c >= 0xF0 && c <= 0xF4) { length = 4; min = 0x10000; }
  else return 0;
  if (i + length > s.size()) return 0;
  // The mask keeps the lead byte's payload bits: 0x1F for 2 bytes, 0x0F for 3 and 0x07 for 4.
  std::uint32_t code = c & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Refuses overlong forms (E0 80 80 decodes to 0, below 0x800), values above U+10FFFF, and
  // surrogates.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string CJsonLine::Quote(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
      ++i;
    } else {
      const std::size_t length = Utf8Length(s, i);
      // `next` is read only for 2-byte sequences, where lead byte C2 with 80..9F encodes
      // U+0080..U+009F.
      const auto next = length == 2 ? static_cast<unsigned char>(s[i + 1]) : 0;
      if (length == 0) {
        // Each invalid byte is replaced on its own, and scanning resumes at the next byte.
        out += "\xEF\xBF\xBD";
        ++i;
      } else if (c == 0xC2 && next <= 0x9F) {
        // C1 controls (U+0080..U+009F) drive terminals as C0 ones do.
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", next);
        out += escaped;
        i += 2;
      } else {
        out.append(s.substr(i, length));
        i += length;
      }
    }
  }
  return out + "\"";
}

std::string CJsonLine::Number(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  // Without a format, to_chars gives the shortest round-trip text, e.g. 0.1 gives "0.1".
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : "null";
}

void CJsonLine::Key(std::string_view key) {
  // A size above 1 means a pair already follows the "{".
  if (m_text.size() > 1) m_text += ',';
  m_text += Quote(key);
  m_text += ':';
}

void CJsonLine::Add(std::string_view key, std::string_view text) {
  Key(key);
  m_text += Quote(text);
}

void CJsonLine::Add(std::string_view key, std::int64_t number) {
  Key(key);
  m_text += std::to_string(number);
}

void CJsonLine::AddNumber(std::string_view key, double number) {
  Key(key);
  m_text += Number(number);
}

void CJsonLine::AddRaw(std::string_view key, std::string_view json) {
  Key(key);
  // The value is inserted as given, without checks.
  m_text += json;
}

/*
 * Converts the fixed-width ASCII fields of a record header to and from strings and numbers without
 * using the process locale. Trimmed reads a field up to its first NUL. The two parsers share
 * TakeSign to follow the atoi/atof rules. FormatFixed and the two clamping helpers make values
 * that fit a field or an int32. Put writes text back into a field without adding a terminator or
 * padding.
 */
#include "record/field_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace fieldtext {

std::string Trimmed(const std::uint8_t* field, std::size_t length) {
  // First stop at a NUL or at `length`, then strip trailing spaces and tabs; e.g. "AB \t\0xx" with
  // length 7 gives "AB".
  std::size_t end = 0;
  while (end < length && field[end] != 0) ++end;
  while (end > 0 && (field[end - 1] == 0x20 || field[end - 1] == 0x09)) --end;
  return std::string(reinterpret_cast<const char*>(field), end);
}

namespace {

// Skips leading white space and an optional sign; returns the sign.
int TakeSign(std::string_view& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  int sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  // The caller's view now starts at the first digit; a lone "-" leaves empty text with sign -1,
  // which the parsers turn into 0.
  text.remove_prefix(i);
  return sign;
}

}  // namespace

int ParseInteger(std::string_view text) {
  const int sign = TakeSign(text);
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Checking after each digit keeps the int64 far from overflow (at most INT32_MAX * 10 + 9).
    // The value saturates at INT32_MAX, so "-99999999999" gives -2147483647.
    if (value > std::numeric_limits<std::int32_t>::max()) {
      value = std::numeric_limits<std::int32_t>::max();
      break;
    }
  }
  return static_cast<int>(sign * value);
}

double ParseDecimal(std::string_view text) {
  const int sign = TakeSign(text);
  // from_chars would take a second sign and "inf"/"nan"; atof takes "inf" too,
  // but no header field carries it, so only plain decimal numbers are read.
  if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.')) return 0.0;
  double value = 0.0;
  // The general format takes both fixed and scientific forms; the text after the number is
  // ignored, so "12.5mm" reads as 12.5.
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                   std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double; the C library gives HUGE_VAL or 0.
    value = (text.find_first_of("eE") != std::string_view::npos &&
             text.find("e-") == std::string_view::npos && text.find("E-") == std::string_view::npos)
                ? HUGE_VAL
                : 0.0;
  } else if (ec != std::errc()) {
    // Other errors, such as a lone "." (invalid_argument), give 0.
    value = 0.0;
  }
  return sign * value;
}

std::string FormatFixed(double value, int width, int precision, bool plusSign, bool zeroPad) {
  if (!std::isfinite(value)) {
    // NaN ignores the sign and plusSign; non-finite text is padded with spaces only, never with
    // zeros.
    std::string text = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : (plusSign ? "+inf" : "inf"));
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
  }
  // When the fixed text does not fit the buffer, e.g. with a very large precision, to_chars fails
  // and the text falls back to "0".
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                 precision);
  std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
  std::string sign;
  // The sign is split off so zero padding goes between the sign and the digits: -3.5, width 7,
  // precision 2 gives "-003.50" with zeroPad and "  -3.50" without it.
  if (!text.empty() && text[0] == '-') {
    sign = "-";
    text.erase(0, 1);
  } else if (plusSign) {
    sign = "+";
  }
  const int used = static_cast<int>(sign.size() + text.size());
  if (used < width) {
    if (zeroPad)
      text.insert(0, width - used, '0');
    else
      sign.insert(0, width - used, ' ');
  }
  return sign + text;
}

std::int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  // Values at or beyond either bound saturate, so 2147483647.9 gives INT32_MAX instead of the
  // undefined cast.
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::int32_t ClampToInt32(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

void Put(std::uint8_t* field, std::size_t length, std::string_view text) {
  // Copies min(text size, length) bytes; when the text is shorter, the field's old bytes after it
  // stay as they were.
  std::memcpy(field, text.data(), text.size() < length ? text.size() : length);
}

}  // namespace fieldtext

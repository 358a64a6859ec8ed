/*
 * Checks an operator's text and converts it to a 32-bit integer or a double, returning the value
 * with one error code. Both parsers take the same path: an empty text is settled first, then
 * spaces are trimmed and IsNumberShape checks the characters. Next the sign is split off and the
 * magnitude is converted. CheckLimits applies the caller's optional bounds last, so an overflow of
 * the type is reported before the caller's own limits.
 */
#include "platform/numeric_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with one optional leading sign and, when `point` is set, at most one
// '.'; at least one digit. A lone sign or point is not a number.
bool IsNumberShape(std::string_view text, bool point) {
  std::size_t i = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) i = 1;
  bool digit = false;
  bool seenPoint = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      digit = true;
    } else if (point && text[i] == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      return false;
    }
  }
  return digit;
}

template <class T>
SNumText<T> Fail(int error) {
  return SNumText<T>{T{}, error};
}

template <class T>
SNumText<T> CheckLimits(T value, std::optional<T> minimum, std::optional<T> maximum) {
  if (minimum && value < *minimum) return Fail<T>(kNumTextBelowMin);
  if (maximum && value > *maximum) return Fail<T>(kNumTextAboveMax);
  return SNumText<T>{value, kNumTextValid};
}

}  // namespace

SNumText<std::int32_t> ParseLongText(std::string_view text, bool require,
                                     std::optional<std::int32_t> minimum,
                                     std::optional<std::int32_t> maximum) {
  if (text.empty()) return Fail<std::int32_t>(require ? kNumTextEmpty : kNumTextValid);
  text = TrimSpaces(text);
  if (!IsNumberShape(text, false)) return Fail<std::int32_t>(kNumTextNotNumber);
  const bool negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') text.remove_prefix(1);
  // Accumulated as a magnitude in 64 bits; one past the type's range is
  // enough to know, so leading zeros never count as an overflow.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (char c : text) {
    magnitude = magnitude * 10 + (c - '0');
    // Stopping once past kLimit keeps the magnitude below kLimit*10+10, far inside 64 bits,
    // however many digits follow.
    if (magnitude > kLimit) break;
  }
  // For example, "-2147483648" gives magnitude 2147483648, which equals kLimit and is accepted
  // only because it is negative. "2147483648" without a sign fails here as above the maximum.
  if (!negative && magnitude > kLimit - 1) return Fail<std::int32_t>(kNumTextAboveMax);
  if (negative && magnitude > kLimit) return Fail<std::int32_t>(kNumTextBelowMin);
  const auto value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return CheckLimits(value, minimum, maximum);
}

SNumText<double> ParseDblText(std::string_view text, bool require, std::optional<double> minimum,
                              std::optional<double> maximum) {
  if (text.empty()) return Fail<double>(require ? kNumTextEmpty : kNumTextValid);
  text = TrimSpaces(text);
  if (!IsNumberShape(text, true)) return Fail<double>(kNumTextNotNumber);
  const bool negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') text.remove_prefix(1);
  double magnitude = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold is 0; too large to hold is beyond any limit.
    const std::size_t point = text.find('.');
    // The value counts as too small only when there is a '.' and the first nonzero digit comes
    // after it, or there is none. So a tiny fraction becomes 0 and goes on to the limits, while
    // other out-of-range texts fail by their sign.
    const bool tiny = point != std::string_view::npos && text.find_first_of("123456789") > point;
    if (!tiny) return Fail<double>(negative ? kNumTextBelowMin : kNumTextAboveMax);
    magnitude = 0;
  } else if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(magnitude)) {
    return Fail<double>(kNumTextNotNumber);
  }
  return CheckLimits(negative ? -magnitude : magnitude, minimum, maximum);
}

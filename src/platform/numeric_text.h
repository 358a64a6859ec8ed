#pragma once
// What an operator typed into a numeric field, checked and converted. The
// field shows the text unchanged; its owner reads the code and decides.
#include <cstdint>
#include <optional>
#include <string_view>

enum ENumTextError : int {
  kNumTextValid = 0,     // a number within the limits (or empty where allowed)
  kNumTextNotNumber = 1, // anything but digits, one leading sign (and one '.')
  kNumTextEmpty = 2,     // empty where a value is required
  kNumTextAboveMax = 3,  // above the maximum, or above what the type holds
  kNumTextBelowMin = 4,  // below the minimum, or below what the type holds
};

template <class T>
struct SNumText {
  T value{};   // 0 unless the code is kNumTextValid
  int error = kNumTextValid;
};

// Spaces around the number are ignored; an empty text is code 2 when
// `require` is set, else code 0 with value 0. Limits are inclusive and
// apply only when given.
SNumText<std::int32_t> ParseLongText(std::string_view text, bool require,
                                     std::optional<std::int32_t> minimum = std::nullopt,
                                     std::optional<std::int32_t> maximum = std::nullopt);
SNumText<double> ParseDblText(std::string_view text, bool require,
                              std::optional<double> minimum = std::nullopt,
                              std::optional<double> maximum = std::nullopt);

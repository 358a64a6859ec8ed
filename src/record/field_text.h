#pragma once
// Number and text conversions for the fixed-width ASCII fields of the record
// header. They never depend on the process locale (the UI sets one), never
// read past the field, and never overflow on garbage.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fieldtext {

// The field's bytes up to the first 0x00, without trailing 0x00, tab and space.
std::string Trimmed(const std::uint8_t* field, std::size_t length);

// Leading blanks and one '+' or '-' are accepted, parsing stops at the first
// character that does not fit; no digits gives 0 (the C library's atoi/atof rules).
int ParseInteger(std::string_view text);
double ParseDecimal(std::string_view text);

// The C library's "%[+][0]W.Pf" for finite values, independent of the locale.
std::string FormatFixed(double value, int width, int precision, bool plusSign, bool zeroPad);

// Truncation toward zero, clamped to the int32 range; NaN gives 0.
std::int32_t TruncateToInt32(double value);
std::int32_t ClampToInt32(std::int64_t value);

// Copies at most `length` bytes of text into the field; the rest is left alone.
void Put(std::uint8_t* field, std::size_t length, std::string_view text);

}  // namespace fieldtext

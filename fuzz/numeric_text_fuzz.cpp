// What an operator types into a numeric field: any bytes, any limits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/numeric_text.h"

namespace {

bool HasDigit(std::string_view text) {
  for (char c : text) {
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first 8 bytes choose the limits, the rest is the text.
  std::int32_t lo = 0;
  std::int32_t hi = 0;
  if (size >= 8) {
    std::memcpy(&lo, data, 4);
    std::memcpy(&hi, data + 4, 4);
    data += 8;
    size -= 8;
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  for (bool require : {false, true}) {
    const auto free = ParseLongText(text, require);
    const auto bounded = ParseLongText(text, require, lo, hi);
    if (free.error < 0 || free.error > 4 || bounded.error < 0 || bounded.error > 4) std::abort();
    if (free.error != 0 && free.value != 0) std::abort();
    if (bounded.error != 0 && bounded.value != 0) std::abort();
    if (bounded.error == 0 && !text.empty() && (bounded.value < lo || bounded.value > hi)) std::abort();
    // Limits only take away: what passes bounded passes free, with the same value.
    if (bounded.error == 0 && (free.error != 0 || free.value != bounded.value)) std::abort();
    // Nothing without a digit is a number.
    if (free.error == 0 && !text.empty() && !HasDigit(text)) std::abort();

    const auto dbl = ParseDblText(text, require, double(lo) / 1000, double(hi) / 1000);
    if (dbl.error < 0 || dbl.error > 4) std::abort();
    if (dbl.error != 0 && dbl.value != 0) std::abort();
    if (dbl.error == 0 && !std::isfinite(dbl.value)) std::abort();
    if (dbl.error == 0 && !text.empty() && !HasDigit(text)) std::abort();
    // An integer text is a decimal text too, with the same value.
    if (free.error == 0 && ParseDblText(text, require).value != double(free.value)) std::abort();
  }
  return 0;
}

/*
 * Table tests for ParseLongText and ParseDblText, each row giving the text, the optional limits,
 * the error code expected and the value expected. The rows show the codes in use: 0 for success, 1
 * for text that is not a plain decimal number, 2 for empty text when a value is required, 3 for a
 * value above the maximum or above what the type holds, and 4 for one below the minimum or below
 * what the type holds. Every error row expects the value 0. An unset limit is not checked.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/numeric_text.h"

namespace {

using OptLong = std::optional<std::int32_t>;
using OptDbl = std::optional<double>;

// One row: `require` makes empty text an error, and `minimum` and `maximum` are inclusive limits
// that count only when set.
struct LongCase {
  const char* text;
  bool require;
  OptLong minimum;
  OptLong maximum;
  int error;
  std::int32_t value;
};

TEST(ParseLongText, Table) {
  // An empty optional means that limit is off.
  const OptLong none;
  for (const LongCase& c : {
           // The rows run from well-formed numbers, through malformed text and the limits, to the
           // edges of the 32-bit type and past them.
           LongCase{"42", false, none, none, 0, 42},
           LongCase{" 42  ", false, none, none, 0, 42},
           LongCase{"+42", false, none, none, 0, 42},
           LongCase{"-42", false, none, none, 0, -42},
           LongCase{"-0", false, none, none, 0, 0},
           LongCase{"000042", false, none, none, 0, 42},  // leading zeros are no overflow
           LongCase{"0000000000000000000042", false, none, none, 0, 42},
           LongCase{"", false, none, none, 0, 0},
           LongCase{"", true, none, none, 2, 0},
           LongCase{"   ", false, none, none, 1, 0},  // not empty, but no digit
           LongCase{"4-2", false, none, none, 1, 0},
           LongCase{"++4", false, none, none, 1, 0},
           LongCase{"4.2", false, none, none, 1, 0},
           LongCase{"4 2", false, none, none, 1, 0},
           LongCase{"0x10", false, none, none, 1, 0},
           LongCase{"+", false, none, none, 1, 0},  // lone signs are not 0
           LongCase{"-", true, none, none, 1, 0},
           LongCase{"4", false, 5, 100, 4, 0},
           LongCase{"5", false, 5, 100, 0, 5},
           LongCase{"100", false, 5, 100, 0, 100},
           LongCase{"101", false, 5, 100, 3, 0},
           LongCase{"101", false, 5, none, 0, 101},  // only enabled limits count
           LongCase{"2147483647", false, none, none, 0, 2147483647},
           LongCase{"-2147483648", false, none, none, 0, INT32_MIN},
           LongCase{"2147483648", false, none, none, 3, 0},  // beyond the type: never wraps
           LongCase{"-2147483649", false, none, none, 4, 0},
           LongCase{"4294967331", false, 35, 10000, 3, 0},  // would wrap to 35
           LongCase{"99999999999999999999999", false, none, none, 3, 0},
           LongCase{"-99999999999999999999999", false, none, none, 4, 0},
       }) {
    // The result carries both the code and the value, and the row checks both of them.
    const auto r = ParseLongText(c.text, c.require, c.minimum, c.maximum);
    EXPECT_EQ(r.error, c.error) << '"' << c.text << '"';
    EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
  }
}

struct DblCase {
  const char* text;
  OptDbl minimum;
  OptDbl maximum;
  int error;
  double value;
};

// There is no require column here, so every row passes false; the two calls after the loop cover
// required empty text.
TEST(ParseDblText, Table) {
  const OptDbl none;
  for (const DblCase& c : {
           // The limits are inclusive: -2.4 is accepted at the bound -2.4, while 2.401 and -2.401
           // fall outside it with codes 3 and 4.
           DblCase{"0.250", 0.22, 0.28, 0, 0.25},
           DblCase{".25", none, none, 0, 0.25},
           DblCase{"25.", none, none, 0, 25.0},
           DblCase{" -2.4 ", -2.4, 2.4, 0, -2.4},
           DblCase{"2.401", -2.4, 2.4, 3, 0},
           DblCase{"-2.401", -2.4, 2.4, 4, 0},
           DblCase{"0.3", 0.22, 0.28, 3, 0},
           DblCase{"0.2.5", none, none, 1, 0},
           DblCase{"1e3", none, none, 1, 0},
           DblCase{"+.", none, none, 1, 0},
           DblCase{"-.", none, none, 1, 0},
           DblCase{".", none, none, 1, 0},
           DblCase{"0042.5", none, none, 0, 42.5},
           DblCase{"inf", none, none, 1, 0},
           DblCase{"nan", none, none, 1, 0},
       }) {
    const auto r = ParseDblText(c.text, false, c.minimum, c.maximum);
    EXPECT_EQ(r.error, c.error) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(r.value, c.value) << '"' << c.text << '"';
  }
  EXPECT_EQ(ParseDblText("", true).error, 2);
  EXPECT_EQ(ParseDblText("", false).error, 0);
}

TEST(ParseDblText, NumbersBeyondADoubleAreOutOfRangeNotInfinite) {
  // One followed by 400 zeros is far above the largest double, about 1.8e308, so it must be
  // reported as out of range rather than parsed to infinity; a digit 400 places after the point
  // underflows to 0.0 and is still accepted.
  const std::string huge = "1" + std::string(400, '0');
  EXPECT_EQ(ParseDblText(huge, false).error, 3);
  EXPECT_EQ(ParseDblText("-" + huge, false).error, 4);
  const auto tiny = ParseDblText("0." + std::string(400, '0') + "1", false);
  EXPECT_EQ(tiny.error, 0);
  EXPECT_EQ(tiny.value, 0.0);
}

}  // namespace

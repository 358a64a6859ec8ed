#include "record/json_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The whole number under the top-level key "n", if found and readable.
std::optional<std::int64_t> TopLevelN(const std::string& text) {
  CJsonScanner scan(text);
  const std::size_t at = scan.TopLevelKey("n");
  if (at == std::string::npos) return std::nullopt;
  scan.MoveTo(at);
  std::int64_t value = 0;
  if (!scan.WholeNumber(value)) return std::nullopt;
  return value;
}

}  // namespace

TEST(JsonScanner, FindsOnlyTheTopLevelKey) {
  struct SCase {
    const char* text;
    std::optional<std::int64_t> want;
  };
  const SCase cases[] = {
      {R"({"job":"a\"b","n":7})", 7},               // an escaped quote does not end the string
      {R"({"job":"a\\","n":7})", 7},                // an escaped backslash does not escape the quote
      {R"({"job":"\"n\":5","n" : 6})", 6},          // a key written inside a text is no key
      {R"({"pictures":[{"n":1}],"n":2})", 2},       // deeper keys are passed over
      {R"({"pictures":[{"n":1}],"x":{"n":3}})", std::nullopt},
      {R"({"job":"n","x":1})", std::nullopt},       // the same text as a value
      {R"({"job":"n)", std::nullopt},               // a string never closed
  };
  for (const SCase& c : cases) EXPECT_EQ(TopLevelN(c.text), c.want) << c.text;
}

TEST(JsonScanner, WholeAndFiniteNumbers) {
  struct SCase {
    const char* text;
    std::optional<std::int64_t> whole;
    std::optional<double> finite;
  };
  const SCase cases[] = {
      {"12,", 12, 12.0},
      {"-3]", -3, -3.0},
      {"12.5,", std::nullopt, 12.5},
      {"1e3,", std::nullopt, 1000.0},
      {"1E3,", std::nullopt, 1000.0},
      {"2.5e-1}", std::nullopt, 0.25},
      {"1e999,", std::nullopt, std::nullopt},
      {"inf,", std::nullopt, std::nullopt},
      {"nan,", std::nullopt, std::nullopt},
      {"+1,", std::nullopt, std::nullopt},
      {"99999999999999999999,", std::nullopt, 1e20},
      {"\"1\",", std::nullopt, std::nullopt},
  };
  for (const SCase& c : cases) {
    const std::string text = c.text;
    CJsonScanner scan(text);
    scan.MoveTo(0);
    std::int64_t whole = 0;
    const bool wholeRead = scan.WholeNumber(whole);
    EXPECT_EQ(wholeRead ? std::optional<std::int64_t>(whole) : std::nullopt, c.whole) << text;
    if (wholeRead) {
      EXPECT_TRUE(scan.Take(text.back())) << "the whole number was taken: " << text;
      continue;
    }
    // A refused read leaves the scanner where it was.
    double finite = 0;
    const bool finiteRead = scan.FiniteNumber(finite);
    EXPECT_EQ(finiteRead ? std::optional<double>(finite) : std::nullopt, c.finite) << text;
    if (finiteRead) {
      EXPECT_TRUE(scan.Take(text.back())) << "the number was taken: " << text;
    }
  }
}

TEST(JsonScanner, StringsAndNull) {
  const std::string text = R"( "a\"b" : null , nul)";
  CJsonScanner scan(text);
  scan.MoveTo(0);
  std::string value;
  ASSERT_TRUE(scan.String(value));
  EXPECT_EQ(value, R"(a\"b)") << "raw text up to the closing quote, space after it skipped";
  EXPECT_TRUE(scan.Take(':'));
  EXPECT_TRUE(scan.Null());
  EXPECT_TRUE(scan.Take(','));
  EXPECT_FALSE(scan.Null()) << "nul is no null";
  EXPECT_FALSE(scan.String(value));
}

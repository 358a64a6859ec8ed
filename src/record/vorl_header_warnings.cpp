/*
 * Checks an already parsed header for values no run can have and returns one text per problem
 * found. The start depth is checked from both its stored text and its parsed value. Dates and
 * times are range-checked with a Gregorian leap-year rule, and the whole-record count is compared
 * with INT32_MAX.
 */
#include "record/vorl_header_warnings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "record/field_text.h"
#include "record/vorl_header_field.h"

namespace {

constexpr double kMaxDepthM = 2147.483647;  // INT32_MAX micrometres

// Gregorian rule: 2024 and 2000 are leap years; 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// "nan", "inf", "+inf", "-infinity" and the like, in any case.
bool NamesANonFiniteNumber(std::string text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '+' || text.front() == '-')) text.erase(0, 1);
  // "-inf" loses its sign and starts with i, so it matches; "+12.5" starts with 1 and does not.
  return !text.empty() && (text.front() == 'n' || text.front() == 'N' || text.front() == 'i' || text.front() == 'I');
}

void StartDepthWarnings(const CVorlHeader& h, std::vector<std::string>& warnings) {
  // Quotes the legacy field for formats below 400 and the newer field otherwise.
  const EVorlField field = h.m_formatVersion < 400 ? EVorlField::LegacyStartDepth : EVorlField::StartDepth;
  const VorlFieldLayout& layout = VorlHeaderField(field);
  std::string text = fieldtext::Trimmed(h.ParsedBlock().data() + layout.offset, layout.width);
  text.erase(0, text.find_first_not_of(' '));
  // Looks at both the stored text and the parsed value. A non-finite depth gets only this warning,
  // never the range one as well.
  if (NamesANonFiniteNumber(text) || !std::isfinite(h.m_startDepthM)) {
    warnings.push_back("start depth \"" + text + "\" is not a finite number; it reads as 0 m");
  } else if (std::fabs(h.m_startDepthM) > kMaxDepthM) {
    warnings.push_back("start depth " + text + " m lies beyond +-2147.483647 m; depths are clamped there");
  }
}

void DateTimeWarnings(const CVorlHeader& h, std::vector<std::string>& warnings) {
  char text[64];
  // The month is checked to be 1..12 before DaysInMonth runs, and || stops early, so kDays is
  // never indexed out of range.
  if (h.m_month < 1 || h.m_month > 12 || h.m_day < 1 || h.m_day > DaysInMonth(h.m_year, h.m_month)) {
    std::snprintf(text, sizeof text, "run date %04d-%02d-%02d is impossible", h.m_year, h.m_month, h.m_day);
    warnings.emplace_back(text);
  }
  if (h.m_hour < 0 || h.m_hour > 23 || h.m_minute < 0 || h.m_minute > 59 || h.m_second < 0 || h.m_second > 59) {
    std::snprintf(text, sizeof text, "run time %02d:%02d:%02d is impossible", h.m_hour, h.m_minute, h.m_second);
    warnings.emplace_back(text);
  }
}

}  // namespace

std::vector<std::string> VorlHeaderWarnings(const CVorlHeader& header) {
  std::vector<std::string> warnings;
  StartDepthWarnings(header, warnings);
  DateTimeWarnings(header, warnings);
  if (header.m_wholeRecords > INT32_MAX)
    warnings.push_back(std::to_string(header.m_wholeRecords) + " records: readers take only the first " +
                       std::to_string(INT32_MAX));
  return warnings;
}

/*
 * Derives a 32-bit header stamp from a date and time, and a 23-byte marker from that stamp. The
 * marker adds, byte by byte, a fixed text and a 64-entry table read from a start index taken from
 * the stamp.
 */
#include "record/vorl_stamp.h"

namespace {

constexpr std::uint32_t kDayBaseYear = 1980;
// Counting every month as 31 days keeps the day number a plain sum: 1981-02-03 gives 372 + 31 + 2
// = 405.
constexpr std::uint32_t kDaysPerYear = 372;  // 12 months of 31 days, no calendar needed
constexpr std::uint32_t kDaysPerMonth = 31;

constexpr char kMarkerText[] = "KARVO BOREHOLE IMAGE 06";
static_assert(sizeof kMarkerText == 24, "the marker text has 23 characters");

constexpr std::uint8_t kMarkerTable[64] = {
    0x3A, 0x91, 0x5C, 0x07, 0xE2, 0x6B, 0x14, 0xAD,
    0x48, 0xF3, 0x26, 0x8F, 0x71, 0x0C, 0xD5, 0x9A,
    0x63, 0x1E, 0xB7, 0x52, 0xC9, 0x35, 0x80, 0xEF,
    0x2B, 0x96, 0x4D, 0xF8, 0x17, 0xA2, 0x6E, 0x03,
    0xBC, 0x41, 0x0A, 0xD7, 0x58, 0x9F, 0x24, 0xE1,
    0x7D, 0x36, 0xCB, 0x12, 0x85, 0x5A, 0xF0, 0x69,
    0x0F, 0xA8, 0x33, 0xDE, 0x47, 0x7C, 0xB1, 0x2E,
    0x94, 0x59, 0xE6, 0x1B, 0xC0, 0x8D, 0x74, 0x3F,
};

}  // namespace

std::uint32_t VorlHeaderStamp(int year, int month, int day, int hour, int minute, int second) {
  const std::uint32_t dayNumber = (static_cast<std::uint32_t>(year) - kDayBaseYear) * kDaysPerYear +
                                  (static_cast<std::uint32_t>(month) - 1U) * kDaysPerMonth +
                                  (static_cast<std::uint32_t>(day) - 1U);
  const std::uint32_t seconds = static_cast<std::uint32_t>(hour) * 3600U +
                                static_cast<std::uint32_t>(minute) * 60U +
                                static_cast<std::uint32_t>(second);
  // A valid time of day reaches at most 86399, below 2^17 = 131072, so the mask only clips
  // out-of-range times. Midnight on the date above gives 405 << 17.
  return (dayNumber << 17) | (seconds & 0x1FFFFU);
}

VorlMarker VorlHeaderMarker(std::uint32_t stamp) {
  VorlMarker marker{};
  // Bits 24..29 of the stamp, which are bits 7..12 of the day number, choose the first table
  // entry. The index then wraps from 63 back to 0.
  std::uint32_t index = (stamp >> 24) & 63U;
  for (std::size_t k = 0; k < marker.size(); ++k) {
    marker[k] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(kMarkerText[k]) + kMarkerTable[index]);
    index = (index + 1) & 63U;
  }
  return marker;
}

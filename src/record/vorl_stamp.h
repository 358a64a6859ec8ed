#pragma once
// The header stamp and header marker: both are derived from the run's date and
// time, by the run set-up for new files and by the reader for old headers that
// did not carry them. Nothing checks them when reading.
#include <array>
#include <cstdint>

using VorlMarker = std::array<std::uint8_t, 23>;

// Lower 17 bits: seconds of the day; from bit 17 up: the day number
// (year - 1980) * 372 + (month - 1) * 31 + (day - 1), in unsigned 32-bit
// arithmetic, so the highest bits of far-away dates are lost.
std::uint32_t VorlHeaderStamp(int year, int month, int day, int hour, int minute, int second);

// Byte k = marker text[k] + marker table[((stamp >> 24) + k) & 63], modulo 256.
VorlMarker VorlHeaderMarker(std::uint32_t stamp);

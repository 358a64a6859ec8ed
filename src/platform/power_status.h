#pragma once
// The PC's power state from /sys/class/power_supply: whether mains power is
// on and the battery's charge. A value that cannot be read is 255 (unknown).
#include <cstdint>
#include <string>

struct PowerStatus {
  std::uint8_t acLineStatus = 255;        // 0 offline, 1 online, 255 unknown
  std::uint8_t batteryLifePercent = 255;  // 0..100, 255 unknown
  bool operator==(const PowerStatus&) const = default;
};

// root: the power-supply class folder (tests pass a folder of their own).
PowerStatus ReadPowerStatus(const std::string& root = "/sys/class/power_supply");

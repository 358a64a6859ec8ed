/*
 * Builds a PowerStatus from each entry under the power-supply folder, taken in sorted path order.
 * Mains entries give 1 when any reports a nonzero online value, else 0. Batteries that are present
 * and report a capacity are clamped to 0..100 and averaged. A field with no usable entry stays
 * 255.
 */
#include "platform/power_status.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

bool ReadLine(const std::filesystem::path& file, std::string& line) {
  std::ifstream in(file);
  if (!in || !std::getline(in, line)) return false;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return true;
}

bool ReadInt(const std::filesystem::path& file, long& value) {
  std::string line;
  if (!ReadLine(file, line) || line.empty()) return false;
  char* end = nullptr;
  value = std::strtol(line.c_str(), &end, 10);
  // The whole trimmed line must be a number: "85" passes, while "85%" fails.
  return end != nullptr && *end == '\0';
}

}  // namespace

PowerStatus ReadPowerStatus(const std::string& root) {
  PowerStatus status;
  std::error_code error;
  std::vector<std::filesystem::path> supplies;
  for (const auto& entry : std::filesystem::directory_iterator(root, error)) supplies.push_back(entry.path());
  std::sort(supplies.begin(), supplies.end());

  bool sawMains = false, mainsOnline = false;
  long capacitySum = 0;
  int batteries = 0;
  for (const auto& supply : supplies) {
    std::string type;
    if (!ReadLine(supply / "type", type)) continue;
    long value = 0;
    if (type == "Mains") {
      if (!ReadInt(supply / "online", value)) continue;
      sawMains = true;
      mainsOnline = mainsOnline || value != 0;
    } else if (type == "Battery") {
      long present = 1;
      // A missing or unreadable present file counts as present; only an explicit 0 skips the
      // battery.
      if (ReadInt(supply / "present", present) && present == 0) continue;
      if (!ReadInt(supply / "capacity", value)) continue;
      capacitySum += std::clamp(value, 0L, 100L);
      ++batteries;
    }
  }
  if (sawMains) status.acLineStatus = mainsOnline ? 1 : 0;
  // Integer division truncates, so capacities 80 and 45 give 62.
  if (batteries > 0) status.batteryLifePercent = static_cast<std::uint8_t>(capacitySum / batteries);
  return status;
}

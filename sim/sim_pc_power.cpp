/*
 * Writes a power-supply folder with an AC mains supply and a BAT0 battery, one value per file,
 * from the SSimPcPower flags. Each file is replaced whole by renaming a finished .part file over
 * it.
 */
#include "sim/sim_pc_power.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

bool WriteFile(const std::filesystem::path& file, const std::string& text) {
  // Written beside and renamed, so a reader never sees half a value.
  const std::filesystem::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    // The inner block closes the stream before the rename. A .part file that cannot be opened or
    // written returns false and leaves the old value in place.
    if (!(out << text << '\n')) return false;
  }
  std::error_code error;
  std::filesystem::rename(part, file, error);
  return !error;
}

}  // namespace

bool CSimPowerSupply::Write(const SSimPcPower& power) const {
  namespace fs = std::filesystem;
  const fs::path root(m_root);
  std::error_code error;
  fs::create_directories(root / "AC", error);
  if (error) return false;
  fs::create_directories(root / "BAT0", error);
  if (error) return false;
  // The && chain stops at the first file that fails, so the files already written keep their new
  // values.
  return WriteFile(root / "AC" / "type", "Mains") && WriteFile(root / "AC" / "online", power.mainsOff ? "0" : "1") &&
         WriteFile(root / "BAT0" / "type", "Battery") && WriteFile(root / "BAT0" / "present", "1") &&
         WriteFile(root / "BAT0" / "capacity",
                   std::to_string(power.batteryLow ? kLowPercent : kChargedPercent));
}

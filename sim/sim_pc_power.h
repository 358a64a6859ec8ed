#pragma once
// The PC's power supply as the simulated faults make it: mains off, battery
// low. The program reads power from a power-supply class folder; with a fault
// on, it is pointed at a folder of this kind instead of the real one.
#include <string>

struct SSimPcPower {
  bool mainsOff = false;
  bool batteryLow = false;
  // A fault is on: the program should read the simulated folder.
  bool Simulated() const { return mainsOff || batteryLow; }
};

class CSimPowerSupply {
 public:
  static constexpr int kChargedPercent = 80;
  static constexpr int kLowPercent = 8;  // below the gauge's red line at 10 %

  // root: the folder to write (created when missing).
  explicit CSimPowerSupply(std::string root) : m_root(std::move(root)) {}
  const std::string& Root() const { return m_root; }
  // Writes an "AC" mains supply and a "BAT0" battery as the power state says; false when it cannot.
  [[nodiscard]] bool Write(const SSimPcPower& power) const;

 private:
  std::string m_root;
};

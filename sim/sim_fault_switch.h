#pragma once
// Switches the faults of a plan item on and off on a running simulated unit:
// the unplug through the port (so the program hears of it as of a real
// unplug), the unit's own faults in its CSimFaults, and the PC's power. The
// schedule of --sim-faults and the developer's fault panel both go through it.
#include <array>

#include "sim/sim_fault_plan.h"
#include "sim/sim_pc_power.h"

class CSimUsbPort;

class CSimFaultSwitch {
 public:
  CSimFaultSwitch(CSimUsbPort& port, SSimPcPower& power) : m_port(port), m_power(power) {}

  // On with the setting's value (another value of the same fault goes off
  // first); off undoes the value the fault was switched on with.
  void Set(const SSimFaultSetting& setting, bool on);
  bool IsOn(ESimFault fault) const;
  // The setting the fault was last switched with (its default before that).
  SSimFaultSetting Setting(ESimFault fault) const;
  // Faults switched on (not counting the same state again) since the start.
  int SwitchedOn() const { return m_switchedOn; }

 private:
  CSimUsbPort& m_port;
  SSimPcPower& m_power;
  std::array<bool, kSimFaultCount> m_on{};
  std::array<SSimFaultSetting, kSimFaultCount> m_settings = Defaults();
  int m_switchedOn = 0;

  static std::array<SSimFaultSetting, kSimFaultCount> Defaults();
};

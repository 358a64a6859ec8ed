#pragma once
// The USB the main frame's device link talks to: the unit through libusb, or
// the built-in simulated unit (with an optional trace of every transfer).
// It also carries arrival and removal news to the frame. With the simulated
// unit it plays the faults of --sim-faults at their times (on the link's side,
// as the unit's transfers read them) and lets the developer's fault panel
// switch them.
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app/usb_choice.h"
#include "platform/clock.h"
#include "platform/usb_port.h"
#include "sim/sim_pc_power.h"

class CLibusbPort;
class CUsbEventPump;
class CSimUnit;
class CSimUsbPort;
class CSimTrace;
class CSimFaultSwitch;
class ILinkExecutor;
class CSimFaultSchedule;

class CUsbBackend {
 public:
  // False with a message naming the bad part when the choice's fault plan cannot be played.
  [[nodiscard]] static bool CheckFaultPlan(const SUsbChoice& choice, std::string& error);

  // error is set (and the result still usable, without trace) when the trace file
  // cannot be written. A fault plan must have passed CheckFaultPlan.
  explicit CUsbBackend(const SUsbChoice& choice, std::string& error);
  ~CUsbBackend();
  CUsbBackend(const CUsbBackend&) = delete;
  CUsbBackend& operator=(const CUsbBackend&) = delete;

  IUsbPort& Port();
  bool Simulated() const { return m_simPort != nullptr; }
  // libusb could be started (always true for the simulated unit).
  bool Ready() const;
  // Where the simulated unit is touched from now on (its faults played): the link's side.
  void SetLinkExecutor(ILinkExecutor* exec) { m_exec = exec; }
  // Arrival (true) and removal (false) of the unit; call once the handler can take them.
  void SetDeviceEventHandler(std::function<void(bool arrived)> handler);
  // The unit is present but the user may not open it.
  bool PermissionProblem() const;
  CSimUnit* SimUnit() { return m_simUnit.get(); }
  // The simulated unit's fault switch; nullptr without it.
  CSimFaultSwitch* SimFaults() { return m_simFaults.get(); }
  // Faults switched on so far, by the schedule and the panel.
  int SimFaultsSwitchedOn() const;
  // The power-supply folder to read while a PC power fault is on; empty otherwise.
  const std::string& SimPowerRoot() const;

 private:
  void PlayFaults();

  std::unique_ptr<CLibusbPort> m_libusb;
  std::unique_ptr<CUsbEventPump> m_pump;
  CSteadyClock m_simClock;
  std::unique_ptr<CSimUnit> m_simUnit;
  std::unique_ptr<CSimUsbPort> m_simPort;
  std::unique_ptr<CSimTrace> m_trace;
  SSimPcPower m_simPower;
  SSimPcPower m_simPowerWritten;
  std::unique_ptr<CSimPowerSupply> m_simPowerSupply;
  std::string m_simPowerRoot;  // set while the simulated folder is to be read
  std::unique_ptr<CSimFaultSwitch> m_simFaults;
  std::unique_ptr<CSimFaultSchedule> m_faultSchedule;
  QTimer m_faultTimer;
  ILinkExecutor* m_exec = nullptr;
};

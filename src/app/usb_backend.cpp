/*
 * Builds either a libusb port or the simulated chain of unit, port, fault switch and power-supply
 * folder, which share one steady clock. With the simulation, a 20 ms timer runs PlayFaults, which
 * polls the fault schedule and copies the simulated PC power state through LinkRun with m_exec,
 * then writes that state to the folder when it changes. Port(), Ready(), SetDeviceEventHandler and
 * PermissionProblem each branch on which of the two ports exists. The destructor stops the timer
 * first and removes the power folder.
 */
#include "app/usb_backend.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "platform/libusb_port.h"
#include "platform/unit_ids.h"
#include "platform/usb_event_pump.h"
#include "device/link_executor.h"
#include "sim/sim_fault_schedule.h"
#include "sim/sim_fault_plan.h"
#include "sim/sim_fault_switch.h"
#include "sim/sim_trace.h"
#include "sim/sim_unit.h"
#include "sim/sim_usb_port.h"

namespace {

// Often enough that a fault lands within a tick or two of its time.
constexpr int kFaultPollMs = 20;

}  // namespace

// The plan is parsed into a throwaway value only to report the first error; the constructor parses
// it again.
bool CUsbBackend::CheckFaultPlan(const SUsbChoice& choice, std::string& error) {
  if (choice.faultPlan.empty()) return true;
  SSimFaultPlan plan;
  SSimFaultPlanError bad;
  if (ParseSimFaultPlan(choice.faultPlan, plan, bad)) return true;
  error = "--sim-faults: " + bad.Message();
  return false;
}

CUsbBackend::CUsbBackend(const SUsbChoice& choice, std::string& error) {
  error.clear();
  if (!choice.simulated) {
    m_libusb = std::make_unique<CLibusbPort>();
    return;
  }
  // The order matters: each object takes a reference to the one built before it.
  m_simUnit = std::make_unique<CSimUnit>(m_simClock);
  m_simPort = std::make_unique<CSimUsbPort>(*m_simUnit);
  m_simFaults = std::make_unique<CSimFaultSwitch>(*m_simPort, m_simPower);
  std::error_code noTemp;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(noTemp);
  m_simPowerSupply = std::make_unique<CSimPowerSupply>(
      ((noTemp ? std::filesystem::path("/tmp") : temp) / ("karvo-sim-power-" + std::to_string(getpid()))).string());
  SSimFaultPlan plan;
  SSimFaultPlanError bad;
  // A plan that does not parse is dropped here without a message, hence the CheckFaultPlan
  // precondition.
  if (!choice.faultPlan.empty() && ParseSimFaultPlan(choice.faultPlan, plan, bad))
    m_faultSchedule = std::make_unique<CSimFaultSchedule>(std::move(plan), m_simClock);
  // What is due at the start (an unplugged unit) is there before anything opens it.
  PlayFaults();
  m_faultTimer.setInterval(kFaultPollMs);
  QObject::connect(&m_faultTimer, &QTimer::timeout, [this] { PlayFaults(); });
  m_faultTimer.start();
  if (!choice.traceFile.empty()) {
    m_trace = std::make_unique<CSimTrace>();
    // If the file cannot be opened, the port gets no observer and the backend still works; error
    // is the only sign.
    if (m_trace->Open(choice.traceFile))
      m_simPort->SetObserver(m_trace.get());
    else
      error = "cannot write the trace file " + choice.traceFile;
  }
}

CUsbBackend::~CUsbBackend() {
  m_faultTimer.stop();
  m_pump.reset();
  // m_trace is destroyed before m_simPort in member order, so the port must drop its pointer to it
  // first.
  if (m_simPort) m_simPort->SetObserver(nullptr);
  if (m_simPowerSupply) {
    std::error_code ignored;
    std::filesystem::remove_all(m_simPowerSupply->Root(), ignored);
  }
}

void CUsbBackend::PlayFaults() {
  // The schedule switches the simulated unit's faults, which its transfers read on the link's side.
  SSimPcPower power;
  (void)LinkRun(m_exec, [&] {
    if (m_faultSchedule) m_faultSchedule->Poll(*m_simFaults);
    // The power state is copied inside the same call that polls the schedule, so both are read on
    // the side that switches them.
    power = m_simPower;
  });
  // Clearing the root when no power fault is simulated sends readers back to the real supply.
  if (!power.Simulated()) {
    m_simPowerRoot.clear();
    return;
  }
  const bool changed = power.mainsOff != m_simPowerWritten.mainsOff ||
                       power.batteryLow != m_simPowerWritten.batteryLow;
  // Writes on the first pass, after a failed write, or when mainsOff or batteryLow differ from the
  // last written state; a failed write leaves the root empty, so the next tick tries again.
  if (m_simPowerRoot.empty() || changed) {
    // A folder that cannot be written leaves the real power state on show.
    if (m_simPowerSupply->Write(power)) {
      m_simPowerWritten = power;
      m_simPowerRoot = m_simPowerSupply->Root();
    } else {
      m_simPowerRoot.clear();
    }
  }
}

int CUsbBackend::SimFaultsSwitchedOn() const { return m_simFaults ? m_simFaults->SwitchedOn() : 0; }

const std::string& CUsbBackend::SimPowerRoot() const { return m_simPowerRoot; }

IUsbPort& CUsbBackend::Port() {
  if (m_simPort) return *m_simPort;
  return *m_libusb;
}

bool CUsbBackend::Ready() const { return m_simPort != nullptr || m_libusb->Ready(); }

void CUsbBackend::SetDeviceEventHandler(std::function<void(bool arrived)> handler) {
  if (m_simPort) {
    m_simPort->SetHotplugHandler(std::move(handler));
    return;
  }
  // The handler is tested before it is moved away.
  const bool wanted = static_cast<bool>(handler);
  m_libusb->SetDeviceEventHandler(std::move(handler));
  // The event pump exists only while a handler is set.
  if (!wanted)
    m_pump.reset();
  else if (!m_pump)
    m_pump = std::make_unique<CUsbEventPump>(*m_libusb);
}

bool CUsbBackend::PermissionProblem() const {
  // False with the simulated unit (no libusb port) and for permission failures on any other
  // product id.
  return m_libusb != nullptr &&
         m_libusb->LastOpenFailure() == CLibusbPort::OpenFailure::Permission &&
         m_libusb->LastFailedProductId() == kUnitProductId;
}

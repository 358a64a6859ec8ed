#pragma once
// The polling scheduler: one step per 16 ms tick moves every byte between the
// program and the unit. Mode 0 idle, 1 unit initialisation, 2 normal polling
// (status read and a rotation over the units), 3 measurement run. A busy flag
// keeps any two unit operations from overlapping, including re-entry from
// inside a running operation.
#include <atomic>
#include <cstdint>

class CLinkContext;
class CUnitUsbCtl;
class CUnitUsbPrm;
class CUnitUsbMsr;
class CUnitUsbCap;

class CUsbPollingProc {
 public:
  enum Slot { kParameterSlot = 0, kMeasurementSlot = 1, kCaptureSlot = 2, kSlotCount = 3 };
  static constexpr std::uint64_t kParameterPollGiveUpMs = 200;

  explicit CUsbPollingProc(CLinkContext& context);
  CUsbPollingProc(const CUsbPollingProc&) = delete;
  CUsbPollingProc& operator=(const CUsbPollingProc&) = delete;

  // The unit whose ReadUnitStatus opens every step in modes 2 and 3.
  void SetStatusSource(CUnitUsbPrm* source) { m_statusSource = source; }
  // Start-up binding, in the order parameter, measurement, capture unit. The
  // first call registers the scheduler in the context and resets the link flags.
  void BindUnit(CUnitUsbCtl& unit);
  // The whole start-up binding: the parameter unit as status source, then the
  // three units in their order.
  void BindUnits(CUnitUsbPrm& prm, CUnitUsbMsr& msr, CUnitUsbCap& cap);
  // Called by a unit's Attach.
  void SetUnit(Slot slot, CUnitUsbCtl* unit) { m_units[slot] = unit; }

  // One scheduler step; 0 if the scheduler was busy, else 1.
  int Step();
  // Requests a mode change unless one is pending, then runs a step to apply
  // it. Returns 0 when a change was already pending or the step found the
  // scheduler busy (the change is then applied by the next step).
  int RequestMode(int mode);
  // Capture poll at once; mode 2 only, 0 when busy.
  int RunCapturePollNow();
  // Parameter poll at once; mode 2 only; waits up to 200 ms for the busy flag.
  int RunParameterPollNow();

  int Mode() const { return m_mode; }
  bool IsChangePending() const { return m_changePending; }
  bool IsBusy() const { return m_busy.load(); }
  int RoundRobinIndex() const { return m_roundRobin; }
  std::uint64_t StepTime() const { return m_stepTime; }
  CUnitUsbCtl* Unit(Slot slot) const { return m_units[slot]; }

 private:
  bool TryEnter();
  void Leave();
  void ApplyPendingChange();

  CLinkContext& m_ctx;
  std::uint64_t m_stepTime = 0;
  bool m_changePending = false;
  int m_requestedMode = 0;
  std::uint32_t m_changeParameter = 0;
  int m_mode = 0;
  int m_roundRobin = 0;
  std::atomic<bool> m_busy{false};
  bool m_bound = false;
  CUnitUsbPrm* m_statusSource = nullptr;
  CUnitUsbCtl* m_units[kSlotCount] = {nullptr, nullptr, nullptr};
};

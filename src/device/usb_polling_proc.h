#pragma once
// The polling scheduler: one step per 16 ms tick moves every byte between the
// program and the unit (modes in device/link_scheduler.h). A busy flag keeps
// any two unit operations from overlapping, including re-entry from inside a
// running operation: such a call is refused at once, as nothing can clear the
// flag while its own thread waits for it.
#include <atomic>
#include <cstdint>

#include "device/link_scheduler.h"

class CLinkContext;
class CUnitUsbCtl;
class CUnitUsbPrm;
class CUnitUsbMsr;
class CUnitUsbCap;

class CUsbPollingProc final : public ILinkScheduler {
 public:
  enum Slot { kParameterSlot = 0, kMeasurementSlot = 1, kCaptureSlot = 2, kSlotCount = 3 };

  explicit CUsbPollingProc(CLinkContext& context);
  CUsbPollingProc(const CUsbPollingProc&) = delete;
  CUsbPollingProc& operator=(const CUsbPollingProc&) = delete;

  // The unit whose ReadUnitStatus opens every step in modes Polling and Run.
  void SetStatusSource(CUnitUsbPrm* source) { m_statusSource = source; }
  // Start-up binding of one unit to its slot; the unit learns its scheduler.
  // The first call resets the link flags.
  void BindUnit(Slot slot, CUnitUsbCtl& unit);
  // The whole start-up binding: the parameter unit as status source, then the
  // three units in their order (parameter, measurement, capture).
  void BindUnits(CUnitUsbPrm& prm, CUnitUsbMsr& msr, CUnitUsbCap& cap);

  int Step() override;
  int RequestMode(ELinkMode mode) override;
  int RunCapturePollNow() override;
  // Never waits: a call while a unit operation runs (a command given from
  // inside a poll) returns 0 at once, and the caller's command is dropped.
  int RunParameterPollNow() override;
  void ResetUnitLinks() override;

  ELinkMode Mode() const override { return m_mode; }
  bool IsChangePending() const override { return m_changePending; }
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
  ELinkMode m_requestedMode = ELinkMode::Idle;
  std::uint32_t m_changeParameter = 0;
  ELinkMode m_mode = ELinkMode::Idle;
  int m_roundRobin = 0;
  std::atomic<bool> m_busy{false};
  bool m_bound = false;
  CUnitUsbPrm* m_statusSource = nullptr;
  CUnitUsbCtl* m_units[kSlotCount] = {nullptr, nullptr, nullptr};
};

/*
 * Schedules the three units over one link. Each Step first applies any pending mode change by
 * notifying every bound unit in slot order, then does the work of the current mode. UnitInit polls
 * only the parameter unit until it reports completion, then switches to Polling within the same
 * step. Polling reads status and rotates through the polls; Run reads status and gives each unit a
 * run step. Step and both immediate polls take the same atomic busy flag, so a nested call returns
 * 0.
 */
#include "device/usb_polling_proc.h"

#include "device/elapsed.h"
#include "device/link_context.h"
#include "device/unit_usb_cap.h"
#include "device/unit_usb_ctl.h"
#include "device/unit_usb_msr.h"
#include "device/unit_usb_prm.h"

CUsbPollingProc::CUsbPollingProc(CLinkContext& context) : m_ctx(context) {}

void CUsbPollingProc::BindUnits(CUnitUsbPrm& prm, CUnitUsbMsr& msr, CUnitUsbCap& cap) {
  SetStatusSource(&prm);
  BindUnit(kParameterSlot, prm);
  BindUnit(kMeasurementSlot, msr);
  BindUnit(kCaptureSlot, cap);
}

void CUsbPollingProc::BindUnit(Slot slot, CUnitUsbCtl& unit) {
  if (!m_bound) {
    m_bound = true;
    // Done only on the first binding, so binding later units does not wipe link flags set in
    // between.
    m_ctx.link.ResetForBinding();
  }
  m_units[slot] = &unit;
  unit.Bind(*this);
}

void CUsbPollingProc::ResetUnitLinks() {
  for (CUnitUsbCtl* unit : m_units) {
    if (unit != nullptr) unit->ResetLink();
  }
}

bool CUsbPollingProc::TryEnter() {
  bool expected = false;
  // The flag is set only if it was false, so one caller enters; a nested call on the same thread
  // fails instead of waiting.
  return m_busy.compare_exchange_strong(expected, true);
}

void CUsbPollingProc::Leave() { m_busy.store(false); }

void CUsbPollingProc::ApplyPendingChange() {
  if (!m_changePending) return;
  const ELinkMode oldMode = m_mode;
  const ELinkMode newMode = m_requestedMode;
  for (CUnitUsbCtl* unit : m_units) {
    if (unit != nullptr) unit->Notify(m_stepTime, m_changeParameter, oldMode, newMode);
  }
  // The first status read comes at least 33 ms after leaving idle.
  if (oldMode == ELinkMode::Idle) m_ctx.link.lastStatusReadTime = m_ctx.clock.NowMs();
  m_mode = newMode;
  // After every change, the rotation restarts with the parameter poll.
  m_roundRobin = 0;
  m_changePending = false;
}

int CUsbPollingProc::Step() {
  // While another operation holds the flag, returns 0 without updating the step time or applying a
  // pending change.
  if (!TryEnter()) return 0;
  m_stepTime = m_ctx.clock.NowMs();
  ApplyPendingChange();

  CUnitUsbCtl* const parameter = m_units[kParameterSlot];
  CUnitUsbCtl* const measurement = m_units[kMeasurementSlot];
  CUnitUsbCtl* const capture = m_units[kCaptureSlot];
  switch (m_mode) {
    case ELinkMode::UnitInit:
      if (parameter != nullptr && parameter->Poll(m_stepTime, m_mode) != 0) {
        m_requestedMode = ELinkMode::Polling;
        m_changeParameter = 0;
        m_changePending = true;
        // Applied within this step, so the parameter unit is notified of Polling now, and polling
        // work begins on the next step.
        ApplyPendingChange();
      }
      break;
    case ELinkMode::Polling:
      if (m_statusSource != nullptr) m_statusSource->ReadUnitStatus(m_stepTime);
      // Example: from index 0, one step polls parameter and measurement and leaves 2; the next
      // step polls capture and leaves 0. Capture is thus polled on every other step.
      if (m_roundRobin == 0) {
        if (parameter != nullptr) parameter->Poll(m_stepTime, m_mode);
        m_roundRobin = 1;
      }
      if (m_roundRobin == 1) {
        if (measurement != nullptr) measurement->Poll(m_stepTime, m_mode);
        m_roundRobin = 2;
      } else {
        if (capture != nullptr) capture->Poll(m_stepTime, m_mode);
        m_roundRobin = 0;
      }
      break;
    case ELinkMode::Run:
      if (m_statusSource != nullptr) m_statusSource->ReadUnitStatus(m_stepTime);
      if (parameter != nullptr) parameter->RunStep(m_stepTime, 0);
      if (measurement != nullptr) measurement->RunStep(m_stepTime, 0);
      if (capture != nullptr) {
        const auto used = ElapsedMs(m_ctx.clock.NowMs(), m_stepTime);
        // The capture unit is given the ms already used in this step plus 1, so its budget is at
        // least 1.
        capture->RunStep(m_stepTime, static_cast<std::uint32_t>(used) + 1);
      }
      break;
    case ELinkMode::Idle:
      break;
  }
  Leave();
  return 1;
}

int CUsbPollingProc::RequestMode(ELinkMode mode) {
  // A second request made before the first is applied is refused, not queued.
  if (m_changePending) return 0;
  m_requestedMode = mode;
  m_changeParameter = 0;
  m_changePending = true;
  // If Step finds the flag taken, the change stays pending and is applied by the next Step.
  return Step();
}

int CUsbPollingProc::RunCapturePollNow() {
  if (m_mode != ELinkMode::Polling) return 0;
  if (!TryEnter()) return 0;
  // Uses the time of the last Step, not the current clock.
  if (CUnitUsbCtl* capture = m_units[kCaptureSlot]) capture->Poll(m_stepTime, m_mode);
  Leave();
  return 1;
}

int CUsbPollingProc::RunParameterPollNow() {
  if (m_mode != ELinkMode::Polling) return 0;
  if (!TryEnter()) return 0;
  if (CUnitUsbCtl* parameter = m_units[kParameterSlot]) parameter->Poll(m_stepTime, m_mode);
  Leave();
  return 1;
}

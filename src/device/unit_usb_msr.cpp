/*
 * Drives the measurement unit through a run. Notify arms a start when Run mode is entered. RunStep
 * then sends the control block with the saved run word and, once the start is acknowledged, calls
 * the registered routine on each later step. A stop request sends the same block with run word 0,
 * from RunStep or from Poll. RunStep and SendStop share one failure counter and two timed waits:
 * 10 ms after a failed send and 5 ms after a successful start. While a wait runs, a step only
 * checks the clock.
 */
#include "device/unit_usb_msr.h"

#include "device/byte_order.h"
#include "device/elapsed.h"
#include "device/link_context.h"

CUnitUsbMsr::CUnitUsbMsr(CLinkContext& context, IUnitTransfers& transfers)
    : CUnitUsbCtl(context, transfers) {}

void CUnitUsbMsr::SetUpRun(const SMsrCtlBlock& block) {
  m_block = block;
  // Kept apart because SendStop overwrites m_block.runWord with 0, and each start restores it from
  // here.
  m_savedRunWord = block.runWord;
}

void CUnitUsbMsr::SetRunRoutine(RunRoutine routine, void* context) {
  m_routine = routine;
  m_routineContext = context;
}

void CUnitUsbMsr::Notify(std::uint64_t now, std::uint32_t, ELinkMode, ELinkMode newMode) {
  if (newMode != ELinkMode::Run || !UnitReady() || !DeviceOpen()) return;
  m_state = kStartPending;
  m_stopPending = false;
  m_failures = 0;
  m_wait10 = false;
  m_wait5 = false;
  m_wait10Since = now;
  m_wait5Since = now;
}

bool CUnitUsbMsr::SendBlock() {
  std::uint8_t wire[SMsrCtlBlock::kSize];
  m_block.ToWire(wire);
  // Starts at 0xFFFF, so an exchange that writes no reply cannot read as a 0 reply.
  std::uint8_t reply[2] = {0xFF, 0xFF};
  const SExchange x = Exchange(request_code::kMeasurementControl, wire, sizeof wire, reply, 2);
  m_reply = byte_order::LoadBe16(reply);
  return x.delivered && m_reply == 0;
}

void CUnitUsbMsr::SendStop(std::uint64_t now) {
  m_block.runWord = 0;
  if (SendBlock()) {
    m_state = kFinished;
    m_stopPending = false;
    m_completionSignalled = true;
    return;
  }
  ++m_failures;
  if (m_failures < kMaxFailures) {
    m_wait10 = true;
    m_wait10Since = now;
  } else {
    // Stop pending stays: the stop is tried again until it goes through.
    m_failures = 0;
    m_state = kFinished;
  }
}

int CUnitUsbMsr::Poll(std::uint64_t now, ELinkMode) {
  if (UnitReady() && DeviceOpen() && m_stopPending) SendStop(now);
  return 0;
}

void CUnitUsbMsr::RunStep(std::uint64_t now, std::uint32_t) {
  if (!UnitReady() || !DeviceOpen()) return;
  if (m_wait10) {
    if (ElapsedMs(now, m_wait10Since) >= kRetryWaitMs) m_wait10 = false;
    return;
  }
  if (m_wait5) {
    if (ElapsedMs(now, m_wait5Since) >= kStepWaitMs) m_wait5 = false;
    return;
  }
  if (m_stopPending) {
    SendStop(now);
    return;
  }
  switch (m_state) {
    case kStartPending:
      m_block.runWord = m_savedRunWord;
      if (SendBlock()) {
        m_state = kRunning;
        m_wait5 = true;
        m_wait5Since = now;
      } else if (++m_failures < kMaxFailures) {
        m_wait10 = true;
        m_wait10Since = now;
      } else {
        m_state = kFinished;
        m_failures = 0;
      }
      break;
    case kRunning:
      if (m_routine != nullptr) m_routine(m_routineContext);
      break;
    case kFinished:
      break;
  }
}

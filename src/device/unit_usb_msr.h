#pragma once
// The measurement unit: switches the unit's measurement on when a run starts
// and off when it ends (request 0x88), and while the unit measures it calls
// the run routine the main frame registered, once per scheduler step.
#include <cstdint>

#include "device/command_blocks.h"
#include "device/unit_usb_ctl.h"

class CUnitUsbMsr final : public CUnitUsbCtl {
 public:
  using RunRoutine = void (*)(void* context);
  enum RunState { kStartPending = 0, kRunning = 1, kFinished = 2 };
  static constexpr int kMaxFailures = 5;
  static constexpr std::uint64_t kRetryWaitMs = 10;
  static constexpr std::uint64_t kStepWaitMs = 5;

  CUnitUsbMsr(CLinkContext& context, IUnitTransfers& transfers);

  void Notify(std::uint64_t now, std::uint32_t parameter, ELinkMode oldMode,
              ELinkMode newMode) override;
  int Poll(std::uint64_t now, ELinkMode mode) override;
  void RunStep(std::uint64_t now, std::uint32_t budgetMs) override;

  // Before Run mode: the run's control block; its run word is the one sent at start.
  void SetUpRun(const SMsrCtlBlock& block);
  // Measurement off at the next opportunity.
  void RequestStop() { m_stopPending = true; }
  void SetRunRoutine(RunRoutine routine, void* context);

  RunState State() const { return m_state; }
  bool IsStopPending() const { return m_stopPending; }
  const SMsrCtlBlock& ControlBlock() const { return m_block; }
  bool CompletionSignalled() const { return m_completionSignalled; }

 private:
  // Measurement control with the control block; true when acknowledge and reply are both 0.
  bool SendBlock();
  void SendStop(std::uint64_t now);

  SMsrCtlBlock m_block;
  std::uint16_t m_savedRunWord = 0;
  bool m_stopPending = false;
  RunState m_state = kFinished;
  int m_failures = 0;
  bool m_wait10 = false, m_wait5 = false;
  std::uint64_t m_wait10Since = 0, m_wait5Since = 0;
  std::uint16_t m_reply = 0;
  RunRoutine m_routine = nullptr;
  void* m_routineContext = nullptr;
  bool m_completionSignalled = false;
};

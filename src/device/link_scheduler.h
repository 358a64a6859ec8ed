#pragma once
// What the device holder and the units may ask of the polling scheduler
// (CUsbPollingProc), so that none of them needs the scheduler's own header.
#include <cstdint>

// The scheduler's modes.
enum class ELinkMode : int {
  Idle = 0,        // nothing is exchanged with the unit
  UnitInit = 1,    // the parameter unit brings a freshly opened unit into service
  Polling = 2,     // status read and a rotation over the units
  Run = 3,         // measurement run: status read and every unit each step
};

class ILinkScheduler {
 public:
  virtual ~ILinkScheduler() = default;
  virtual ELinkMode Mode() const = 0;
  virtual bool IsChangePending() const = 0;
  // Requests a mode change unless one is pending, then runs a step to apply
  // it. 0 when a change was already pending or the step found the scheduler
  // busy (the change is then applied by the next step).
  virtual int RequestMode(ELinkMode mode) = 0;
  // One scheduler step; 0 if the scheduler was busy, else 1.
  virtual int Step() = 0;
  // Capture poll at once; Polling mode only; 0 when busy.
  virtual int RunCapturePollNow() = 0;
  // Parameter poll at once; Polling mode only; 0 when busy.
  virtual int RunParameterPollNow() = 0;
  // Every bound unit forgets what it learnt over the link (after device loss or reopening).
  virtual void ResetUnitLinks() = 0;
};

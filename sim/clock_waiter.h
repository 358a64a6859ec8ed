#pragma once
// The waiter of tests and benchmarks: waiting moves the fake clock (and with it
// the simulated unit) instead of sleeping.
#include <cstdint>

#include "device/waiter.h"
#include "platform/clock.h"

class CClockWaiter final : public IWaiter {
 public:
  explicit CClockWaiter(CFakeClock& clock) : m_clock(clock) {}
  void WaitMs(std::uint32_t ms) override {
    m_clock.Advance(ms);
    ++calls;
    waitedMs += ms;
  }
  int calls = 0;
  std::uint64_t waitedMs = 0;

 private:
  CFakeClock& m_clock;
};

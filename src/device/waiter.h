#pragma once
// The few places where the device link waits for something (a busy scheduler,
// the end of a frame) wait through this, so tests can move a fake clock
// instead of sleeping.
#include <cstdint>

class IWaiter {
 public:
  virtual ~IWaiter() = default;
  virtual void WaitMs(std::uint32_t ms) = 0;
};

// Sleeps the calling thread.
class CSleepWaiter final : public IWaiter {
 public:
  void WaitMs(std::uint32_t ms) override;
};

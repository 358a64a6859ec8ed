#pragma once
// Every piece of code that reads time takes it from an IClock, so tests can
// drive time by hand instead of sleeping.
#include <atomic>
#include <cstdint>

class IClock {
 public:
  virtual ~IClock() = default;
  // Monotonic milliseconds since an arbitrary start (the unit's "tick count").
  virtual std::uint64_t NowMs() const = 0;
};

// The real monotonic clock.
class CSteadyClock final : public IClock {
 public:
  std::uint64_t NowMs() const override;
};

// A clock that only moves when told to; for tests and the simulated unit.
class CFakeClock final : public IClock {
 public:
  explicit CFakeClock(std::uint64_t startMs = 1000) : m_now(startMs) {}
  std::uint64_t NowMs() const override { return m_now.load(); }
  void Advance(std::uint64_t ms) { m_now.fetch_add(ms); }
  void Set(std::uint64_t ms) { m_now.store(ms); }

 private:
  // Atomic: a test may move it from the link's thread while the screen reads it.
  std::atomic<std::uint64_t> m_now;
};

#pragma once
// Plays the switchings of a fault plan at their times: each Poll applies the
// ones that are due on the clock, counted from the schedule's creation (the
// program's start when the program makes it first thing).
#include <cstddef>
#include <cstdint>

#include "platform/clock.h"
#include "sim/sim_fault_plan.h"

class CSimFaultSwitch;

class CSimFaultSchedule {
 public:
  CSimFaultSchedule(SSimFaultPlan plan, const IClock& clock);

  // Applies every switching due by now, in order; returns how many.
  int Poll(CSimFaultSwitch& target);
  bool Finished() const { return m_next >= m_plan.events.size(); }
  std::size_t Applied() const { return m_next; }
  // Milliseconds since the start.
  std::uint64_t ElapsedMs() const;

 private:
  SSimFaultPlan m_plan;
  const IClock& m_clock;
  std::uint64_t m_startMs;
  std::size_t m_next = 0;
};

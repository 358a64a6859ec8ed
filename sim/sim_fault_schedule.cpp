/*
 * Replays a plan's switchings onto a CSimFaultSwitch as the clock passes, keeping the index of the
 * next unapplied event so that each event is applied exactly once.
 */
#include "sim/sim_fault_schedule.h"

#include "sim/sim_fault_switch.h"

CSimFaultSchedule::CSimFaultSchedule(SSimFaultPlan plan, const IClock& clock)
    : m_plan(std::move(plan)), m_clock(clock), m_startMs(clock.NowMs()) {}

std::uint64_t CSimFaultSchedule::ElapsedMs() const {
  const std::uint64_t now = m_clock.NowMs();
  return now > m_startMs ? now - m_startMs : 0;
}

int CSimFaultSchedule::Poll(CSimFaultSwitch& target) {
  const std::uint64_t elapsed = ElapsedMs();
  int applied = 0;
  // This stops at the first event that is not yet due, so it depends on the plan being in time
  // order.
  while (m_next < m_plan.events.size() && m_plan.events[m_next].atMs <= elapsed) {
    const SSimFaultEvent& event = m_plan.events[m_next++];
    target.Set(event.setting, event.on);
    ++applied;
  }
  return applied;
}

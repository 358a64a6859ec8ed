#pragma once
// A link executor with a thread of its own, for tests: each Call's work runs
// on that thread while the caller waits. Around each work the thread calls
// `enter` (before) and `leave` (after, before the caller may go on), and
// after it a `step` of the link that nothing orders with what the caller does
// until its next Call. A fixture that spoils the link in `leave` and mends it
// in `enter` shows every touch outside a Call in every build; the step's
// writes race with such a touch, which ThreadSanitizer reports. Refuse()
// withdraws all work, so whatever still reaches the unit was not routed
// through here.
//
// Work goes to the thread through one lock and comes back through another,
// which the thread never takes after the step: were it one lock, taking it
// again after the step would order the step before the caller's next moves
// whenever the caller woke late, and hide the race.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "device/link_executor.h"

class CThreadedLinkExecutor final : public ILinkExecutor {
 public:
  struct SHooks {
    std::function<void()> enter, leave, step;
  };
  explicit CThreadedLinkExecutor(SHooks hooks) : m_hooks(std::move(hooks)), m_thread([this] { Loop(); }) {}
  ~CThreadedLinkExecutor() override {
    {
      const std::lock_guard lock(m_toLink);
      m_stop = true;
    }
    m_workCame.notify_all();
    m_thread.join();
  }
  CThreadedLinkExecutor(const CThreadedLinkExecutor&) = delete;
  CThreadedLinkExecutor& operator=(const CThreadedLinkExecutor&) = delete;

  bool Call(CLinkWork work, std::uint32_t /*limitMs*/ = kCallLimitMs) override {
    if (OnLinkSide()) {
      work();
      return true;
    }
    {
      const std::lock_guard lock(m_counts);
      if (m_refuse) {
        ++m_refused;
        return false;
      }
      ++m_calls;
    }
    {
      const std::lock_guard lock(m_toLink);
      m_work = &work;
    }
    m_workCame.notify_all();
    std::unique_lock lock(m_fromLink);
    m_workDone.wait(lock, [&] { return m_done; });
    m_done = false;
    return true;
  }
  bool Post(const CLinkTask& task) override {
    auto run = [&task] { task(); };
    return Call(CLinkWork(run));
  }
  bool OnLinkSide() const override { return std::this_thread::get_id() == m_thread.get_id(); }

  // From now on (until Refuse(false)) every Call is withdrawn: false, the work never runs.
  void Refuse(bool refuse) {
    const std::lock_guard lock(m_counts);
    m_refuse = refuse;
  }
  int Calls() const {
    const std::lock_guard lock(m_counts);
    return m_calls;
  }
  int Refused() const {
    const std::lock_guard lock(m_counts);
    return m_refused;
  }

 private:
  void Loop() {
    for (;;) {
      CLinkWork* work = nullptr;
      {
        std::unique_lock lock(m_toLink);
        m_workCame.wait(lock, [&] { return m_work != nullptr || m_stop; });
        if (m_work == nullptr) break;
        work = std::exchange(m_work, nullptr);
      }
      if (m_hooks.enter) m_hooks.enter();
      (*work)();
      if (m_hooks.leave) m_hooks.leave();
      {
        const std::lock_guard lock(m_fromLink);
        m_done = true;
      }
      m_workDone.notify_all();
      // The link goes on at once, unordered with what the caller does next.
      if (m_hooks.step) m_hooks.step();
    }
    if (m_hooks.enter) m_hooks.enter();  // the link as it was, for whoever comes after
  }

  SHooks m_hooks;
  std::mutex m_toLink;  // m_work, m_stop
  std::condition_variable m_workCame;
  CLinkWork* m_work = nullptr;
  bool m_stop = false;
  std::mutex m_fromLink;  // m_done
  std::condition_variable m_workDone;
  bool m_done = false;
  mutable std::mutex m_counts;  // the caller's side only
  bool m_refuse = false;
  int m_calls = 0;
  int m_refused = 0;
  std::thread m_thread;  // last: it starts once everything above is in place
};

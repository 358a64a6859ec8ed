#pragma once
// A link executor with a thread of its own, for tests: each Call's work runs
// on that thread while the caller waits, and after each work the thread takes
// one step of the link (`step`) that nothing orders with the caller. Anything
// the caller touches on the link outside a Call therefore races with that
// step, which ThreadSanitizer reports; in every build, Refuse() withdraws all
// work, so whatever still reaches the unit was not routed through here.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "device/link_executor.h"

class CThreadedLinkExecutor final : public ILinkExecutor {
 public:
  explicit CThreadedLinkExecutor(std::function<void()> step)
      : m_step(std::move(step)), m_thread([this] { Loop(); }) {}
  ~CThreadedLinkExecutor() override {
    {
      const std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
  }
  CThreadedLinkExecutor(const CThreadedLinkExecutor&) = delete;
  CThreadedLinkExecutor& operator=(const CThreadedLinkExecutor&) = delete;

  bool Call(CLinkWork work, std::uint32_t /*limitMs*/ = kCallLimitMs) override {
    if (OnLinkSide()) {
      work();
      return true;
    }
    std::unique_lock lock(m_mutex);
    if (m_refuse) {
      ++m_refused;
      return false;
    }
    m_done.wait(lock, [&] { return m_work == nullptr; });
    m_work = &work;
    m_wake.notify_all();
    m_done.wait(lock, [&] { return m_work == nullptr; });
    ++m_calls;
    return true;
  }
  bool Post(const CLinkTask& task) override {
    auto run = [&task] { task(); };
    return Call(CLinkWork(run));
  }
  bool OnLinkSide() const override { return std::this_thread::get_id() == m_thread.get_id(); }

  // From now on (until Refuse(false)) every Call is withdrawn: false, the work never runs.
  void Refuse(bool refuse) {
    const std::lock_guard lock(m_mutex);
    m_refuse = refuse;
  }
  int Calls() const {
    const std::lock_guard lock(m_mutex);
    return m_calls;
  }
  int Refused() const {
    const std::lock_guard lock(m_mutex);
    return m_refused;
  }

 private:
  void Loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [&] { return m_work != nullptr || m_stop; });
      if (m_work == nullptr) return;
      lock.unlock();
      (*m_work)();
      lock.lock();
      m_work = nullptr;
      m_done.notify_all();
      // The link goes on at once, unordered with what the caller does next.
      lock.unlock();
      if (m_step) m_step();
      lock.lock();
    }
  }

  std::function<void()> m_step;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  CLinkWork* m_work = nullptr;
  bool m_stop = false;
  bool m_refuse = false;
  int m_calls = 0;
  int m_refused = 0;
  std::thread m_thread;  // last: it starts once everything above is in place
};

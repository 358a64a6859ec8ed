#include "device/link_host.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

CLinkHost::CLinkHost(std::function<void()> step) : m_step(std::move(step)) {}

CLinkHost::~CLinkHost() { Stop(); }

void CLinkHost::Start(std::chrono::milliseconds tick) {
  if (m_running.load()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = false;
  }
  m_running.store(true);
  m_thread = std::thread([this, tick] { Loop(tick); });
}

void CLinkHost::Stop() {
  if (!m_running.load()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
  m_running.store(false);
}

bool CLinkHost::OnLinkSide() const {
  return !m_running.load() || std::this_thread::get_id() == m_thread.get_id();
}

void CLinkHost::RaisePriority() {
  // Real-time scheduling needs a privilege most operators lack; a lower nice
  // value needs a raised limit. Whatever the system refuses, the thread runs on.
  sched_param param{};
  param.sched_priority = 10;
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) {
    m_priority.store(EPriority::RealTime);
    return;
  }
  const auto tid = static_cast<id_t>(syscall(SYS_gettid));
  const int current = getpriority(PRIO_PROCESS, tid);
  if (setpriority(PRIO_PROCESS, tid, current - 5) == 0) m_priority.store(EPriority::Raised);
}

void CLinkHost::Loop(std::chrono::milliseconds tick) {
  RaisePriority();
  using Clock = std::chrono::steady_clock;
  auto next = Clock::now();
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    RunQueued(lock);
    if (m_stop && m_count == 0) break;
    const auto now = Clock::now();
    if (now >= next) {
      lock.unlock();
      m_step();
      m_steps.fetch_add(1);
      lock.lock();
      next += tick;
      // After a step that ran long, the next one keeps the tick from now rather than catching up.
      if (Clock::now() >= next) next = Clock::now() + tick;
      continue;
    }
    m_wake.wait_until(lock, next, [this] { return m_stop || m_count > 0; });
  }
}

void CLinkHost::RunQueued(std::unique_lock<std::mutex>& lock) {
  // Only what was queued when it began: work handed over meanwhile waits for the next
  // turn, so a busy caller never holds the next step back.
  for (std::size_t turn = m_count; turn > 0 && m_count > 0; --turn) {
    SEntry entry = m_queue[m_head];
    m_head = (m_head + 1) % kQueueSize;
    --m_count;
    if (m_count == kQueueSize - 1) m_done.notify_all();  // room again for a waiting call
    if (entry.call != nullptr) {
      entry.call->state = SCall::EState::Running;
      lock.unlock();
      entry.call->work();
      lock.lock();
      entry.call->state = SCall::EState::Done;
      m_done.notify_all();
    } else {
      lock.unlock();
      entry.task();
      lock.lock();
    }
  }
}

bool CLinkHost::Push(const SEntry& entry) {
  if (m_count == kQueueSize) return false;
  m_queue[(m_head + m_count) % kQueueSize] = entry;
  ++m_count;
  return true;
}

bool CLinkHost::Post(const CLinkTask& task) {
  if (OnLinkSide()) {
    task();
    return true;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stop || !Push(SEntry{task, nullptr})) return false;
  }
  m_wake.notify_one();
  return true;
}

bool CLinkHost::Call(CLinkWork work, std::uint32_t limitMs) {
  if (OnLinkSide()) {
    work();
    return true;
  }
  SCall call(work);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  std::unique_lock<std::mutex> lock(m_mutex);
  // A full queue empties between two steps: the call waits for room within its limit.
  m_done.wait_until(lock, limit, [this] { return m_stop || m_count < kQueueSize; });
  if (m_stop || !Push(SEntry{CLinkTask(), &call})) return false;
  m_wake.notify_one();
  m_done.wait_until(lock, limit, [&] { return call.state == SCall::EState::Done; });
  if (call.state == SCall::EState::Queued) {
    // Given up: it must never go out behind the caller's back, and its entry
    // must not outlive the caller's stack.
    for (std::size_t i = 0; i < m_count; ++i) {
      SEntry& entry = m_queue[(m_head + i) % kQueueSize];
      if (entry.call == &call) entry = SEntry{};
    }
    return false;
  }
  // Started in time: it runs to its end, as it works on the caller's stack.
  m_done.wait(lock, [&] { return call.state == SCall::EState::Done; });
  return true;
}

#pragma once
// The device link's own thread: one step every tick, and between two steps
// the work other threads handed over, in the order handed over. Painting,
// dialogs or a stalled display server on the UI thread never delay a step.
// Until Start() (and after Stop()) there is no thread: work runs at once on
// the caller's thread and the owner steps the link itself, as tests do.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "device/link_executor.h"

class CLinkHost final : public ILinkExecutor {
 public:
  static constexpr std::size_t kQueueSize = 64;

  // `step` runs once per tick on the link thread; it is the only way the link moves.
  explicit CLinkHost(std::function<void()> step);
  ~CLinkHost() override;
  CLinkHost(const CLinkHost&) = delete;
  CLinkHost& operator=(const CLinkHost&) = delete;

  // Starts the thread, raised in priority where the system allows it without
  // privileges. Queued work and the first step run at once.
  void Start(std::chrono::milliseconds tick);
  // Ends the thread after the step or work in hand; queued work still runs first.
  void Stop();
  bool Running() const { return m_running.load(); }
  // What the start got: real-time scheduling, a higher nice level, or neither.
  enum class EPriority { Normal, Raised, RealTime };
  EPriority Priority() const { return m_priority.load(); }
  // Steps run so far on the thread.
  std::uint64_t Steps() const { return m_steps.load(); }

  bool Call(CLinkWork work, std::uint32_t limitMs = kCallLimitMs) override;
  bool Post(const CLinkTask& task) override;
  bool OnLinkSide() const override;
  bool OwnThread() const override { return Running(); }

 private:
  struct SCall {
    explicit SCall(CLinkWork w) : work(w) {}
    CLinkWork work;
    enum class EState { Queued, Running, Done } state = EState::Queued;
  };
  struct SEntry {
    CLinkTask task;
    SCall* call = nullptr;
  };

  void Loop(std::chrono::milliseconds tick);
  void RaisePriority();
  bool Push(const SEntry& entry);
  // Runs queued work; called with the lock held, releases it around each piece.
  void RunQueued(std::unique_lock<std::mutex>& lock);

  std::function<void()> m_step;
  std::thread m_thread;
  std::atomic<bool> m_running{false};
  std::atomic<EPriority> m_priority{EPriority::Normal};
  std::atomic<std::uint64_t> m_steps{0};

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;  // work queued, or stop
  std::condition_variable m_done;  // a call ran
  bool m_stop = false;
  std::array<SEntry, kQueueSize> m_queue{};
  std::size_t m_head = 0;  // next to run
  std::size_t m_count = 0;
};

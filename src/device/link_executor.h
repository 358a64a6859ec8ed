#pragma once
// How code outside the device link gets work done on it. The link (scheduler,
// holder, units, measurement run) belongs to one thread; everybody else hands
// it work that runs there between two scheduler steps, never inside one, in
// the order given. Without a thread of its own (tests, before the start) the
// work runs at once on the caller's thread, which is then the link's.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Work the caller waits for: a reference to a callable on the caller's stack.
class CLinkWork {
 public:
  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, CLinkWork>>>
  CLinkWork(F& callable)  // NOLINT(google-explicit-constructor): a view of the caller's lambda
      : m_object(static_cast<void*>(&callable)), m_call([](void* object) { (*static_cast<F*>(object))(); }) {}
  void operator()() const { m_call(m_object); }

 private:
  void* m_object;
  void (*m_call)(void*);
};

// Work the caller does not wait for: a small trivially copyable callable held
// by value, so queueing it allocates nothing.
class CLinkTask {
 public:
  static constexpr std::size_t kCapacity = 48;

  CLinkTask() = default;
  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, CLinkTask>>>
  CLinkTask(const F& callable) {  // NOLINT(google-explicit-constructor)
    static_assert(std::is_trivially_copyable_v<F>, "a link task is copied as bytes");
    static_assert(sizeof(F) <= kCapacity && alignof(F) <= alignof(std::max_align_t));
    ::new (static_cast<void*>(m_storage)) F(callable);
    m_call = [](const void* storage) { (*static_cast<const F*>(storage))(); };
  }
  void operator()() const {
    if (m_call != nullptr) m_call(m_storage);
  }
  explicit operator bool() const { return m_call != nullptr; }

 private:
  alignas(std::max_align_t) unsigned char m_storage[kCapacity] = {};
  void (*m_call)(const void*) = nullptr;
};

class ILinkExecutor {
 public:
  // Long enough for the longest step (a failing transfer); a call that could
  // not start by then is withdrawn.
  static constexpr std::uint32_t kCallLimitMs = 2000;

  virtual ~ILinkExecutor() = default;
  // Runs `work` on the link's side and returns true once it has run. False when
  // it could not start within `limitMs`: it is then withdrawn and never runs.
  virtual bool Call(CLinkWork work, std::uint32_t limitMs = kCallLimitMs) = 0;
  // Queues `task` behind everything handed over before; false when the queue is full.
  virtual bool Post(const CLinkTask& task) = 0;
  // True where work runs at once: on the link's thread, or everywhere while it has none.
  virtual bool OnLinkSide() const = 0;
  // The link runs on a thread of its own now: what it shows must be queued for the screen.
  virtual bool OwnThread() const { return false; }
};

// Runs `f` on the link's side through `exec` (null: here and now) and returns
// its result, or `fallback` when it did not run.
template <typename R, typename F>
R LinkCall(ILinkExecutor* exec, R fallback, F&& f) {
  if (exec == nullptr) return f();
  R result = fallback;
  auto work = [&] { result = f(); };
  if (!exec->Call(CLinkWork(work))) return fallback;
  return result;
}

// The same for work without a result; false when it did not run.
template <typename F>
bool LinkRun(ILinkExecutor* exec, F&& f) {
  if (exec == nullptr) {
    f();
    return true;
  }
  auto work = [&] { f(); };
  return exec->Call(CLinkWork(work));
}

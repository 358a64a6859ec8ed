#pragma once
// The lock of the single-instance rule: an exclusive flock on a file in the
// user's private folder, held for the life of the object. The kernel drops it
// when the process ends in any way, so a crash never leaves a stale lock; two
// starts racing for it end with exactly one holder.
#include <string>
#include <sys/types.h>

class CInstanceLock {
 public:
  enum class EResult { Held, Busy, Failed };

  CInstanceLock() = default;
  ~CInstanceLock();
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

  // Takes the lock on `path` (created when missing) without waiting. Busy when
  // another holder has it; Failed with Problem() when the file cannot be used
  // (not a regular file, not owned by `uid`, no access).
  [[nodiscard]] EResult TryLock(const std::string& path, uid_t uid);
  // Gives the lock up and removes the file, so no lock file outlives a clean end.
  void Release();
  bool IsHeld() const { return m_fd >= 0; }
  const std::string& Problem() const { return m_problem; }

 private:
  int m_fd = -1;
  std::string m_path;
  std::string m_problem;
};

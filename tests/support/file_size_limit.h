#pragma once
// A full disk without privileges: while the guard lives, no file of this
// process may grow beyond `bytes` (RLIMIT_FSIZE), and with SIGXFSZ ignored a
// write past it fails with EFBIG instead of killing the process. The old limit
// and handler come back when the guard ends, also when a test fails early, so
// no other test runs under it.
#include <sys/resource.h>

#include <csignal>
#include <cstdint>

class CFileSizeLimit {
 public:
  explicit CFileSizeLimit(std::uint64_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &m_old) != 0) return;
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = m_old;
    small.rlim_cur = static_cast<rlim_t>(bytes);
    m_active = setrlimit(RLIMIT_FSIZE, &small) == 0;
    if (!m_active) std::signal(SIGXFSZ, m_oldHandler);
  }
  ~CFileSizeLimit() {
    if (!m_active) return;
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }
  CFileSizeLimit(const CFileSizeLimit&) = delete;
  CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

  bool Active() const { return m_active; }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = SIG_DFL;
  bool m_active = false;
};

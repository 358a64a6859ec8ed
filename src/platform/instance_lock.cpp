#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ui_text.h"

namespace {
// A holder that removes the file at its end can race a start that opened the
// old file; such a start finds its file gone after locking and tries again.
constexpr int kAttempts = 8;
}  // namespace

CInstanceLock::~CInstanceLock() { Release(); }

CInstanceLock::EResult CInstanceLock::TryLock(const std::string& path, uid_t uid) {
  Release();
  m_problem.clear();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
      m_problem = WithArg(UiText("CSingleInstance", "ロックファイル %1 を開けません: "), path) + std::strerror(errno);
      return EResult::Failed;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != uid) {
      ::close(fd);
      m_problem = WithArg(UiText("CSingleInstance", "ロックファイル %1 は使えません（他のユーザーのものか、通常のファイルではありません）"), path);
      return EResult::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return EResult::Busy;
      m_problem = WithArg(UiText("CSingleInstance", "ロックファイル %1 をロックできません: "), path) + std::strerror(error);
      return EResult::Failed;
    }
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      m_fd = fd;
      m_path = path;
      return EResult::Held;
    }
    ::close(fd);  // the file was removed by a holder that ended meanwhile
  }
  m_problem = WithArg(UiText("CSingleInstance", "ロックファイル %1 をロックできません"), path);
  return EResult::Failed;
}

void CInstanceLock::Release() {
  if (m_fd < 0) return;
  ::unlink(m_path.c_str());  // still locked: a start that opens it now finds it gone
  ::close(m_fd);
  m_fd = -1;
  m_path.clear();
}

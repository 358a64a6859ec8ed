#pragma once
// Makes every later sync of a file this process holds open fail: the
// descriptor that holds `path` is swapped for one of /dev/null, which takes
// writes but refuses fdatasync (EINVAL), as a disk that cannot flush would.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// The descriptor that holds `path` open in this process, or -1.
inline int DescriptorOf(const std::string& path) {
  std::error_code error;
  const auto wanted = std::filesystem::weakly_canonical(path, error);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target == wanted) return std::stoi(entry.path().filename().string());
  }
  return -1;
}

// True when the descriptor of `path` now leads to /dev/null.
inline bool BreakSyncOf(const std::string& path) {
  const int fd = DescriptorOf(path);
  if (fd < 0) return false;
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return false;
  const bool swapped = ::dup3(null, fd, O_CLOEXEC) == fd;
  ::close(null);
  return swapped;
}

/*
 * Creates a file with no visible name, filling it, syncing it and then giving it its final name in
 * one step. Open prefers an unnamed O_TMPFILE in the target's folder and otherwise makes a hidden
 * partial file with O_EXCL. Complete flushes and syncs the data. Commit links or renames the file
 * onto the target and then syncs the folder. Any failure discards the file, so the caller must
 * Open again. A process-wide counter and the process id keep hidden names apart, and RemoveStale
 * uses the same pair to find leftovers from dead processes.
 */
#include "imaging/pending_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace {

// Gives each hidden name of this process a distinct N, even when several threads open files at
// once; it goes up on every attempt, not only on the ones that succeed.
std::atomic<unsigned> g_partialCounter{0};

// Thread-safe text for an errno value (exports run on worker threads).
std::string ErrnoText(int error) { return std::generic_category().message(error); }

// Stores the text only when the caller asked for it and always returns false, so each failure path
// can end with return Set(...).
bool Set(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return false;
}

// kill with signal 0 sends nothing and only tests whether the process exists; EPERM means it
// exists under another user. Only a process that is surely gone makes this return false, and our
// own id counts as running because another thread may still be writing that file.
bool ProcessRuns(long pid) {
  if (pid <= 0) return true;  // not ours to judge
  if (pid == ::getpid()) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// ".NAME.PID.N.part" -> NAME and PID; false for any other name.
bool ParsePartial(const std::string& entry, std::string* name, long* pid) {
  // The shortest accepted entry is 11 characters: the dot, a name of one character, ".P.N" and
  // ".part".
  static const std::string kSuffix = ".part";
  if (entry.size() < 1 + 1 + 4 + kSuffix.size() || entry[0] != '.' ||
      entry.compare(entry.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
    return false;
  // For ".a.jpg.4242.7.part" the body is "a.jpg.4242.7": the last dot gives N "7", the dot before
  // it gives PID "4242", and the rest, "a.jpg", is the name, dots included.
  const std::string body = entry.substr(1, entry.size() - 1 - kSuffix.size());  // NAME.PID.N
  const std::size_t dotN = body.rfind('.');
  if (dotN == std::string::npos || dotN == 0) return false;
  const std::size_t dotPid = body.rfind('.', dotN - 1);
  // A dot at position 0 would leave an empty name, so such an entry is not one of ours.
  if (dotPid == std::string::npos || dotPid == 0) return false;
  const std::string pidText = body.substr(dotPid + 1, dotN - dotPid - 1);
  const std::string nText = body.substr(dotN + 1);
  auto digits = [](const std::string& s) {
    // At most 10 digits, which is enough for any unsigned N and keeps strtol from reading absurd
    // values.
    return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(pidText) || !digits(nText)) return false;
  *name = body.substr(0, dotPid);
  *pid = std::strtol(pidText.c_str(), nullptr, 10);
  return true;
}

// Makes a finished rename or link durable: the folder entry is synced too.
void SyncFolder(const std::string& path) {
  // Syncing the folder makes the new entry durable. A folder that cannot be opened is skipped, so
  // this is a best effort that reports nothing.
  const std::string folder = PendingFolderOf(path);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// "/data/a.jpg" gives "/data/" and "a.jpg" gives "". The trailing slash lets callers prepend the
// result straight to a name.
std::string PendingFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string CPendingFile::PartialName(const std::string& target, long pid, unsigned n) {
  const std::size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // For "/data/a.jpg", pid 4242 and n 3 this gives "/data/.a.jpg.4242.3.part", which is the form
  // ParsePartial takes apart.
  return PendingFolderOf(target) + "." + name + "." + std::to_string(pid) + "." + std::to_string(n) + ".part";
}

int CPendingFile::RemoveStale(const std::string& folder,
                              const std::function<bool(const std::string& name)>& wanted) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  // A folder that cannot be read counts as nothing removed.
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name;
    long pid = 0;
    if (!ParsePartial(entry->d_name, &name, &pid) || !wanted(name) || ProcessRuns(pid)) continue;
    // Adds a slash only when the folder lacks one, because PendingFolderOf results already end in
    // '/'.
    const std::string path = (folder.empty() || folder.back() == '/' ? folder : folder + "/") + entry->d_name;
    struct stat st{};
    // lstat does not follow links, so a symlink or directory with a matching name is never
    // unlinked.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

CPendingFile::~CPendingFile() { Discard(); }

void CPendingFile::Discard() {
  // For a hidden-name file the unlink below drops the name as well. m_target is kept for later
  // reference.
  if (m_file) std::fclose(m_file);  // an unnamed file vanishes with its last descriptor
  m_file = nullptr;
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
  m_tempPath.clear();
  m_unnamed = m_complete = false;
}

bool CPendingFile::Open(const std::string& target, std::string* reason, EMode mode) {
  // Dropping any earlier file first lets one object be opened again after a failure.
  Discard();
  m_target = target;
  const std::size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return Set(reason, "no file name");
  const std::string folder = PendingFolderOf(target);
  // Only leftovers for this same target name are cleared, and only those whose writer has died.
  RemoveStale(folder, [&](const std::string& n) { return n == name; });

  int fd = -1;
  if (mode == EMode::kAuto) {
    fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // Not every file system makes unnamed files; any other failure is the folder's own.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      return Set(reason, ErrnoText(errno));
    m_unnamed = fd >= 0;
  }
  // With kNamedOnly, or when the folder cannot hold an unnamed file, fd is still -1 here. Each
  // EEXIST tries the next counter value, for up to 100 attempts; any other error ends the loop at
  // once.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    std::string candidate = PartialName(target, ::getpid(), g_partialCounter.fetch_add(1));
    fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      m_tempPath = std::move(candidate);
    } else if (errno != EEXIST) {
      return Set(reason, ErrnoText(errno));
    }
  }
  if (fd < 0) return Set(reason, "no free temporary name");
  m_file = ::fdopen(fd, "wb");
  if (!m_file) {
    const int error = errno;
    ::close(fd);
    // Discard unlinks the hidden name just created, so a failed fdopen leaves nothing behind.
    Discard();
    return Set(reason, ErrnoText(error));
  }
  return true;
}

// Must follow the writes through Stream() and precede Commit, which refuses a file that is not
// complete.
bool CPendingFile::Complete(std::string* reason) {
  if (!m_file) return Set(reason, "no file open");
  // A short write in the flush means a full disk; the sync keeps a power loss after the
  // rename from leaving an empty file under the final name.
  if (std::fflush(m_file) != 0 || std::ferror(m_file) || ::fdatasync(::fileno(m_file)) != 0) {
    const int error = errno;
    Discard();
    // ferror can report an earlier write error while errno is 0, so EIO stands in as the reason
    // text.
    return Set(reason, ErrnoText(error ? error : EIO));
  }
  m_complete = true;
  return true;
}

void CPendingFile::StartWriteback() {
  if (!m_file) return;
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(::fileno(m_file), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

int CPendingFile::LinkTo(const std::string& path) const {
  // Through /proc, as an unprivileged process may not link a descriptor directly.
  const std::string self = "/proc/self/fd/" + std::to_string(::fileno(m_file));
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int error = errno;
  // When /proc is unavailable, it tries linking the descriptor itself. If that also fails, the
  // first error is what gets reported.
  if (error == ENOENT && ::linkat(::fileno(m_file), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return error;
}

bool CPendingFile::Commit(std::string* reason) {
  if (!m_file || !m_complete) return Set(reason, "file not complete");
  if (m_unnamed) {
    // A link never replaces a file: straight to the target when it is free, else through a
    // hidden name and a rename over the old file.
    int error = LinkTo(m_target);
    // The target exists, so the unnamed file gets a hidden name instead, and the common rename
    // below moves it over the target. A direct link leaves m_tempPath empty, so the rename is
    // skipped.
    for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
      const std::string candidate = PartialName(m_target, ::getpid(), g_partialCounter.fetch_add(1));
      error = LinkTo(candidate);
      if (error == 0) m_tempPath = candidate;
    }
    if (error != 0) {
      Discard();
      return Set(reason, ErrnoText(error));
    }
  }
  // rename replaces an existing target in one step. If it fails, Discard unlinks the hidden name.
  if (!m_tempPath.empty() && std::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
    const int error = errno;
    Discard();
    return Set(reason, ErrnoText(error));
  }
  // The name is cleared before the close, so a later Discard or the destructor cannot unlink the
  // committed file.
  m_tempPath.clear();
  std::fclose(m_file);
  m_file = nullptr;
  m_unnamed = m_complete = false;
  SyncFolder(m_target);
  return true;
}

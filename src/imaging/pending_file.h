#pragma once
// A file that gets its name only when it is complete. It is made in the target's folder without
// any name (O_TMPFILE) where the file system allows, so a killed process or a power loss leaves
// nothing behind; elsewhere it is a hidden file ".NAME.PID.N.part" beside the target, and such
// files whose process is gone are removed by the next write of the same name (RemoveStale).
//
//   CPendingFile f;
//   if (!f.Open(target, &reason)) ...;   // write through f.Stream()
//   if (!f.Complete(&reason)) ...;       // flushed and synced, still without its name
//   if (!f.Commit(&reason)) ...;         // now it is `target` (an existing file is replaced)
// Destroying or Discard()ing an uncommitted file drops it. Stale partial files are judged by
// their process id, so they are only recognised on the machine that wrote them.
#include <cstdio>
#include <functional>
#include <string>

class CPendingFile {
 public:
  enum class EMode { kAuto, kNamedOnly };  // kNamedOnly: the hidden-name way, as on file systems without O_TMPFILE

  CPendingFile() = default;
  ~CPendingFile();
  CPendingFile(const CPendingFile&) = delete;
  CPendingFile& operator=(const CPendingFile&) = delete;

  bool Open(const std::string& target, std::string* reason, EMode mode = EMode::kAuto);
  std::FILE* Stream() const { return m_file; }
  bool Complete(std::string* reason);
  bool Commit(std::string* reason);
  // Asks the system to start writing what has reached the file so far, without waiting for it,
  // so that Complete's sync of a large file has little left to do. A hint: nothing fails.
  void StartWriteback();
  void Discard();

  bool IsOpen() const { return m_file != nullptr; }
  bool Unnamed() const { return m_unnamed; }
  const std::string& Target() const { return m_target; }

  // The hidden name of a partial file for `target` written by process `pid`, write number `n`.
  static std::string PartialName(const std::string& target, long pid, unsigned n);
  // Removes, in `folder`, partial files of ours whose target name `wanted` accepts and whose
  // writing process no longer runs. Returns how many were removed.
  static int RemoveStale(const std::string& folder, const std::function<bool(const std::string& name)>& wanted);

 private:
  int LinkTo(const std::string& path) const;  // 0 or errno

  std::FILE* m_file = nullptr;
  std::string m_target;
  std::string m_tempPath;  // the hidden name while one exists
  bool m_unnamed = false;
  bool m_complete = false;
};

// Folder part of a path, with its trailing '/' ("" for a bare name).
std::string PendingFolderOf(const std::string& path);

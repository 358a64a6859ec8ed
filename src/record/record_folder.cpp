/*
 * Path rules for the record folder and record file names on POSIX. The slash helpers normalise
 * folder text. FolderExists checks a folder and can create it. NextFileNumber scans a folder for
 * "<digits>.vorlx" files, and RecordFilePath builds names through RecordNumberText.
 */
#include "record/record_folder.h"

#include "platform/app_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kExtension[] = ".vorlx";
// sizeof counts the terminating NUL, so the length is 6.
constexpr std::size_t kExtensionLength = sizeof kExtension - 1;

bool IsDirectory(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a directory counts as a directory.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool HasRecordExtension(const char* name, std::size_t length) {
  // Case-insensitive like the file systems record folders come from (a FAT
  // stick may hold "005.VORLX", which would be the same file as "005.vorlx").
  return length >= kExtensionLength && strncasecmp(name + length - kExtensionLength, kExtension, kExtensionLength) == 0;
}

}  // namespace

std::string WithTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/' && folder[folder.size() - 2] == '/') folder.pop_back();
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

std::string WithoutTrailingSlash(std::string folder) {
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

bool FolderExists(const std::string& path, bool create) {
  // Empty and relative paths are refused before the slashes are stripped.
  if (path.empty() || path[0] != '/') return false;
  const std::string folder = WithoutTrailingSlash(path);
  // "/" and "///" both strip to "", which is the root.
  if (folder.empty()) return true;  // the bare root
  if (IsDirectory(folder)) return true;
  if (!create) return false;
  // mkdir makes only the last component and fails when the parent is missing. The mode is subject
  // to the umask. If something appeared at the path meanwhile (EEXIST), it counts only when it is
  // a directory.
  if (mkdir(folder.c_str(), 0777) == 0) return true;
  return errno == EEXIST && IsDirectory(folder);
}

int NextFileNumber(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return -1;
  const std::string dirPath = WithTrailingSlash(folder);
  DIR* dir = opendir(dirPath.c_str());
  int largest = -1;
  // A folder that is missing or cannot be opened gives 0, not -1.
  if (dir == nullptr) return 0;
  while (const dirent* entry = readdir(dir)) {
    const std::size_t length = std::strlen(entry->d_name);
    if (!HasRecordExtension(entry->d_name, length)) continue;
    const std::size_t baseLength = length - kExtensionLength;
    bool digits = true;
    long long value = 0;
    for (std::size_t i = 0; i < baseLength && digits; ++i) {
      const char c = entry->d_name[i];
      if (c < '0' || c > '9') {
        digits = false;
      } else if (value <= INT_MAX) {
        value = value * 10 + (c - '0');
      }
    }
    if (!digits || value >= INT_MAX) continue;
    bool isDir = entry->d_type == DT_DIR;
    // Some file systems report DT_UNKNOWN, and links need stat to see what they point to.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) isDir = IsDirectory(dirPath + entry->d_name);
    if (isDir) continue;
    if (value > largest) largest = static_cast<int>(value);
  }
  closedir(dir);
  return largest + 1;
}

std::string RecordNumberText(int number) {
  char text[16];
  // E.g. 5 gives "005" and 1234 gives "1234".
  std::snprintf(text, sizeof text, number < 1000 ? "%03d" : "%d", number);
  return text;
}

std::string RecordFilePath(const std::string& folder, int number) {
  // `folder` must already end with '/'.
  return folder + RecordNumberText(number) + kExtension;
}

std::string DefaultRecordFolder(const std::string& documentsFolder) {
  return documentsFolder + "ミルテカ/";
}

std::string DefaultRecordFolder(const CAppDir& dirs) {
  // An unknown documents folder gives "" instead of the relative "ミルテカ/".
  return dirs.DocumentsFolder().empty() ? std::string() : DefaultRecordFolder(dirs.DocumentsFolder());
}

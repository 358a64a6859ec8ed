/*
 * Picks and checks the folder where a single-instance socket named by `name` will live.
 * InstanceFolderProblem returns empty for a usable folder, otherwise one message for the first
 * failed check, in this order: absolute, exists, is a folder, owned by `uid`, mode, not writable
 * by group or others, socket path short enough. ChooseInstanceFolder tries XDG_RUNTIME_DIR with
 * the exact 0700 rule, then a fixed folder below XDG_DATA_HOME or HOME/.local/share, created first
 * and checked without that rule.
 */
#include "platform/instance_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/ui_text.h"

namespace {

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

bool IsAbsolute(const std::optional<std::string>& path) { return path && !path->empty() && path->front() == '/'; }

// Creates the missing levels below an existing ancestor, each private.
void CreatePrivateLevels(const std::string& folder) {
  // The search starts at index 1 to skip the root; each prefix ending in a slash is made with mode
  // 0700, and mkdir failures, such as existing levels, are ignored. The trailing slash makes the
  // last level get created too.
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
}

}  // namespace

std::string InstanceFolderProblem(const std::string& folder, const std::string& name, uid_t uid,
                                  bool exact0700) {
  const std::string shown = WithSlash(folder);
  struct stat info {};
  if (folder.empty() || folder.front() != '/')
    return WithArg(UiText("CSingleInstance", "フォルダー %1 は絶対パスではありません"), shown);
  if (::stat(folder.c_str(), &info) != 0)
    return WithArg(UiText("CSingleInstance", "フォルダー %1 がありません: "), shown) + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return WithArg(UiText("CSingleInstance", "%1 はフォルダーではありません"), shown);
  if (info.st_uid != uid)
    return WithArg(UiText("CSingleInstance", "フォルダー %1 は他のユーザーのものです"), shown);
  // 07777 includes setuid, setgid and sticky bits, so any of them also fails the exact check.
  if (exact0700 && (info.st_mode & 07777) != 0700)
    return WithArg(UiText("CSingleInstance", "フォルダー %1 のアクセス権が 0700 ではありません"), shown);
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return WithArg(UiText("CSingleInstance", "フォルダー %1 には他のユーザーも書き込めます"), shown);
  // Counts the folder with its slash, the name and ".sock", e.g. 15 + 6 + 5 = 26 bytes.
  if (shown.size() + name.size() + std::strlen(".sock") > kMaxSocketPathBytes)
    return WithArg(UiText("CSingleInstance", "フォルダー %1 のパスが長すぎます"), shown);
  return {};
}

std::string ChooseInstanceFolder(const CAppDir::EnvLookup& env, uid_t uid, const std::string& name,
                                 std::string& why) {
  why.clear();
  if (const auto runtime = env("XDG_RUNTIME_DIR"); IsAbsolute(runtime)) {
    const std::string problem = InstanceFolderProblem(*runtime, name, uid, true);
    if (problem.empty()) return WithSlash(*runtime);
    // The runtime folder's problem is kept, ended by a newline, while the data folder is tried.
    why = problem + "\n";
  }
  std::string data;
  if (const auto home = env("XDG_DATA_HOME"); IsAbsolute(home))
    data = WithSlash(*home);
  else if (const auto user = env("HOME"); IsAbsolute(user))
    data = WithSlash(*user) + ".local/share/";
  if (data.empty()) {
    why += UiText("CSingleInstance", "ホームフォルダーが分かりません");
    return {};
  }
  data += "OstrelApps/KarvoUnit/";
  CreatePrivateLevels(data);
  const std::string problem = InstanceFolderProblem(data, name, uid, false);
  if (problem.empty()) {
    // Earlier messages are dropped once the data folder passes.
    why.clear();
    return data;
  }
  why += problem;
  return {};
}

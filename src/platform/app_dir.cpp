/*
 * Finds the program's folders on a POSIX system from an environment lookup, the user database and
 * /proc. Init works out the program path, then the home folder, which the data, config and
 * documents lookups build on. An XDG variable is used only when it holds an absolute path. Every
 * folder found gets a trailing slash.
 */
#include "platform/app_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// Appends '/' when it is missing; an empty string becomes "/".
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Only a set, non-empty value starting with '/' counts, so relative values are ignored.
bool IsAbsolute(const std::optional<std::string>& path) {
  return path && !path->empty() && path->front() == '/';
}

// HOME comes first, then the passwd entry of the real user ID; the result is empty when neither is
// absolute.
std::string HomeFolder(const CAppDir::EnvLookup& env) {
  if (auto home = env("HOME"); IsAbsolute(home)) return *home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr &&
                                             pw->pw_dir[0] == '/')
    return pw->pw_dir;
  return {};
}

// The normalised absolute form, following links where they exist.
std::string LongForm(const std::string& path) {
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(fs::path(path), ec);
  // On error the path is returned as given.
  return ec ? path : full.string();
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file: a quoted path,
// absolute or starting with "$HOME/".
std::optional<std::string> DocumentsFromUserDirs(const fs::path& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  std::optional<std::string> found;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    // Leading blanks are allowed, and lines for other keys are skipped.
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    // Trailing blanks and a carriage return are cut before the quotes are stripped.
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // e.g. "$HOME/Docs" with home /home/u becomes /home/u/Docs; the line is skipped when no home
    // is known.
    if (value.rfind("$HOME", 0) == 0) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    }
    if (!value.empty() && value.front() == '/') found = value;  // the last line wins
  }
  return found;
}

std::string FindDocuments(const CAppDir::EnvLookup& env, const std::string& home) {
  // The variable comes first, then user-dirs.dirs in the config home, then home/Documents; the
  // result is empty without a home.
  if (auto direct = env("XDG_DOCUMENTS_DIR"); IsAbsolute(direct)) return WithSlash(*direct);
  fs::path configHome;
  if (auto config = env("XDG_CONFIG_HOME"); IsAbsolute(config))
    configHome = *config;
  else if (!home.empty())
    configHome = fs::path(home) / ".config";
  if (!configHome.empty()) {
    if (auto docs = DocumentsFromUserDirs(configHome / "user-dirs.dirs", home))
      return WithSlash(*docs);
  }
  if (home.empty()) return {};
  return WithSlash(home + "/Documents");
}

std::string FindTemp(const CAppDir::EnvLookup& env) {
  // TMPDIR is made canonical; otherwise /tmp/ is used.
  if (auto tmp = env("TMPDIR"); IsAbsolute(tmp)) return WithSlash(LongForm(*tmp));
  return "/tmp/";
}

std::string FindProgramPath() {
  std::error_code ec;
  // The result is empty when the link cannot be read.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

// Creates each missing level in turn; true when the folder exists afterwards.
bool CreateLevels(const fs::path& base, const std::vector<std::string_view>& levels,
                  bool create) {
  // Creation errors are ignored, and the final is_directory check gives the answer; without create
  // this only tests whether the folder exists.
  std::error_code ec;
  fs::path folder = base;
  if (create) fs::create_directories(base, ec);
  for (const auto level : levels) {
    folder /= fs::path(std::string(level));
    if (create) fs::create_directory(folder, ec);
  }
  return fs::is_directory(folder, ec);
}

}  // namespace

std::optional<std::string> CAppDir::ProcessEnv(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void CAppDir::Init(bool createDataFolder, std::string_view makerFolder, std::string_view appFolder) {
  Init(createDataFolder, makerFolder, appFolder, &CAppDir::ProcessEnv);
}

void CAppDir::Init(bool createDataFolder, std::string_view makerFolder,
                   std::string_view appFolder, const EnvLookup& env) {
  // The program folder keeps its trailing slash and is empty when the path has no slash.
  m_programPath = FindProgramPath();
  m_programFolder.clear();
  if (const auto slash = m_programPath.rfind('/'); slash != std::string::npos)
    m_programFolder = m_programPath.substr(0, slash + 1);

  const std::string home = HomeFolder(env);
  // Reset, so a repeated Init does not keep old values.
  m_dataFolder.clear();
  m_dataFolderReady = false;

  std::vector<std::string_view> levels;
  for (const auto name : {makerFolder, appFolder}) {
    // A name is one folder level; anything that could leave the data home is refused.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
      continue;
    levels.push_back(name);
  }
  std::string dataHome;
  if (auto xdg = env("XDG_DATA_HOME"); IsAbsolute(xdg))
    dataHome = *xdg;
  else if (!home.empty())
    dataHome = home + "/.local/share";
  // There is no data folder without a data home or at least one valid name.
  if (!dataHome.empty() && !levels.empty()) {
    const bool ready = CreateLevels(dataHome, levels, createDataFolder);
    // Without creation the path is still set, and ready tells whether it exists; a failed creation
    // leaves the folder empty.
    if (ready || !createDataFolder) {
      fs::path folder(dataHome);
      for (const auto level : levels) folder /= fs::path(std::string(level));
      // Normalised lexically, e.g. "a//b" becomes "a/b".
      m_dataFolder = WithSlash(folder.lexically_normal().string());
      m_dataFolderReady = ready;
    }
  }

  m_tempFolder = FindTemp(env);
  m_documentsFolder = FindDocuments(env, home);
}

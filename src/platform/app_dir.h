#pragma once
// The program's folders: where it runs from, its per-user data folder, the
// temporary folder and the user's documents folder. Every folder is an
// absolute POSIX path ending in '/', or empty when it cannot be found.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CAppDir {
 public:
  // Looks up an environment variable; nullopt when it is not set.
  using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

  CAppDir() = default;
  virtual ~CAppDir() = default;

  // Fills every folder from the process environment. The data folder
  // (XDG data home + maker + app) is created, level by level, only when
  // createDataFolder is set and a maker or app name is given.
  void Init(bool createDataFolder, std::string_view makerFolder, std::string_view appFolder);
  // The same with an injected environment (tests).
  void Init(bool createDataFolder, std::string_view makerFolder, std::string_view appFolder,
            const EnvLookup& env);

  const std::string& ProgramPath() const { return m_programPath; }
  const std::string& ProgramFolder() const { return m_programFolder; }
  const std::string& DataFolder() const { return m_dataFolder; }
  bool DataFolderReady() const { return m_dataFolderReady; }
  const std::string& TempFolder() const { return m_tempFolder; }
  const std::string& DocumentsFolder() const { return m_documentsFolder; }

  // The process environment, as Init uses it.
  static std::optional<std::string> ProcessEnv(std::string_view name);

 private:
  std::string m_programPath;
  std::string m_programFolder;
  std::string m_dataFolder;
  bool m_dataFolderReady = false;
  std::string m_tempFolder;
  std::string m_documentsFolder;
};

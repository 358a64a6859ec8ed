#pragma once
// A fresh temporary folder for one test, removed with everything in it afterwards.
#include <filesystem>
#include <string>

class CTempDir {
 public:
  CTempDir();
  ~CTempDir();
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  // The folder as text with a trailing '/', the form folder settings use.
  std::string Folder() const { return m_path.string() + "/"; }

 private:
  std::filesystem::path m_path;
};

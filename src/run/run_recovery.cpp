#include "run/run_recovery.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "imaging/dev_img_export.h"
#include "record/vorl_file.h"

namespace fs = std::filesystem;

namespace {

bool IsRecordName(const std::string& name) {
  constexpr std::string_view kExt = ".vorlx";
  if (name.size() <= kExt.size() || !name.ends_with(kExt)) return false;
  return std::all_of(name.begin(), name.end() - static_cast<long>(kExt.size()),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::string> RunsWithoutPicture(const std::string& folder,
                                            const std::vector<std::string>& tried) {
  std::vector<std::string> found;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return found;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (!IsRecordName(name) || !entry.is_regular_file(error)) continue;
    const std::string path = folder + name;
    if (std::find(tried.begin(), tried.end(), path) != tried.end()) continue;
    if (HasExportedPictures(path)) continue;  // NNN.jpg, or the sections of a long run
    CVorlFile file;
    if (!file.Open(path)) continue;  // nothing to make a picture from
    if (file.Header().m_usableLines <= 0) continue;  // under a millimetre: no picture by design
    found.push_back(path);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> LoadTriedRuns(const std::string& listPath) {
  std::vector<std::string> paths;
  std::ifstream in(listPath);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) paths.push_back(line);
  return paths;
}

bool AddTriedRun(const std::string& listPath, const std::string& recordPath) {
  std::ofstream out(listPath, std::ios::app);
  out << recordPath << '\n';
  out.flush();
  return static_cast<bool>(out);
}

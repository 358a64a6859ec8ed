/*
 * Finds the label module library, loads it with dlopen and calls its entry point to get an
 * IVorlxLabels object. The candidate paths come from Candidates: only the path set through
 * VorlxSetLabelsModule when one is set, otherwise the folder of the running program and then the
 * build-time folders. The first path that exists is the only one loaded. A load or entry-point
 * failure ends the search with a reason rather than trying the next path.
 */
#include "labels_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

std::string& ModuleOverride() {
  static std::string path;
  return path;
}

constexpr const char kModuleName[] = "libvorlx_labels.so";

std::vector<std::string> Candidates() {
  if (!ModuleOverride().empty()) return {ModuleOverride()};
  std::vector<std::string> paths;
  std::error_code ec;
  // /proc/self/exe gives the program's own path on Linux. If it cannot be read, only the install
  // folder is left, when one is defined.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    paths.push_back((self.parent_path() / kModuleName).string());
#ifdef VORLX_LABELS_RELATIVE_DIR
    paths.push_back((self.parent_path() / VORLX_LABELS_RELATIVE_DIR / kModuleName).string());
#endif
  }
#ifdef VORLX_LABELS_INSTALL_DIR
  paths.push_back(std::string(VORLX_LABELS_INSTALL_DIR) + "/" + kModuleName);
#endif
  return paths;
}

}  // namespace

void VorlxSetLabelsModule(const std::string& path) { ModuleOverride() = path; }

std::unique_ptr<IVorlxLabels> VorlxLoadLabels(std::string* reason) {
  std::string tried;
  for (const std::string& path : Candidates()) {
    // Paths that do not exist are gathered into the "looked in" list of the final message.
    if (::access(path.c_str(), F_OK) != 0) {
      tried += (tried.empty() ? "" : ", ") + path;
      continue;
    }
    // Kept loaded for the rest of the process: Qt does not like to be unloaded.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      *reason = std::string("cannot load the label module: ") + ::dlerror();
      return nullptr;
    }
    auto* open = reinterpret_cast<IVorlxLabels* (*)(char*, int)>(::dlsym(module, kVorlxLabelsEntry));
    if (!open) {
      *reason = "the label module " + path + " has no entry point";
      return nullptr;
    }
    char why[256] = "";
    // The module writes its reason into the buffer, which is bounded by the size passed.
    std::unique_ptr<IVorlxLabels> labels(open(why, sizeof why));
    if (!labels) *reason = std::string("label module: ") + why;
    return labels;
  }
  *reason = "the label module " + std::string(kModuleName) + " is not installed (looked in " + tried + ")";
  return nullptr;
}

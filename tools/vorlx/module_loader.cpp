/*
 * Shared lookup for vorlx's modules. It searches the override path or the standard candidate
 * folders for fileName, loads the first file that exists with dlopen and returns the address of
 * the named entry symbol, which the caller casts to the entry's function type. The library handle
 * is never closed, so the module stays in the process. A failed load or a missing symbol returns
 * null with a reason instead of trying later paths.
 */
#include "module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

std::vector<std::string> Candidates(const char* fileName, const std::string& overridePath) {
  if (!overridePath.empty()) return {overridePath};
  std::vector<std::string> paths;
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    paths.push_back((self.parent_path() / fileName).string());
#ifdef VORLX_LABELS_RELATIVE_DIR
    paths.push_back((self.parent_path() / VORLX_LABELS_RELATIVE_DIR / fileName).string());
#endif
  }
#ifdef VORLX_LABELS_INSTALL_DIR
  paths.push_back(std::string(VORLX_LABELS_INSTALL_DIR) + "/" + fileName);
#endif
  return paths;
}

}  // namespace

void* VorlxModuleEntry(const char* fileName, const char* entry, const std::string& overridePath, std::string* reason) {
  std::string tried;
  for (const std::string& path : Candidates(fileName, overridePath)) {
    if (::access(path.c_str(), F_OK) != 0) {
      tried += (tried.empty() ? "" : ", ") + path;
      continue;
    }
    // RTLD_NOW resolves every symbol at load, so unresolved ones fail here rather than at first
    // call. RTLD_LOCAL keeps the module's symbols out of the global namespace.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      *reason = std::string("cannot load ") + fileName + ": " + ::dlerror();
      return nullptr;
    }
    void* symbol = ::dlsym(module, entry);
    if (!symbol) *reason = "the module " + path + " has no entry point";
    return symbol;
  }
  *reason = "the module " + std::string(fileName) + " is not installed (looked in " + tried + ")";
  return nullptr;
}

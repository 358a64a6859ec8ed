/*
 * Loads the report library through VorlxModuleEntry and calls its entry point with a 256-byte
 * reason buffer. The returned object goes into a unique_ptr, so the caller deletes it. A path set
 * through VorlxSetReportModule replaces the search.
 */
#include "report_loader.h"

#include "module_loader.h"

namespace {
std::string& ModuleOverride() {
  static std::string path;
  return path;
}
}  // namespace

void VorlxSetReportModule(const std::string& path) { ModuleOverride() = path; }

std::unique_ptr<IVorlxReport> VorlxLoadReport(std::string* reason) {
  void* entry = VorlxModuleEntry("libvorlx_report.so", kVorlxReportEntry, ModuleOverride(), reason);
  if (!entry) return nullptr;
  auto* open = reinterpret_cast<IVorlxReport* (*)(char*, int)>(entry);
  char why[256] = "";
  std::unique_ptr<IVorlxReport> report(open(why, sizeof why));
  if (!report) *reason = std::string("report module: ") + why;
  return report;
}

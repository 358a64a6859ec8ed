#pragma once
// Loads the report module for vorlx report (see report_module.h).
#include <memory>
#include <string>

#include "report_module.h"

// Where the module is looked for: the set path if any; else beside vorlx, then the installed folder.
void VorlxSetReportModule(const std::string& path);

// The report module, or null with `reason` set.
std::unique_ptr<IVorlxReport> VorlxLoadReport(std::string* reason);

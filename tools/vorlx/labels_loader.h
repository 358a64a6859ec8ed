#pragma once
// Loads the label module for vorlx export (see labels_module.h).
#include <memory>
#include <string>

#include "labels_module.h"

// Where the module is looked for: the set path if any; else beside the vorlx program, then in
// the installed library folder.
void VorlxSetLabelsModule(const std::string& path);

// The label source, or null with `reason` set.
std::unique_ptr<IVorlxLabels> VorlxLoadLabels(std::string* reason);

#pragma once
// Finds and loads one of vorlx's Qt modules: the set path if any; else beside the vorlx program,
// then in the installed library folder. A module stays loaded for the rest of the process (Qt
// does not like to be unloaded).
#include <string>

// The module's entry point `entry`, or null with `reason` set.
void* VorlxModuleEntry(const char* fileName, const char* entry, const std::string& overridePath, std::string* reason);

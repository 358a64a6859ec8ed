#pragma once
// Rules for the record folder and the names of the record files in it.
// Folders are absolute POSIX paths; stored folder paths end with '/'.
#include <string>

// True when `path` names an existing folder ('/' alone always does); a
// trailing '/' is ignored. With `create`, a missing folder is created when its
// parent exists (only the last component is made). Relative paths are refused.
bool FolderExists(const std::string& path, bool create);

// One more than the largest number among the "<digits>.vorlx" files in the
// folder (0 when there is none); -1 when the folder is not an absolute path.
// Names whose number would not leave room for a next one are not counted.
int NextFileNumber(const std::string& folder);

// "%03d" below 1000, "%d" from 1000 on.
std::string RecordNumberText(int number);
// folder + number text + ".vorlx"
std::string RecordFilePath(const std::string& folder, int number);

class CAppDir;

// "<documents>/ミルテカ/"; `documentsFolder` ends with '/'.
std::string DefaultRecordFolder(const std::string& documentsFolder);
// The same under the user's documents folder ("" when that is unknown).
std::string DefaultRecordFolder(const CAppDir& dirs);

// The folder with exactly one trailing '/' ("/" stays "/").
std::string WithTrailingSlash(std::string folder);
// The folder without its trailing '/' ("" for "/").
std::string WithoutTrailingSlash(std::string folder);

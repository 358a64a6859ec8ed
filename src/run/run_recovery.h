#pragma once
// Runs cut short by a crash or a power cut leave a record file without its
// developed image. At start-up such files in the save folder get their
// pictures made. A file is taken once: its path goes to a list of tried files
// in the per-user data folder before its export starts, so a file that makes
// the export fail (or crash) is not tried at every start.
#include <string>
#include <vector>

// "<digits>.vorlx" files of `folder` (ending in '/') with at least one whole
// millimetre of lines and no JPEG beside them, not in `tried`; sorted by name.
std::vector<std::string> RunsWithoutPicture(const std::string& folder,
                                            const std::vector<std::string>& tried);

// The list file: one record path a line. A missing file is an empty list.
std::vector<std::string> LoadTriedRuns(const std::string& listPath);
bool AddTriedRun(const std::string& listPath, const std::string& recordPath);

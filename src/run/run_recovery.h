#pragma once
// Runs cut short by a crash or a power cut leave a record file without its
// developed image. At start-up such files in the save folder get their
// pictures made. A journal in the per-user data folder notes "started PATH"
// before each export and "done PATH" after it ends (made or failed with a
// notice). A run whose export was started twice without ending (the program
// died in it both times) is not tried again, so a file that crashes the export
// cannot crash every start; it is named at each start instead. A run whose
// rebuild was cut short once is simply tried again.
#include <string>
#include <vector>

// "<digits>.vorlx" files of `folder` (ending in '/') with at least one whole
// millimetre of lines and no JPEG beside them, not in `skip`; sorted by name.
std::vector<std::string> RunsWithoutPicture(const std::string& folder,
                                            const std::vector<std::string>& skip);

// What the journal says of each record path it names.
struct SRecoveryJournal {
  std::vector<std::string> done;     // the export ended since it was last started
  std::vector<std::string> givenUp;  // started twice without ending
  std::vector<std::string> Skip() const;
};

// A missing file is an empty journal. Lines of older programs (a bare path,
// written before the export) count as one start.
SRecoveryJournal LoadRecoveryJournal(const std::string& listPath);
// The paths not to try again: done or given up.
std::vector<std::string> LoadTriedRuns(const std::string& listPath);
// Notes "started PATH" (before the export) and "done PATH" (after it); each
// line reaches the disk before the call returns.
[[nodiscard]] bool AddTriedRun(const std::string& listPath, const std::string& recordPath);
[[nodiscard]] bool NoteRecoveryDone(const std::string& listPath, const std::string& recordPath);
// The given-up runs among `folder`'s runs that still have no picture, sorted.
std::vector<std::string> GivenUpRuns(const std::string& folder, const std::string& listPath);

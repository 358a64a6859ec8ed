/*
 * Finds record files in a save folder that still lack an exported picture, and keeps an
 * append-only journal of recovery exports. RunsWithoutPicture filters the folder by name, by
 * existing pictures, by whether the header opens and by usable lines. The journal lines "started"
 * and "done" are appended and synced one at a time, and LoadRecoveryJournal folds them per path so
 * that the latest lines decide. Skip joins done and given-up paths into the skip list that
 * RunsWithoutPicture takes, and GivenUpRuns reports given-up paths that still have no picture.
 */
#include "run/run_recovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

#include "imaging/dev_img_export.h"
#include "record/vorl_file.h"

namespace fs = std::filesystem;

namespace {

bool IsRecordName(const std::string& name) {
  constexpr std::string_view kExt = ".vorlx";
  // The stem must be one or more digits: ".vorlx" alone fails the size check, and "12a.vorlx"
  // fails the digit test, while "007.vorlx" passes.
  if (name.size() <= kExt.size() || !name.ends_with(kExt)) return false;
  return std::all_of(name.begin(), name.end() - static_cast<long>(kExt.size()),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::string> RunsWithoutPicture(const std::string& folder,
                                            const std::vector<std::string>& skip) {
  std::vector<std::string> found;
  std::error_code error;
  // The error_code form makes a missing or unreadable folder give an empty list instead of
  // throwing.
  fs::directory_iterator it(folder, error);
  if (error) return found;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (!IsRecordName(name) || !entry.is_regular_file(error)) continue;
    // The folder is joined as given, so it must end in '/' for these paths to match the ones in
    // `skip` and in the journal.
    const std::string path = folder + name;
    if (std::find(skip.begin(), skip.end(), path) != skip.end()) continue;
    if (HasExportedPictures(path)) continue;  // NNN.jpg, or the sections of a long run
    CVorlFile file;
    if (!file.Open(path)) continue;  // nothing to make a picture from
    if (file.Header().m_usableLines <= 0) continue;  // under a millimetre: no picture by design
    found.push_back(path);
  }
  // Directory order is unspecified, so sorting makes the list come out in name order.
  std::sort(found.begin(), found.end());
  return found;
}

namespace {

constexpr std::string_view kStarted = "started ";
constexpr std::string_view kDone = "done ";

bool AppendLine(const std::string& listPath, const std::string& line) {
  // O_APPEND puts each note at the end even if the file was written since, and 0600 makes a new
  // journal private to the user.
  const int fd = ::open(listPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string text = line + '\n';
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // The note must outlive a crash in the very export that follows.
  const bool synced = ::fsync(fd) == 0;
  // The descriptor is closed even after a failed write, and the call succeeds only if the write,
  // the sync and the close all did.
  return ::close(fd) == 0 && written && synced;
}

}  // namespace

std::vector<std::string> SRecoveryJournal::Skip() const {
  std::vector<std::string> paths = done;
  paths.insert(paths.end(), givenUp.begin(), givenUp.end());
  return paths;
}

SRecoveryJournal LoadRecoveryJournal(const std::string& listPath) {
  struct SState {
    int starts = 0;
    bool done = false;
  };
  std::map<std::string, SState> runs;
  std::ifstream in(listPath);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(kStarted)) {
      // A new start clears an earlier "done", so a path counts as done only if nothing started it
      // again after its last "done".
      SState& state = runs[line.substr(kStarted.size())];
      ++state.starts;
      state.done = false;
    } else if (line.starts_with(kDone)) {
      // A "done" also resets the start count, so one start after it does not give the path up. For
      // example, started, started, done, started gives starts 1 and not done, so the path is tried
      // again.
      runs[line.substr(kDone.size())] = SState{0, true};
    } else if (line.starts_with('/')) {
      SState& state = runs[line];
      ++state.starts;
      state.done = false;
    }
  }
  SRecoveryJournal journal;
  // std::map iterates in path order, so both lists are sorted. A path with one unfinished start
  // lands in neither list and is retried.
  for (const auto& [path, state] : runs) {
    if (state.done)
      journal.done.push_back(path);
    else if (state.starts >= 2)
      journal.givenUp.push_back(path);
  }
  return journal;
}

std::vector<std::string> LoadTriedRuns(const std::string& listPath) {
  return LoadRecoveryJournal(listPath).Skip();
}

bool AddTriedRun(const std::string& listPath, const std::string& recordPath) {
  return AppendLine(listPath, std::string(kStarted) + recordPath);
}

bool NoteRecoveryDone(const std::string& listPath, const std::string& recordPath) {
  return AppendLine(listPath, std::string(kDone) + recordPath);
}

std::vector<std::string> GivenUpRuns(const std::string& folder, const std::string& listPath) {
  const std::vector<std::string> givenUp = LoadRecoveryJournal(listPath).givenUp;
  std::vector<std::string> named;
  // An empty skip list lets every picture-less run through, so only given-up paths that still need
  // a picture are named.
  for (const std::string& path : RunsWithoutPicture(folder, {}))
    if (std::find(givenUp.begin(), givenUp.end(), path) != givenUp.end()) named.push_back(path);
  return named;
}

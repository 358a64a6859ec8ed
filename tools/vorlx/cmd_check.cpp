// vorlx check [--progress] FILE...: header, trailing partial record and depth tags of each file.
#include <cstdint>
#include <ostream>

#include "command.h"
#include "record/vorl_check.h"

namespace {

// At most one line a second on stderr, the first after a second: a quick check says nothing.
class CCheckProgress {
 public:
  // m_last starts at the construction time, so the first line can come only a full interval after
  // the object is made. A check that ends within a second prints nothing. m_file is held by
  // reference, so the string passed in must live as long as this object is called; RunCheck passes
  // an element of its own files vector.
  CCheckProgress(std::ostream& err, const std::string& file)
      : m_err(err), m_file(file), m_last(VorlxClock().NowMs()) {}
  void operator()(std::int64_t checked, std::int64_t total) {
    const std::uint64_t now = VorlxClock().NowMs();
    // now - m_last is unsigned. A line goes out once at least kIntervalMs have passed since the
    // last line, or since construction.
    if (now - m_last < kIntervalMs) return;
    m_last = now;
    m_err << "vorlx check: " << m_file << ": " << checked << " of " << total << " records ("
          << (total > 0 ? checked * 100 / total : 100) << "%)\n";
    // The flush makes each line appear at once, even on a buffered stream.
    m_err.flush();
  }

 private:
  static constexpr std::uint64_t kIntervalMs = 1000;
  std::ostream& m_err;
  const std::string& m_file;
  std::uint64_t m_last;
};

// Any argument that starts with '-' and is longer than one character must be --progress. A lone
// "-" is taken as a file name. Usage errors return the same code as an unreadable file.
int RunCheck(const VorlxArgs& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> files;
  bool progress = false;
  for (const std::string& arg : args) {
    if (arg == "--progress") {
      progress = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      err << "vorlx check: unknown option \"" << arg << "\"\n";
      return kExitUnreadable;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    err << "vorlx check: no FILE given\n";
    return kExitUnreadable;
  }
  // Both flags are gathered over all files, so one bad file does not stop the others from being
  // checked.
  bool problem = false;
  bool unreadable = false;
  for (const std::string& path : files) {
    VorlCheckProgress report;
    // Without --progress, report stays default-constructed.
    if (progress) report = CCheckProgress(err, path);
    const VorlCheckResult result = CheckVorlFile(path, report);
    // Warnings are printed before the verdict and never change the exit code.
    for (const std::string& warning : result.warnings) VorlxWarning(out, path, warning);
    switch (result.status) {
      case VorlCheckResult::Status::Sound:
        out << path << ": ok\n";
        break;
      case VorlCheckResult::Status::Problem:
        problem = true;
        for (const std::string& finding : result.findings) out << path << ": " << finding << "\n";
        break;
      case VorlCheckResult::Status::Unreadable:
        unreadable = true;
        // Unreadable findings go to err, while problem findings go to out.
        for (const std::string& finding : result.findings) VorlxFileError(err, path, finding);
        break;
    }
  }
  // Unreadable outranks problem: one unreadable file plus one file with problems still returns
  // kExitUnreadable.
  return unreadable ? kExitUnreadable : problem ? kExitProblem : kExitOk;
}

const CVorlxCommand kCheck{"check",
                           "[--progress] FILE...\n"
                           "      reports a header that cannot describe a run (with the field that\n"
                           "      decided it), a trailing partial record, and depth tags that do not\n"
                           "      start at 0 or do not grow by one line step per record. Warns\n"
                           "      (\"FILE: warning: ...\") of what no run writes: a start depth that is\n"
                           "      not a finite number or lies beyond +-2147.483647 m, an impossible run\n"
                           "      date or time, more records than readers take; and of records with\n"
                           "      identical pixels, named by record range (suspected fills: a run fills\n"
                           "      lines the unit's ring overran with copies; truly alike lines look the\n"
                           "      same). --progress: a line on stderr at most once a second while a\n"
                           "      file is read.\n"
                           "      Exit 0 when all files are sound, 1 when a problem was found, 2 when a\n"
                           "      file cannot be read; warnings leave it as it is.",
                           RunCheck};

}  // namespace

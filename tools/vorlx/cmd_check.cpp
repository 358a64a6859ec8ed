// vorlx check FILE...: header, trailing partial record and depth tags of each file.
#include <ostream>

#include "command.h"
#include "record/vorl_check.h"

namespace {

int RunCheck(const VorlxArgs& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> files;
  for (const std::string& arg : args) {
    if (arg.size() > 1 && arg[0] == '-') {
      err << "vorlx check: unknown option \"" << arg << "\"\n";
      return kExitUnreadable;
    }
    files.push_back(arg);
  }
  if (files.empty()) {
    err << "vorlx check: no FILE given\n";
    return kExitUnreadable;
  }
  bool problem = false;
  bool unreadable = false;
  for (const std::string& path : files) {
    const VorlCheckResult result = CheckVorlFile(path);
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
        for (const std::string& finding : result.findings) VorlxFileError(err, path, finding);
        break;
    }
  }
  return unreadable ? kExitUnreadable : problem ? kExitProblem : kExitOk;
}

const CVorlxCommand kCheck{"check",
                           "FILE...\n"
                           "      reports a header that cannot describe a run (with the field that\n"
                           "      decided it), a trailing partial record, and depth tags that do not\n"
                           "      start at 0 or do not grow by one line step per record.\n"
                           "      Exit 0 when all files are sound, 1 when a problem was found, 2 when a\n"
                           "      file cannot be read.",
                           RunCheck};

}  // namespace

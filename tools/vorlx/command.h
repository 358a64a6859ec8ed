#pragma once
// vorlx subcommands. Each cmd_*.cpp registers itself with one line:
//   static const CVorlxCommand kExport{"export", "FILE... write ...", RunExport};
// and is picked up by CMake (cmd_*.cpp).
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/clock.h"

// Exit codes shared by the subcommands.
enum VorlxExit { kExitOk = 0, kExitProblem = 1, kExitUnreadable = 2 };

using VorlxArgs = std::vector<std::string>;
// Runs a subcommand with its arguments (without the subcommand's name).
using VorlxRun = int (*)(const VorlxArgs& args, std::ostream& out, std::ostream& err);

class CVorlxCommand {
 public:
  CVorlxCommand(const char* name, const char* usage, VorlxRun run);
  const char* Name() const { return m_name; }
  const char* Usage() const { return m_usage; }
  VorlxRun Run() const { return m_run; }

  static const std::vector<const CVorlxCommand*>& All();

 private:
  const char* m_name;
  const char* m_usage;  // "ARGS\n  what it does" (first line: arguments)
  VorlxRun m_run;
};

// Whole command line (without the program name) -> exit code.
int VorlxMain(const VorlxArgs& args, std::ostream& out, std::ostream& err);

// "vorlx: FILE: reason" on `err`.
void VorlxFileError(std::ostream& err, const std::string& file, const std::string& reason);
// "FILE: warning: TEXT" on `out`: something a file holds that no run writes. A
// warning never changes a command's exit code.
void VorlxWarning(std::ostream& out, const std::string& file, const std::string& text);

// The clock progress reports read: the steady clock, or the one a test set (nullptr restores it).
const IClock& VorlxClock();
void SetVorlxClock(const IClock* clock);
// True for "-h" / "--help".
bool IsHelpOption(const std::string& arg);

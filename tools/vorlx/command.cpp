/*
 * Keeps a process-wide list of subcommands and sends a command line to one of them. Each
 * CVorlxCommand adds itself to the list in its constructor, so static command objects defined in
 * other files are registered when they are constructed. VorlxMain handles the top-level help and
 * version options, matches the first argument against the registered names and passes the
 * remaining arguments to that command's run function. The file also holds the shared error and
 * warning formatters and the clock that progress reports read, which SetVorlxClock can replace.
 */
#include "command.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "karvo_version.h"

namespace {

// A function-local static is built on first use, so command constructors in other files can push
// into it whatever order the files' statics are initialised in.
std::vector<const CVorlxCommand*>& Registry() {
  static std::vector<const CVorlxCommand*> commands;
  return commands;
}

void PrintUsage(std::ostream& out) {
  out << "usage: vorlx COMMAND [OPTIONS] FILE...\n"
         "Reads record files (.vorlx) of the borehole camera.\n\ncommands:\n";
  // A copy is sorted so the registry keeps its registration order. Usage lists commands in strcmp
  // (byte) order.
  std::vector<const CVorlxCommand*> commands = CVorlxCommand::All();
  std::sort(commands.begin(), commands.end(),
            [](const CVorlxCommand* a, const CVorlxCommand* b) { return std::strcmp(a->Name(), b->Name()) < 0; });
  for (const CVorlxCommand* command : commands) out << "  vorlx " << command->Name() << ' ' << command->Usage() << "\n";
  out << "\n  vorlx --help | vorlx --version | vorlx COMMAND --help\n";
}

}  // namespace

CVorlxCommand::CVorlxCommand(const char* name, const char* usage, VorlxRun run)
    : m_name(name), m_usage(usage), m_run(run) {
  Registry().push_back(this);
}

const std::vector<const CVorlxCommand*>& CVorlxCommand::All() { return Registry(); }

void VorlxWarning(std::ostream& out, const std::string& file, const std::string& text) {
  out << file << ": warning: " << text << "\n";
}

namespace {
const IClock* g_clock = nullptr;
}  // namespace

const IClock& VorlxClock() {
  static const CSteadyClock steady;
  // The pointer is stored but not owned, so a clock passed to SetVorlxClock must outlive its use
  // or be reset with nullptr.
  return g_clock != nullptr ? *g_clock : steady;
}

void SetVorlxClock(const IClock* clock) { g_clock = clock; }

bool IsHelpOption(const std::string& arg) { return arg == "-h" || arg == "--help"; }

void VorlxFileError(std::ostream& err, const std::string& file, const std::string& reason) {
  err << "vorlx: " << file << ": " << reason << "\n";
}

int VorlxMain(const VorlxArgs& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    PrintUsage(err);
    return kExitUnreadable;
  }
  if (IsHelpOption(args[0])) {
    PrintUsage(out);
    return kExitOk;
  }
  if (args[0] == "--version") {
    out << "vorlx " << KARVO_VERSION << "\n";
    return kExitOk;
  }
  // A linear search where the first name that matches wins, so with duplicate names the command
  // registered earlier runs.
  for (const CVorlxCommand* command : CVorlxCommand::All()) {
    if (args[0] != command->Name()) continue;
    const VorlxArgs rest(args.begin() + 1, args.end());
    // "-h" or "--help" anywhere among the command's arguments shows that command's usage instead
    // of running it. For example "vorlx report x.vorlx --help" writes no report and exits 0.
    if (std::any_of(rest.begin(), rest.end(), IsHelpOption)) {
      out << "usage: vorlx " << command->Name() << ' ' << command->Usage() << "\n";
      return kExitOk;
    }
    return command->Run()(rest, out, err);
  }
  err << "vorlx: unknown command \"" << args[0] << "\"\n";
  PrintUsage(err);
  return kExitUnreadable;
}

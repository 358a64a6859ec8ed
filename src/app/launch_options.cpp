/*
 * Pulls the program's own options out of the argument list in one pass, leaving every other
 * argument, in order, for the later command-line parser. Flags are set in the given
 * SLaunchOptions. "--lang" takes its value either separately or after "=", and the value is
 * checked against UiLanguages. Record files are spotted by their extension, and "--view" or any
 * such file switches the viewer on.
 */
#include "app/launch_options.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "karvo_version.h"

namespace {

// Precondition: Is(arg, name) holds. For the separate form, i is moved onto the value, so the
// caller's loop skips it.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
               std::string& value, std::string& error) {
  const std::string& arg = args[i];
  if (arg == name) {
    // An empty next argument counts as missing, while one starting with "-" is taken as the value
    // and then fails the language check.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      error = name + " needs a value";
      return false;
    }
    value = args[++i];
    return true;
  }
  // Here arg starts with name plus "=", so the value is everything after it.
  value = arg.substr(name.size() + 1);  // "--name=value"
  if (value.empty()) {
    error = name + " needs a value";
    return false;
  }
  return true;
}

bool IsRecordFile(const std::string& arg) {
  constexpr std::string_view kExt = ".vorlx";
  // At least one character must come before the extension, and an argument starting with "-" is
  // never a file; "A.VORLX" matches but ".vorlx" does not.
  if (arg.size() <= kExt.size() || arg[0] == '-') return false;
  for (std::size_t i = 0; i < kExt.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(arg[arg.size() - kExt.size() + i])) != kExt[i]) return false;
  return true;
}

bool Is(const std::string& arg, const std::string& name) {
  // "--lang" and "--lang=ja" match, but "--language" does not.
  return arg == name || arg.rfind(name + "=", 0) == 0;
}

}  // namespace

const std::vector<std::string>& UiLanguages() {
  static const std::vector<std::string> languages{"ja", "en"};
  return languages;
}

bool TakeLaunchOptions(std::vector<std::string>& args, SLaunchOptions& options, std::string& error) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help and version only set flags; parsing goes on and can still fail on a later bad "--lang".
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (Is(arg, "--lang")) {
      std::string value;
      if (!TakeValue(args, i, "--lang", value, error)) return false;
      const auto& known = UiLanguages();
      // The match is exact and case sensitive, so "EN" is refused.
      if (std::find(known.begin(), known.end(), value) == known.end()) {
        error = "--lang: unknown language \"" + value + "\" (ja or en)";
        return false;
      }
      options.language = value;
    } else if (arg == "--view") {
      options.view = true;
    } else {
      // A record file is both noted and kept for the command line.
      if (IsRecordFile(arg)) options.viewFiles.push_back(arg);
      rest.push_back(arg);
    }
  }
  if (options.view) {
    // With --view every plain argument is a file to show, whatever its name.
    options.viewFiles.clear();
    for (const std::string& arg : rest)
      if (!arg.empty() && arg[0] != '-') options.viewFiles.push_back(arg);
  }
  // A record file given without "--view" turns the viewer on.
  if (!options.viewFiles.empty()) options.view = true;
  args = std::move(rest);
  return true;
}

std::string KarvoUsage() {
  return "usage: karvo [--sim [--sim-trace FILE] [--sim-faults PLAN]] [--lang ja|en]\n"
         "       karvo --view [FILE.vorlx...] [--lang ja|en]\n"
         "       karvo --help | --version\n"
         "\n"
         "Operator program of the borehole-camera measuring unit.\n"
         "\n"
         "options:\n"
         "  --sim              drive the built-in simulated unit instead of the USB unit\n"
         "  --sim-trace FILE   with --sim: write every transfer to FILE, one JSON object a line\n"
         "  --sim-faults PLAN  with --sim: switch the simulated unit's faults at set times;\n"
         "                     PLAN is a comma-separated list of FAULT[=VALUE][@TIME][+DURATION],\n"
         "                     e.g. unplug@20s,replug@25s or refuse=0x81@30s+2s (see karvo(1));\n"
         "                     faults: unplug replug refuse reject timeout short-reads\n"
         "                     frozen-heartbeat corrupt-status fast-lines capture-not-ready\n"
         "                     wrong-model winch-alarm mains-off battery-low\n"
         "  --lang LANG        language of the screen and dialogs: ja (default) or en\n"
         "  --view [FILE...]   open the record viewer (no unit needed) with these record\n"
         "                     files; record files given alone open it too; on the\n"
         "                     operator screen: key F4 or the button \"記録表示(F4)\"\n"
         "  -h, --help         print this text and exit\n"
         "  --version          print the version and exit\n"
         "\n"
         "service switches (for service technicians):\n"
         "  -m::qwel           maintenance mode: the encoder setup and its calibration\n"
         "  -dbg:up            developer mode (maintenance mode too): motor test, signal setup,\n"
         "                     motor speed display; with --sim, Ctrl+Shift+F opens the fault panel\n"
         "                     and Ctrl+Shift+U unplugs and plugs the simulated unit\n"
         "                     (both switches may also be written with \"/\": /m::qwel, /dbg:up)\n";
}

std::string KarvoVersionText() { return std::string("karvo ") + KARVO_VERSION + "\n"; }

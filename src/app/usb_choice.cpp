/*
 * Walks the arguments once, moving --sim, --sim-trace and --sim-faults (each in the separate or
 * the "=" form) into SUsbChoice and keeping all other arguments in their order. The checks that
 * need --sim run after the loop, so --sim may come after the options that depend on it. On any
 * error args is left as it was, though choice may be partly filled.
 */
#include "app/usb_choice.h"

namespace {

// "--name VALUE" or "--name=VALUE"; false with a message when the value is missing.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
               const char* what, std::string& value, std::string& error) {
  // Called only when arg equals name or starts with name and "=".
  const std::string& arg = args[i];
  if (arg == name) {
    // An empty next argument is refused rather than taken as the value.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      error = name + " needs " + what;
      return false;
    }
    // Pre-incrementing i consumes the value, so the caller's loop skips it.
    value = args[++i];
    return true;
  }
  // Skips the name and the "="; for example "--sim-faults=unplug@20s" gives "unplug@20s".
  value = arg.substr(name.size() + 1);
  if (value.empty()) {
    error = name + " needs " + what;
    return false;
  }
  return true;
}

}  // namespace

bool TakeUsbChoice(std::vector<std::string>& args, SUsbChoice& choice, std::string& error) {
  std::vector<std::string> rest;
  bool traceAsked = false;
  bool faultsAsked = false;
  // A repeated option overwrites the value given earlier.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--sim") {
      choice.simulated = true;
    } else if (arg == "--sim-trace" || arg.rfind("--sim-trace=", 0) == 0) {
      traceAsked = true;
      if (arg == "--sim-trace") {
        if (i + 1 >= args.size() || args[i + 1].empty()) {
          error = "--sim-trace needs a file name";
          return false;
        }
        choice.traceFile = args[++i];
      } else {
        // sizeof counts the terminating null, hence the minus one.
        choice.traceFile = arg.substr(sizeof("--sim-trace=") - 1);
        if (choice.traceFile.empty()) {
          error = "--sim-trace needs a file name";
          return false;
        }
      }
    } else if (arg == "--sim-faults" || arg.rfind("--sim-faults=", 0) == 0) {
      faultsAsked = true;
      if (!TakeValue(args, i, "--sim-faults", "a fault plan, e.g. unplug@20s", choice.faultPlan, error))
        return false;
    } else {
      rest.push_back(arg);
    }
  }
  if (traceAsked && !choice.simulated) {
    error = "--sim-trace traces the simulated unit; give --sim as well";
    return false;
  }
  if (faultsAsked && !choice.simulated) {
    error = "--sim-faults switches faults of the simulated unit; give --sim as well";
    return false;
  }
  args = std::move(rest);
  return true;
}

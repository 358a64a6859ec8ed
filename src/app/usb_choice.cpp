#include "app/usb_choice.h"

bool TakeUsbChoice(std::vector<std::string>& args, SUsbChoice& choice, std::string& error) {
  std::vector<std::string> rest;
  bool traceAsked = false;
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
        choice.traceFile = arg.substr(sizeof("--sim-trace=") - 1);
        if (choice.traceFile.empty()) {
          error = "--sim-trace needs a file name";
          return false;
        }
      }
    } else {
      rest.push_back(arg);
    }
  }
  if (traceAsked && !choice.simulated) {
    error = "--sim-trace traces the simulated unit; give --sim as well";
    return false;
  }
  args = std::move(rest);
  return true;
}

#pragma once
// Which USB the program talks to: the unit through libusb (default) or the
// built-in simulated unit ("--sim"), optionally tracing every transfer to a
// file ("--sim-trace FILE") and switching its faults at set times
// ("--sim-faults PLAN", checked by CUsbBackend::CheckFaultPlan). These options are taken out of the argument list
// before the program's own command line is parsed.
#include <string>
#include <vector>

struct SUsbChoice {
  bool simulated = false;
  std::string traceFile;  // empty: no trace
  std::string faultPlan;  // empty: no faults switched from the start
};

// Removes the options from args and fills choice; false with a message on bad use.
bool TakeUsbChoice(std::vector<std::string>& args, SUsbChoice& choice, std::string& error);

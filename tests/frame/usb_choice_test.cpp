/*
 * Table-driven checks of TakeUsbChoice, which takes the simulator options --sim, --sim-trace and
 * --sim-faults out of an argument list into an SUsbChoice. The arguments it does not use are left
 * in their order. Each case gives the input, whether parsing succeeds, the expected fields and
 * what should remain. On failure an error text is required and the list must come back unchanged.
 */
#include "app/usb_choice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct ChoiceCase {
  const char* name;
  std::vector<std::string> args;
  bool ok;
  bool simulated;
  std::string trace;
  std::vector<std::string> rest;
  // Defaults to empty, so cases without a fault plan can leave it out.
  std::string faults = "";
};

// Keeps test names short and stable (the default prints the object's bytes).
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class UsbChoiceCases : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(UsbChoiceCases, TakesOnlyItsOwnOptions) {
  const ChoiceCase& c = GetParam();
  // A copy, because TakeUsbChoice removes the options it takes from the vector it is given.
  std::vector<std::string> args = c.args;
  SUsbChoice choice;
  std::string error;
  ASSERT_EQ(TakeUsbChoice(args, choice, error), c.ok) << error;
  if (!c.ok) {
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(args, c.args) << "arguments untouched on error";
    return;
  }
  EXPECT_EQ(choice.simulated, c.simulated);
  EXPECT_EQ(choice.traceFile, c.trace);
  EXPECT_EQ(choice.faultPlan, c.faults);
  EXPECT_EQ(args, c.rest);
}

// The cases cover both "--opt value" and "--opt=value" forms, in any order relative to --sim. A
// missing or empty value fails, and so does --sim-trace or --sim-faults without --sim.
INSTANTIATE_TEST_SUITE_P(
    Args, UsbChoiceCases,
    ::testing::Values(
        ChoiceCase{"none", {"/m::qwel"}, true, false, "", {"/m::qwel"}},
        ChoiceCase{"sim", {"--sim", "-dbg:up"}, true, true, "", {"-dbg:up"}},
        ChoiceCase{"trace", {"--sim", "--sim-trace", "t.jsonl"}, true, true, "t.jsonl", {}},
        ChoiceCase{"trace_equals", {"--sim-trace=a b.jsonl", "--sim"}, true, true, "a b.jsonl", {}},
        ChoiceCase{"trace_without_file", {"--sim", "--sim-trace"}, false, false, "", {}},
        ChoiceCase{"trace_empty_equals", {"--sim", "--sim-trace="}, false, false, "", {}},
        ChoiceCase{"trace_without_sim", {"--sim-trace", "t.jsonl"}, false, false, "", {}},
        ChoiceCase{"faults", {"--sim-faults", "unplug@20s", "--sim", "x"}, true, true, "", {"x"}, "unplug@20s"},
        ChoiceCase{"faults_equals", {"--sim", "--sim-faults=refuse=0x81@1s"}, true, true, "", {}, "refuse=0x81@1s"},
        ChoiceCase{"faults_without_plan", {"--sim", "--sim-faults"}, false, false, "", {}},
        ChoiceCase{"faults_empty_equals", {"--sim", "--sim-faults="}, false, false, "", {}},
        ChoiceCase{"faults_without_sim", {"--sim-faults", "unplug"}, false, false, "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

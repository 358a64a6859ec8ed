/*
 * Runs table-driven checks of the command-line parser. Each case feeds its arguments after a
 * program name. It then compares the developer and maintenance flags, the arguments passed on to
 * standard handling with switches marked by a tilde, and the chosen file name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_command_line.h"

namespace {

struct SwitchCase {
  const char* name;
  std::vector<std::string> args;
  int developer;
  int maintenance;
  std::vector<std::string> passedOn;  // arguments that reached the standard handling
  std::string fileName;
};

// Names each case in test output by its name field instead of a dump of the struct's bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class AppCommandLine : public testing::TestWithParam<SwitchCase> {};

TEST_P(AppCommandLine, SetsFlagsAndPassesTheRestOn) {
  const SwitchCase& c = GetParam();
  // The first element stands for the program name, so only the case's own arguments are parsed.
  std::vector<const char*> argv{"karvo"};
  for (const auto& a : c.args) argv.push_back(a.c_str());
  CAppCommandLine line;
  line.Parse(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(line.DeveloperFlag(), c.developer);
  EXPECT_EQ(line.MaintenanceFlag(), c.maintenance);
  std::vector<std::string> passed;
  // The tilde prefix lets one string list record both the text and whether it was a switch; the
  // cases show the leading / or - removed, so "-x" becomes "~x" and "--sim" becomes "~-sim".
  for (const auto& a : line.Arguments()) passed.push_back((a.isSwitch ? "~" : "") + a.text);
  EXPECT_EQ(passed, c.passedOn);
  EXPECT_EQ(line.FileName(), c.fileName);
}

// The cases show these rules. The developer switch also sets the maintenance flag. Switches are
// matched only in lower case, and capitalised switch names are passed on. Any other switch
// starting with a lower-case m or d is swallowed. A path starting with / is a file, not a switch.
// The first non-switch argument becomes the file name.
INSTANTIATE_TEST_SUITE_P(
    Switches, AppCommandLine,
    testing::Values(
        SwitchCase{"None", {}, 0, 0, {}, ""},
        SwitchCase{"MaintenanceSlash", {"/m::qwel"}, 0, 1, {}, ""},
        SwitchCase{"MaintenanceDash", {"-m::qwel"}, 0, 1, {}, ""},
        SwitchCase{"DeveloperSlash", {"/dbg:up"}, 1, 1, {}, ""},
        SwitchCase{"DeveloperDash", {"-dbg:up"}, 1, 1, {}, ""},
        SwitchCase{"CapitalsArePassedOnAndIgnored", {"/M::QWEL", "-DBG:UP"}, 0, 0,
                   {"~M::QWEL", "~DBG:UP"}, ""},
        SwitchCase{"CapitalRestIsSwallowed", {"/m::QWEL", "/dBG:UP"}, 0, 0, {}, ""},
        SwitchCase{"OtherMAndDTextSwallowed", {"/m", "-mode", "/m::qwelx", "-debug", "/d"}, 0, 0,
                   {}, ""},
        SwitchCase{"PlainFileName", {"run01.vorlx"}, 0, 0, {"run01.vorlx"}, "run01.vorlx"},
        SwitchCase{"AbsoluteFileNameIsNotASwitch", {"/media/usb/run01.vorlx", "/dbg:up"}, 1, 1,
                   {"/media/usb/run01.vorlx"}, "/media/usb/run01.vorlx"},
        SwitchCase{"OtherSwitchesKeptInOrder", {"--sim", "a.vorlx", "-x", "b.vorlx"}, 0, 0,
                   {"~-sim", "a.vorlx", "~x", "b.vorlx"}, "a.vorlx"},
        SwitchCase{"BothSwitches", {"-m::qwel", "/dbg:up"}, 1, 1, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

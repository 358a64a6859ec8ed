#include "app/launch_options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct SCase {
  const char* name;
  std::vector<std::string> args;
  bool ok;
  bool help;
  bool version;
  std::string language;
  std::vector<std::string> rest;  // what the program's own command line gets
};

void PrintTo(const SCase& c, std::ostream* out) { *out << c.name; }

class LaunchOptionsTest : public testing::TestWithParam<SCase> {};

TEST_P(LaunchOptionsTest, TakesItsOptionsAndLeavesTheRest) {
  const SCase& c = GetParam();
  std::vector<std::string> args = c.args;
  SLaunchOptions options;
  std::string error;
  ASSERT_EQ(TakeLaunchOptions(args, options, error), c.ok) << error;
  if (!c.ok) {
    EXPECT_NE(error.find("--lang"), std::string::npos) << error;
    EXPECT_EQ(args, c.args) << "a refused command line is left as it was";
    return;
  }
  EXPECT_EQ(options.help, c.help);
  EXPECT_EQ(options.version, c.version);
  EXPECT_EQ(options.language, c.language);
  EXPECT_EQ(args, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchOptionsTest,
    testing::Values(
        SCase{"none", {}, true, false, false, "", {}},
        SCase{"help", {"--help"}, true, true, false, "", {}},
        SCase{"short_help", {"-h"}, true, true, false, "", {}},
        SCase{"version", {"--version"}, true, false, true, "", {}},
        SCase{"lang_en", {"--lang", "en"}, true, false, false, "en", {}},
        SCase{"lang_equals", {"--lang=ja"}, true, false, false, "ja", {}},
        SCase{"others_kept_in_order",
              {"-m::qwel", "--sim", "--lang", "en", "a.vorlx", "/dbg:up"},
              true, false, false, "en", {"-m::qwel", "--sim", "a.vorlx", "/dbg:up"}},
        SCase{"lang_unknown", {"--lang", "de"}, false, false, false, "", {}},
        SCase{"lang_case_matters", {"--lang", "EN"}, false, false, false, "", {}},
        SCase{"lang_missing", {"--sim", "--lang"}, false, false, false, "", {}},
        SCase{"lang_empty", {"--lang", ""}, false, false, false, "", {}},
        SCase{"lang_equals_empty", {"--lang="}, false, false, false, "", {}}),
    [](const testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

TEST(KarvoUsage, NamesEveryOptionAndTheServiceSwitchesUnderTheirOwnHeading) {
  const std::string usage = KarvoUsage();
  for (const char* option : {"--sim", "--sim-trace", "--sim-faults", "--lang", "--help", "--version"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  const std::size_t service = usage.find("\nservice switches");
  ASSERT_NE(service, std::string::npos);
  EXPECT_GT(usage.find("  -m::qwel "), service);
  EXPECT_GT(usage.find("  -dbg:up "), service);
  EXPECT_LT(usage.find("--sim-faults"), service);
}

}  // namespace

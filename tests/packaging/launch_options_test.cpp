/*
 * Checks how TakeLaunchOptions splits a command line into the program's own options and the words
 * it hands on, and what KarvoUsage lists. Each parameter case copies its arguments, runs the
 * parser and compares the flags, the language and the words left over. A refused line must name
 * --lang in its error and stay untouched. A second suite checks when the viewer is chosen instead
 * of the operator screen and which files it is given.
 */
#include "app/launch_options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One command line and the expected result; for a refused line only `ok` and `args` are checked.
struct SCase {
  const char* name;
  std::vector<std::string> args;
  bool ok;
  bool help;
  bool version;
  std::string language;
  std::vector<std::string> rest;  // what the program's own command line gets
};

// Names the case in gtest output instead of dumping its vectors.
void PrintTo(const SCase& c, std::ostream* out) { *out << c.name; }

class LaunchOptionsTest : public testing::TestWithParam<SCase> {};

TEST_P(LaunchOptionsTest, TakesItsOptionsAndLeavesTheRest) {
  const SCase& c = GetParam();
  // The parser edits the list in place, so it gets a copy and the case's own list stays for the
  // comparison.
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

// -h equals --help. --lang takes its value as the next word or after '=', and only lowercase en
// and ja are accepted. A missing or empty value is refused. Words the parser does not own, service
// switches included, are handed on in their order.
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

// Every option must appear, and the service switches must come after the service heading while
// --sim-faults comes before it.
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

namespace {

// One command line and whether it opens the viewer, with the files the viewer gets.
struct SViewCase {
  const char* name;
  std::vector<std::string> args;
  bool view;
  std::vector<std::string> files;
};

void PrintTo(const SViewCase& c, std::ostream* out) { *out << c.name; }

class LaunchViewTest : public testing::TestWithParam<SViewCase> {};

// The viewer instead of the operator screen: asked for with --view, or by record files given
// alone, as a file manager starts the program for them.
TEST_P(LaunchViewTest, ChoosesTheViewerAndItsFiles) {
  const SViewCase& c = GetParam();
  std::vector<std::string> args = c.args;
  SLaunchOptions options;
  std::string error;
  ASSERT_TRUE(TakeLaunchOptions(args, options, error)) << error;
  EXPECT_EQ(options.view, c.view);
  EXPECT_EQ(options.viewFiles, c.files);
}

// Given alone, names ending in .vorlx in any case open the viewer, but a bare ".vorlx", other
// names and service switches keep the operator screen. After --view every word other than a switch
// is a file, whatever its name.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchViewTest,
    testing::Values(SViewCase{"nothing", {}, false, {}},
                    SViewCase{"view_alone", {"--view"}, true, {}},
                    SViewCase{"view_files", {"--view", "a.vorlx", "/runs/b.VORLX"}, true, {"a.vorlx", "/runs/b.VORLX"}},
                    SViewCase{"view_any_name", {"--lang", "en", "--view", "copy of run"}, true, {"copy of run"}},
                    SViewCase{"view_leaves_switches", {"--view", "--sim", "a.vorlx"}, true, {"a.vorlx"}},
                    SViewCase{"record_files_alone", {"x/012.vorlx", "013.Vorlx"}, true, {"x/012.vorlx", "013.Vorlx"}},
                    SViewCase{"other_files_alone", {"notes.txt", "vorlx"}, false, {}},
                    SViewCase{"only_the_extension", {".vorlx"}, false, {}},
                    SViewCase{"service_switch", {"-m::qwel"}, false, {}}),
    [](const testing::TestParamInfo<SViewCase>& info) { return std::string(info.param.name); });

TEST(KarvoUsage, NamesTheViewer) { EXPECT_NE(KarvoUsage().find("--view [FILE...]"), std::string::npos); }

}  // namespace

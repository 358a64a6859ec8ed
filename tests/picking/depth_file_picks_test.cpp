// The depth file's "picks" read back for the viewer and the report.
#include "picking/depth_file_picks.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>

#include "picking/picks_json.h"
#include "support/temp_dir.h"

namespace {

// Two picks written by PicksJsonArray inside a depth file that also holds other top-level keys are
// read back field by field, each kind arriving as its enum value.
TEST(DepthFilePicks, ReadsWhatTheRunsEndWrites) {
  SPlanePick a;
  a.depthUm = 1234567;
  a.heightMm = 38.1;
  a.phaseDeg = 90;
  a.dipDeg = 30;
  a.dipDirectionDeg = 180;
  a.confidence = 0.91;
  a.kind = EPlaneKind::Fracture;
  SPlanePick b = a;
  b.depthUm = 2000000;
  b.kind = EPlaneKind::Boundary;
  const std::string json = R"({"depth_file_version":1,"file":"012.vorlx","pictures":[{"picks":7}],"picks":)" +
                           PicksJsonArray({a, b}) + "}";
  std::vector<SPlanePick> picks;
  ASSERT_EQ(ParseDepthFilePicks(json, picks), EDepthFilePicks::kListed);
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[0].depthUm, 1234567);
  EXPECT_DOUBLE_EQ(picks[0].heightMm, 38.1);
  EXPECT_DOUBLE_EQ(picks[0].phaseDeg, 90);
  EXPECT_DOUBLE_EQ(picks[0].dipDeg, 30);
  EXPECT_DOUBLE_EQ(picks[0].dipDirectionDeg, 180);
  EXPECT_DOUBLE_EQ(picks[0].confidence, 0.91);
  EXPECT_EQ(picks[0].kind, EPlaneKind::Fracture);
  EXPECT_EQ(picks[1].kind, EPlaneKind::Boundary);
}

// kNone means there is no top-level picks key: a nested one, one inside a string, or empty text
// all count as none. kListed means an array, even an empty one, with spaces, null members and
// depth in metres allowed. kDamaged covers a bad value, a missing depth, cut-off text or a picks
// value that is not an array.
TEST(DepthFilePicks, TellsNoneFromEmptyFromDamaged) {
  struct Case {
    const char* json;
    EDepthFilePicks want;
    std::size_t picks;
  } cases[] = {
      {R"({"depth_file_version":1,"pictures":[]})", EDepthFilePicks::kNone, 0},
      {R"({"pictures":[{"picks":[{"depth_um":5}]}]})", EDepthFilePicks::kNone, 0},  // not the top level
      {R"({"note":"\"picks\": [1]"})", EDepthFilePicks::kNone, 0},                  // inside a string
      {R"({"picks":[]})", EDepthFilePicks::kListed, 0},
      {R"({ "picks" : [ { "depth_m" : 1.5 , "kind" : "fracture", "coverage": null } ] })", EDepthFilePicks::kListed, 1},
      {R"({"picks":[{"depth_um":1500000,"dip_deg":}]})", EDepthFilePicks::kDamaged, 0},
      {R"({"picks":[{"dip_deg":10}]})", EDepthFilePicks::kDamaged, 0},  // no depth
      {R"({"picks":[{"depth_um":1500000})", EDepthFilePicks::kDamaged, 0},  // cut off
      {R"({"picks":"none"})", EDepthFilePicks::kDamaged, 0},
      {"", EDepthFilePicks::kNone, 0},
  };
  for (const Case& c : cases) {
    // Each case starts with three entries, so the count shows the list is replaced rather than
    // appended to, and emptied on none or damage.
    std::vector<SPlanePick> picks(3);
    EXPECT_EQ(ParseDepthFilePicks(c.json, picks), c.want) << c.json;
    EXPECT_EQ(picks.size(), c.picks) << c.json;
  }
}

// The viewer runs under the user's locale (Qt sets it); a decimal comma there must not break the file.
TEST(DepthFilePicks, NumbersReadTheSameUnderACommaLocale) {
  // The numeric locale is saved and restored right after the parse, before any assertion, so a
  // failing check cannot leave the comma locale behind.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  // Both usual spellings of the German locale are tried; the test is skipped if neither is
  // installed.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
    GTEST_SKIP() << "no German locale here";
  std::vector<SPlanePick> picks;
  const EDepthFilePicks read = ParseDepthFilePicks(R"({"picks":[{"depth_um":1500000,"dip_deg":12.5}]})", picks);
  std::setlocale(LC_NUMERIC, before.c_str());
  ASSERT_EQ(read, EDepthFilePicks::kListed);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_DOUBLE_EQ(picks[0].dipDeg, 12.5);
}

// The depth file is the record's name with .json in place of .vorlx, in the same folder, and a
// missing file reads as kNone.
TEST(DepthFilePicks, FindsTheDepthFileBesideTheRecordFile) {
  CTempDir dir;
  std::vector<SPlanePick> picks;
  const std::string record = (dir.Path() / "012.vorlx").string();
  EXPECT_EQ(ReadDepthFilePicks(record, picks), EDepthFilePicks::kNone) << "no depth file";
  std::ofstream(dir.Path() / "012.json") << R"({"picks":[{"depth_um":1500000,"kind":"boundary"}]})";
  ASSERT_EQ(ReadDepthFilePicks(record, picks), EDepthFilePicks::kListed);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].depthUm, 1500000);
}

}  // namespace

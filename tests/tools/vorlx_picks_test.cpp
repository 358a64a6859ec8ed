// vorlx picks on a run of the simulated wall written by the record writer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "picking/record_picks.h"
#include "record/vorl_file.h"
#include "record/vorl_writer.h"
#include "sim/sim_developed_lines.h"
#include "sim/sim_pick_score.h"
#include "support/temp_dir.h"
#include "vorl_test_files.h"

namespace {

struct Result {
  int code;
  std::string out, err;
};

// Runs the command in-process with string streams standing in for stdout and stderr, so a test can
// check the exit code and both texts without starting a process.
Result Vorlx(const VorlxArgs& args) {
  std::ostringstream out, err;
  const int code = VorlxMain(args, out, err);
  return {code, out.str(), err.str()};
}

// Finds `"key":` and parses the number after it. The offset key.size() + 3 skips the two quotes
// and the colon: in `"dip_deg":12.5,` it lands on the 1, and stod reads 12.5 and stops at the
// comma. A missing key gives NaN, which fails every comparison the tests make.
double Field(const std::string& line, const std::string& key) {
  const std::size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? NAN : std::stod(line.substr(at + key.size() + 3));
}

// Splits at each '\n'. A final newline adds no empty last entry, so the size equals the number of
// printed lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class VorlxPicks : public ::testing::Test {
 protected:
  // 2 m of wall from 5 m down, 360-pixel lines, as a run records them.
  std::string Record(const std::string& name, double holeDiameterMm = 76.0) {
    // These header values are repeated later in the orientation used to score the picks, so the
    // two must change together.
    CVorlHeader header;
    header.m_startDepthM = 5.0;
    header.m_holeDiameterMm = holeDiameterMm;
    header.m_modeLetter = 'G';
    header.m_referenceAngle = 0.0;
    const std::string path = (m_dir.Path() / name).string();
    CVorlWriter writer;
    EXPECT_TRUE(writer.Create(path, header)) << writer.FailureText();
    // Lines are rendered from m_wall, the same wall that ScoreSimPicks later checks the picks
    // against.
    CSimDevelopedLines lines(m_wall, 360);
    // One line holds 360 pixels of 3 bytes each.
    std::vector<std::uint8_t> line(360 * 3);
    // 4000 lines, 500 µm apart from 5000000 µm, cover 5 m to 7 m. The record tag grows by 50 per
    // line, which is the same 0.5 mm step counted in 0.01 mm.
    for (int i = 0; i < 4000; ++i) {
      lines.Render(5000000 + std::int64_t{i} * 500, line.data());
      EXPECT_TRUE(writer.AppendRecord(i * 50, line));
    }
    EXPECT_TRUE(writer.Close());
    return path;
  }
  CTempDir m_dir;
  CSimWall m_wall;
};

TEST_F(VorlxPicks, PrintsThePlanesOfARecordedRunWithinTheGoals) {
  const std::string path = Record("014.vorlx");
  const Result json = Vorlx({"picks", "--json", path});
  ASSERT_EQ(json.code, 0) << json.err;
  EXPECT_EQ(json.err, "");
  std::vector<SPlanePick> picks;
  // Each output line must be one JSON object. Its fields are read back into an SPlanePick, and
  // depth_m is turned into µm to match the wall's depths.
  for (const std::string& line : Lines(json.out)) {
    ASSERT_EQ(line.front(), '{');
    ASSERT_EQ(line.back(), '}');
    EXPECT_NE(line.find("\"file\":\"" + path + "\""), std::string::npos);
    SPlanePick p;
    p.depthUm = Field(line, "depth_m") * 1e6;
    p.dipDeg = Field(line, "dip_deg");
    p.dipDirectionDeg = Field(line, "dip_direction_deg");
    p.heightMm = Field(line, "height_mm");
    EXPECT_GT(Field(line, "confidence"), 0.0);
    EXPECT_TRUE(line.find("\"kind\":\"fracture\"") != std::string::npos ||
                line.find("\"kind\":\"boundary\"") != std::string::npos);
    picks.push_back(p);
  }
  // Built from the diameter, mode and reference angle that Record wrote into the header.
  const CPickOrientation orientation(76.0, 0.0, 'G', 0.0);
  // 6999500 is the last rendered depth: 5000000 + 3999 × 500.
  const SSimPickScore score = ScoreSimPicks(m_wall, 5000000, 6999500, picks, orientation);
  EXPECT_GE(score.planes, 18);
  EXPECT_GE(score.Recall(), 0.95);
  EXPECT_GE(score.Precision(), 0.95);
  EXPECT_LE(score.maxDipError, 2.0);
  EXPECT_LE(score.maxDirectionError, 5.0);
  EXPECT_LE(score.maxDepthErrorMm, 5.0);

  // The same picks as CSV (a header row first) and readable, one a line.
  const Result csv = Vorlx({"picks", "--csv", path});
  ASSERT_EQ(csv.code, 0);
  const std::vector<std::string> rows = Lines(csv.out);
  // A header row plus one row per pick, so the CSV and JSON outputs agree on the count.
  ASSERT_EQ(rows.size(), picks.size() + 1);
  EXPECT_EQ(rows[0], "file,depth_m,dip_deg,dip_direction_deg,height_mm,confidence,kind");
  // rfind with position 0 only matches at the start, so this checks that the row begins with the
  // file name.
  EXPECT_EQ(rows[1].rfind(path + ",", 0), 0u);
  const Result readable = Vorlx({"picks", path});
  ASSERT_EQ(readable.code, 0);
  EXPECT_EQ(Lines(readable.out).size(), picks.size());
  EXPECT_NE(readable.out.find(" m  dip "), std::string::npos);
}

TEST_F(VorlxPicks, ExitCodesAsTheOtherSubcommands) {
  const std::string good = Record("015.vorlx");
  const std::string missing = (m_dir.Path() / "none.vorlx").string();
  // The missing file comes first. Its error sets the exit code to 2, but picking goes on to the
  // good file.
  Result run = Vorlx({"picks", missing, good});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("vorlx: " + missing + ": "), std::string::npos);
  EXPECT_FALSE(run.out.empty());  // the good file is still picked

  const std::string flat = (m_dir.Path() / "flat.vorlx").string();
  vorltest::Block header = vorltest::Header600();
  // Offset 150 holds the hole diameter, which the info test reads as 42.5. A zero diameter makes
  // picks refuse the file and name the field.
  vorltest::Put(header, 150, "000.00");
  ASSERT_TRUE(vorltest::WriteFile(flat, header, vorltest::Records(10, 1084, 50)));
  run = Vorlx({"picks", flat});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("hole diameter"), std::string::npos);

  // Each of these is a usage error: no file, an unknown format, or two formats at once.
  EXPECT_EQ(Vorlx({"picks"}).code, 2);
  EXPECT_EQ(Vorlx({"picks", "--xml", good}).code, 2);
  EXPECT_EQ(Vorlx({"picks", "--json", "--csv", good}).code, 2);
  run = Vorlx({"picks", "--help"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("usage: vorlx picks"), std::string::npos);
}

}  // namespace

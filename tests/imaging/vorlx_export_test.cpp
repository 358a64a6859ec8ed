/*
 * Drives the vorlx command line in two ways: in process through VorlxMain, and as the built
 * program through posix_spawn. The checks cover exported JPEG sections, the JSON depth file
 * written beside them, error messages and exit codes, and which libraries the spawned process
 * loads. Record files come from RecordIn in the fixture's temporary folder. SetUp points the label
 * module at the built one and TearDown clears it, so a test that swaps the module leaves no trace
 * in the next one. Outputs from the in-process export, the spawned tool and the viewer's
 * ExportJpeg are compared byte for byte.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "command.h"
#include "imaging/vw_proj_img.h"
#include "labels_loader.h"
#include "jpeg_test_decode.h"
#include "export_fixture.h"
#include "support/temp_dir.h"

// Gives access to the test's environment, which spawned children inherit in edited form.
extern char** environ;
namespace fs = std::filesystem;

namespace {

struct SRun {
  int code;
  std::string out, err;
};

// Both streams are captured so the tests can check what each one says, and that it says nothing.
SRun Vorlx(const VorlxArgs& args) {
  std::ostringstream out, err;
  const int code = VorlxMain(args, out, err);
  return {code, out.str(), err.str()};
}

// A missing file gives an empty vector.
std::vector<char> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Runs the built vorlx program with `env` added to the test's environment (entries named in
// `drop` removed); stdout and stderr are collected in files.
SRun Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
           const std::vector<std::string>& drop, const fs::path& folder) {
  std::string program = VORLX_PROGRAM;
  // argv needs non-const char pointers. These strings own the characters and must outlive the
  // spawn.
  std::vector<std::string> own = args;
  std::vector<char*> argv = {program.data()};
  for (auto& a : own) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool dropped = false;
    // A name matches only with its "=" attached, so a variable whose name merely starts with it is
    // kept.
    for (const auto& name : drop) dropped = dropped || entry.rfind(name + "=", 0) == 0;
    if (!dropped) entries.push_back(entry);
  }
  entries.insert(entries.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string outPath = (folder / "spawn.out").string(), errPath = (folder / "spawn.err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdout and stderr go to files in the folder and are read back after the child ends.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  SRun run{-1, {}, {}};
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal death or a failed spawn gives -1.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  auto text = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  run.out = text(outPath);
  run.err = text(errPath);
  // The files are removed so that later spawns and folder scans do not see them.
  fs::remove(outPath);
  fs::remove(errPath);
  return run;
}

class VorlxExportTest : public ::testing::Test {
 protected:
  void SetUp() override { VorlxSetLabelsModule(VORLX_LABELS_MODULE); }
  void TearDown() override { VorlxSetLabelsModule({}); }
  std::string Record(const SRecordLayout& layout, const std::string& name = "H01_0001.vorlx") {
    return RecordIn(dir, layout, name);
  }
  CTempDir dir;
};

TEST_F(VorlxExportTest, WritesBesideTheRecordFileOrWhereAsked) {
  const std::string path = Record({.pixels = 720, .lines = 1001});
  SRun run = Vorlx({"export", path});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const fs::path jpeg = dir.Path() / "H01_0001.jpg";
  EXPECT_NE(run.out.find(jpeg.string()), std::string::npos);
  DecodedJpeg decoded = DecodeJpegFile(jpeg.string());
  ASSERT_TRUE(decoded.ok);
  // The picture is 15 rows taller than the 1001 lines of the record.
  EXPECT_EQ(decoded.height, 1016);

  const fs::path other = dir.Path() / "other.jpg";
  run = Vorlx({"export", "-o", other.string(), path});
  ASSERT_EQ(run.code, 0) << run.err;
  // -o changes only the destination: the bytes are the same.
  EXPECT_EQ(Bytes(other), Bytes(jpeg));
}

// The record file alone cannot tell a copy from a line nor count what never reached it: the
// filled ranges and lost records the run wrote into its depth file outlive a new export, also one
// written elsewhere; a file without them gets none.
TEST_F(VorlxExportTest, FilledRangesAndLostRecordsOfTheRunsDepthFileAreKept) {
  const std::string path = Record({.pixels = 720, .lines = 1001});
  const fs::path depthFile = dir.Path() / "H01_0001.json";
  SRun run = Vorlx({"export", path});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto text = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // A fresh export writes neither key, because the record file alone cannot supply the values.
  EXPECT_EQ(text(depthFile).find("filled_ranges"), std::string::npos) << "unknown, so not written";
  EXPECT_EQ(text(depthFile).find("lost_records"), std::string::npos) << "unknown, so not written";

  const std::string ranges = R"([{"first_um":1002500,"last_um":1005000,"count":11}])";
  std::string written = text(depthFile);
  // The keys are inserted before the object's final closing brace, as a run's own depth file would
  // carry them.
  written.insert(written.rfind('}'), ",\"lost_records\":7,\"filled_ranges\":" + ranges);
  std::ofstream(depthFile, std::ios::binary | std::ios::trunc) << written;
  run = Vorlx({"export", path});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(text(depthFile).find("\"filled_ranges\":" + ranges), std::string::npos) << text(depthFile);
  EXPECT_NE(text(depthFile).find("\"lost_records\":7"), std::string::npos) << text(depthFile);
  run = Vorlx({"export", "-o", (dir.Path() / "copy.jpg").string(), path});
  ASSERT_EQ(run.code, 0) << run.err;
  // With -o the depth file takes the output's stem, copy.json, and still carries both values.
  EXPECT_NE(text(dir.Path() / "copy.json").find("\"filled_ranges\":" + ranges), std::string::npos);
  EXPECT_NE(text(dir.Path() / "copy.json").find("\"lost_records\":7"), std::string::npos);
}

TEST_F(VorlxExportTest, ClearErrorsAndExitCodes) {
  struct Case {
    VorlxArgs args;
    int code;
    const char* says;
  } cases[] = {
      {{"export"}, 2, "no FILE"},
      {{"export", "--bogus", "x.vorlx"}, 2, "unknown option"},
      {{"export", "x.vorlx", "-o"}, 2, "needs a file name"},
      {{"export", "a.vorlx", "b.vorlx"}, 2, "one FILE at a time"},
      {{"export", (dir.Path() / "missing.vorlx").string()}, 2, "missing.vorlx"},
  };
  // Usage errors exit with 2, name the problem on stderr and print nothing on stdout.
  for (const auto& c : cases) {
    const SRun run = Vorlx(c.args);
    EXPECT_EQ(run.code, c.code) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }

  // 3 lines of 0.25 mm are 0.75 mm, below one millimetre, so the export fails with 1 and writes no
  // file.
  const std::string shortRun = Record({.lines = 3}, "short.vorlx");
  SRun run = Vorlx({"export", shortRun});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("less than one millimetre"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir.Path() / "short.jpg"));


  // Each message names the file once: "vorlx: FILE: reason".
  fs::create_directory(dir.Path() / "folder.vorlx");
  const std::string folder = (dir.Path() / "folder.vorlx").string();
  run = Vorlx({"export", folder});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "vorlx: " + folder + ": not a regular file\n");
  // The default output name here would be the record file itself, so the export refuses to write.
  const std::string named = Record({.pixels = 360, .lines = 40}, "named.jpg");
  run = Vorlx({"export", named});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "vorlx: " + named + ": no JPEG written: the JPEG file would replace the record file itself\n");

  const std::string good = Record({.pixels = 360, .lines = 40}, "good.vorlx");
  // A missing output folder fails with 1, and the message names the file.
  run = Vorlx({"export", good, "-o", (dir.Path() / "no" / "such" / "x.jpg").string()});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("x.jpg"), std::string::npos) << run.err;
}

// A 200,000-line run: four sections and the depth file, each name printed; the depth file
// uses the names and values `vorlx info --json` gives for the same quantities.
TEST_F(VorlxExportTest, LongRunGivesSectionsAndADepthFileThatAgreesWithInfo) {
  // 200000 lines of 0.25 mm are 50 m of depth. The sparse file keeps that large run cheap, and the
  // output comes in four sections.
  const std::string path = Record({.pixels = 8, .startDepthM = 1.5, .lines = 200000, .sparse = true}, "1004.vorlx");
  SRun run = Vorlx({"export", path});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::istringstream lines(run.out);
  std::vector<std::string> printed;
  // Keeps each printed line up to its first colon, which is the file name.
  for (std::string line; std::getline(lines, line);) printed.push_back(line.substr(0, line.find(':')));
  const std::vector<std::string> expected = {
      (dir.Path() / "1004_part01.jpg").string(), (dir.Path() / "1004_part02.jpg").string(),
      (dir.Path() / "1004_part03.jpg").string(), (dir.Path() / "1004_part04.jpg").string(),
      (dir.Path() / "1004.json").string()};
  EXPECT_EQ(printed, expected);
  for (const auto& name : expected) EXPECT_TRUE(fs::exists(name)) << name;
  EXPECT_FALSE(fs::exists(dir.Path() / "1004.jpg"));

  std::ifstream in(dir.Path() / "1004.json");
  const std::string depth((std::istreambuf_iterator<char>(in)), {});
  const SRun info = Vorlx({"info", "--json", path});
  ASSERT_EQ(info.code, 0);
  // Each value is compared as raw text up to the next comma or closing brace. That works for
  // scalars, not for nested values.
  for (const char* key : {"date", "time", "job", "hole", "operator", "direction", "mode", "pixels_per_line",
                          "step_001mm", "hole_diameter_mm", "start_um", "end_um", "upper_um", "lower_um",
                          "whole_mm_lines"}) {
    const std::string quoted = std::string("\"") + key + "\":";
    const size_t a = info.out.find(quoted), b = depth.find(quoted);
    ASSERT_NE(a, std::string::npos) << key;
    ASSERT_NE(b, std::string::npos) << key;
    const auto value = [&](const std::string& text, size_t at) {
      const size_t from = at + quoted.size();
      return text.substr(from, text.find_first_of(",}", from) - from);
    };
    EXPECT_EQ(value(depth, b), value(info.out, a)) << key;
  }

  // What a program reading the depth file alone would do: place every 10 cm of depth on its
  // row of its picture. The axis drawn in the picture has its long tick on that row.
  size_t at = depth.find("\"pictures\":[");
  ASSERT_NE(at, std::string::npos);
  for (int k = 1; k <= 4; ++k) {
    const std::string name = "1004_part0" + std::to_string(k) + ".jpg";
    at = depth.find("\"file\":\"" + name + "\"", at);
    ASSERT_NE(at, std::string::npos) << name;
    // Each value is read after the position of this picture's entry, so it belongs to this picture
    // and not an earlier one.
    const long long firstRow = JsonNumber(depth, "first_line_row", at);
    const long long lastRow = JsonNumber(depth, "last_line_row", at);
    const long long firstUm = JsonNumber(depth, "first_line_um", at), left = JsonNumber(depth, "image_left", at);
    ASSERT_NE(depth.find("\"mm_per_row\":0.25", at), std::string::npos);
    const DecodedJpeg picture = DecodeJpegFile((dir.Path() / name).string());
    ASSERT_TRUE(picture.ok) << name;
    // Every picture is 9 rows taller than its last line row.
    ASSERT_EQ(picture.height, lastRow + 9);
    const int x = static_cast<int>(left) - 20;  // only a long tick reaches this far left
    int ticks = 0;
    // The loop starts at the first multiple of 100000 um at or above firstUm. A depth maps to
    // firstRow + (um - firstUm) / 250 because each row is 250 um, so successive ticks fall 400
    // rows apart.
    for (long long um = (firstUm + 99999) / 100000 * 100000; firstRow + (um - firstUm) / 250 <= lastRow; um += 100000) {
      const int row = static_cast<int>(firstRow + (um - firstUm) / 250);
      // The green channel must be bright on the tick row and dark one row lower and 100 rows
      // lower, so the tick sits on exactly that row.
      EXPECT_GT(picture.At(x, row)[1], 150) << name << " " << um << " um at row " << row;
      EXPECT_LT(picture.At(x, row + 1)[1], 80) << name << " " << um << " um: not a row lower";
      if (row + 100 <= lastRow) {
        EXPECT_LT(picture.At(x, row + 100)[1], 80) << name << " between ticks";
      }
      ++ticks;
    }
    EXPECT_GT(ticks, 120) << name;  // about 12.5 m a section, a long tick every 10 cm
  }

  // --no-sidecar writes and prints no depth file. The sections still take the -o stem, as in
  // b_part04.jpg.
  run = Vorlx({"export", "--no-sidecar", "-o", (dir.Path() / "b.jpg").string(), path});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out.find(".json"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.Path() / "b.json"));
  EXPECT_TRUE(fs::exists(dir.Path() / "b_part04.jpg"));
}

// info and check never load Qt (the loader's trace lists every library it loads); export
// loads it, which shows that the trace would tell. No subcommand lets Qt speak on stderr, also
// without XDG_RUNTIME_DIR, where Qt would warn.
TEST_F(VorlxExportTest, InfoAndCheckStartWithoutQtAndNothingPrintsQtWarnings) {
  const std::string path = Record({.pixels = 360, .lines = 400});
  const fs::path trace = dir.Path() / "trace";
  // Display variables and any inherited loader debug settings are dropped, so the only trace is
  // the one set below.
  const std::vector<std::string> drop = {"XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY",
                                         "LD_DEBUG", "LD_DEBUG_OUTPUT"};
  struct Case {
    std::vector<std::string> args;
    bool loadsQt;
  } cases[] = {
      {{"info", path}, false},
      {{"info", "--json", path}, false},
      {{"check", path}, false},
      {{"export", path, "-o", (dir.Path() / "x.jpg").string()}, true},
  };
  for (const Case& c : cases) {
    // LD_DEBUG=libs makes the glibc loader log the libraries it loads. The log goes to files whose
    // names start with the LD_DEBUG_OUTPUT value, collected below by the "trace" prefix.
    const SRun run = Spawn(c.args, {"LD_DEBUG=libs", "LD_DEBUG_OUTPUT=" + trace.string()}, drop, dir.Path());
    EXPECT_EQ(run.code, 0) << c.args[0] << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.args[0];
    EXPECT_FALSE(run.out.empty());
    std::string loaded;
    for (const auto& e : fs::directory_iterator(dir.Path()))
      if (e.path().filename().string().rfind("trace", 0) == 0) {
        std::ifstream in(e.path());
        loaded += std::string(std::istreambuf_iterator<char>(in), {});
        fs::remove(e.path());
      }
    // Without this line in the log, no tracing happened, and the Qt check below would prove
    // nothing.
    ASSERT_NE(loaded.find("calling init"), std::string::npos) << "no loader trace";
    EXPECT_EQ(loaded.find("libQt6") != std::string::npos, c.loadsQt) << c.args[0] << " " << c.args[1];
  }
}

TEST_F(VorlxExportTest, AMissingLabelModuleIsAClearError) {
  const std::string path = Record({.pixels = 360, .lines = 40});
  // The label module points at a file that does not exist.
  VorlxSetLabelsModule((dir.Path() / "none.so").string());
  const SRun run = Vorlx({"export", path});
  EXPECT_EQ(run.code, 1);
  // The message must start with this text, naming the record file once.
  EXPECT_EQ(run.err.rfind("vorlx: " + path + ": no JPEG written: the label module", 0), 0u) << run.err;
  EXPECT_FALSE(fs::exists(dir.Path() / "H01_0001.jpg"));
}

// The installed tool needs no display: it brings up the offscreen platform itself and writes
// the same file as the program.
TEST_F(VorlxExportTest, ToolRunsWithoutADisplay) {
  const std::string path = Record({.pixels = 360, .direction = 'U', .lines = 800});
  const fs::path fromTool = dir.Path() / "tool.jpg";
  std::string program = VORLX_PROGRAM, command = "export", option = "-o", out = fromTool.string(), file = path;
  char* argv[] = {program.data(), command.data(), option.data(), out.data(), file.data(), nullptr};
  std::vector<char*> env;
  // Display variables are removed, and every other entry is passed on unchanged.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "DISPLAY=", 8) != 0 &&
        std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
      env.push_back(*e);
  env.push_back(nullptr);
  pid_t pid;
  // No file actions are given, so the tool writes to the test's own stdout and stderr.
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, env.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const SRun run = Vorlx({"export", path});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto a = Bytes(fromTool), b = Bytes(dir.Path() / "H01_0001.jpg");
  EXPECT_GT(a.size(), 1000u);
  // The spawned tool and the in-process export give byte-identical files.
  EXPECT_TRUE(a == b);
  // The program's own export at a run's end: the same file.
  CVwProjImg view;
  view.Init(nullptr);
  const fs::path fromProgram = dir.Path() / "program.jpg";
  // The viewer's own export of the same record must match the tool's bytes as well.
  ASSERT_EQ(view.ExportJpeg(path, fromProgram.string(), nullptr), EDevImgExport::kOk);
  EXPECT_TRUE(Bytes(fromProgram) == a);
}

}  // namespace

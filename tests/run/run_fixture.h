#pragma once
// A measurement run on the simulated unit: the real device link with the fake
// clock (the device tests' rig), a screen that writes down what the run asked
// of it, a temporary record folder, and the lines the unit produced, copied
// from its own ring as they appear so records can be compared with them.
#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "device/link_fixture.h"
#include "device/status_record.h"
#include "imaging/prepare_developed_line.h"
#include "run/msr_run.h"
#include "run/msr_run_export.h"
#include "record/vorl_file.h"
#include "support/temp_dir.h"

class CRecordingRunScreen final : public IMsrRunScreen {
 public:
  void ShowRunLook(const SMsrRunLook& l) override { look = l; ++lookChanges; }
  void SetSpeedRange(int maxSpeed, int warn) override { speedRange = {maxSpeed, warn}; }
  void SelectBackground() override { ++backgrounds; }
  void LayoutDevelopedImage(int width, int step) override { layout = {width, step}; }
  int StartDevelopedImage(const SMsrRunStrip& s) override {
    strip = s;
    lines.clear();
    return stripRows;
  }
  void AppendDevelopedLine(const std::uint8_t* pixels, int width) override {
    lines.emplace_back(pixels, pixels + width * 3);
  }
  void FollowDepth(int depth) override { follow.push_back(depth); }
  void RepaintDevelopedImage() override { ++repaints; }
  void PaintRingImageIfNew() override { ++ringPaints; }
  void RefreshStatusDuringRun() override { ++statusRefreshes; }
  void BeginRunSnapshots(int number) override { runNumber = number; }
  void TakeSnapshot() override { snapshots.push_back(runNumber); }
  void EndRunSnapshots() override { runNumber = -1; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ShowNotice(const std::string& text) override { notices.push_back(text); }
  void ShowPlaneTrace(double centreUm, double heightMm, double phaseDeg, bool fracture) override {
    traces.push_back({centreUm, heightMm, phaseDeg, fracture ? 1.0 : 0.0});
  }
  void Redraw() override { ++redraws; }

  SMsrRunLook look;
  int lookChanges = 0;
  std::pair<int, int> speedRange{0, 0};
  int backgrounds = 0;
  std::pair<int, int> layout{0, 0};
  SMsrRunStrip strip;
  int stripRows = 400;
  std::vector<std::vector<std::uint8_t>> lines;
  std::vector<int> follow;
  int repaints = 0, ringPaints = 0, statusRefreshes = 0, redraws = 0;
  int runNumber = -1;
  std::vector<int> snapshots;  // run number at each snapshot (-1 outside a run)
  std::vector<std::string> messages;
  std::vector<std::string> notices;
  std::vector<std::array<double, 4>> traces;  // centre um, height mm, phase deg, fracture
};

// An export the test finishes by hand; notes what the unit had received when it started.
class CManualExport final : public IMsrRunExport {
 public:
  explicit CManualExport(const CSimUnit& unit) : m_unit(unit) {}
  bool Start(const std::string& path, const std::optional<SRunLosses>& losses) override {
    if (refuse) return false;
    started.push_back(path);
    filled.push_back(losses ? std::optional(losses->filled) : std::nullopt);
    lost.push_back(losses ? std::optional(losses->lostRecords) : std::nullopt);
    const CSimCommand* motion = m_unit.LastCommand(0x89);
    stopOnWireAtStart = motion != nullptr && motion->data[3] == 8 && motion->data[11] == 1;
    winchAtRestAtStart = !m_unit.MotorDriven();
    busy = true;
    return true;
  }
  bool Busy() const override { return busy; }
  int Percent() const override { return 40; }
  bool TakeFinished(std::string* failure) override {
    if (busy || !finished) return false;
    finished = false;
    if (failure != nullptr) *failure = failureText;
    return true;
  }
  void Wait() override { End(); }
  void End(const std::string& failure = {}) {
    if (!busy) return;
    busy = false;
    finished = true;
    failureText = failure;
  }
  bool refuse = false;
  bool busy = false;
  bool finished = false;
  std::string failureText;
  std::vector<std::string> started;
  std::vector<std::optional<std::vector<SFilledRecords>>> filled;  // as given with each start
  std::vector<std::optional<std::int64_t>> lost;                   // the same
  bool stopOnWireAtStart = false;
  bool winchAtRestAtStart = false;

 private:
  const CSimUnit& m_unit;
};

class RunFixture : public LinkFixture {
 protected:
  RunFixture() {
    msr.SetRunRoutine(&CMsrRun::LineHandlerRoutine, &run);
    run.SetSaveFolder(dir.Folder());
    run.SetLocalTime([] {
      std::tm t{};
      t.tm_year = 2026 - 1900;
      t.tm_mon = 11;
      t.tm_mday = 13;
      t.tm_hour = 1;
      t.tm_min = 2;
      t.tm_sec = 3;
      return t;
    });
  }

  void SetUp() override {
    BringIntoService();
    params = prm.measurementParams;
    Tick(4);  // a status record is in
  }

  void ConfirmSetup() {
    CVorlHeader header;
    header.m_holeDiameterMm = 66.0;
    run.ConfirmSetup(header);
  }

  // One tick of the frame: the scheduler step, the view update every 125 ms,
  // and the unit's new lines noted.
  void FrameTick() {
    Tick();
    NoteNewLines();
    sinceUpdate += 16;
    if (sinceUpdate >= 125) {
      sinceUpdate = 0;
      run.OnViewUpdate();
    }
  }
  void RunFor(int ms) {
    for (int t = 0; t < ms; t += 16) FrameTick();
  }
  // Until the run's phase is back to idle; false if it does not within `ms`.
  bool RunUntilIdle(int ms = 3000) {
    for (int t = 0; t < ms && run.RunPhase() != CMsrRun::kIdle; t += 16) FrameTick();
    return run.RunPhase() == CMsrRun::kIdle;
  }
  // Arm, press the rod, and take the posted start.
  void StartRun(bool recording, bool raise) {
    ASSERT_EQ(run.Arm(recording), CMsrRun::EArm::Armed);
    ASSERT_TRUE(run.RodPressed(raise));
    unitLinesBefore = unit.LinesProduced();
    sinkLines.clear();
    run.OnRunMeasure();
    ASSERT_EQ(run.RunPhase(), CMsrRun::kRunning);
  }

  void NoteNewLines() {
    if (!unit.MeasurementRunning()) return;
    const std::uint32_t total = unit.LinesProduced();
    if (total < unitLinesBefore) unitLinesBefore = 0;  // the unit restarted its count
    while (unitLinesBefore + sinkLines.size() < total) {
      const std::uint32_t k = unitLinesBefore + static_cast<std::uint32_t>(sinkLines.size());
      const std::uint8_t* slot = unit.RingSlot(static_cast<int>(k % 30));
      sinkLines.emplace_back(slot, slot + 2170);
    }
  }
  // The record the run should have written for the unit's line k.
  std::vector<std::uint8_t> ExpectedPixels(std::size_t k, int width) const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * 3);
    PrepareDevelopedLine(sinkLines[k].data(), 0.0, width, out.data());
    return out;
  }

  std::vector<std::uint8_t> ReadFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  int Files(const std::string& ending) const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      n += e.path().string().ends_with(ending) ? 1 : 0;
    return n;
  }
  // Motion commands (0x89) the unit received since the history was cleared: sub-command, direction, speed.
  struct SMotion {
    int sub, direction, speed;
  };
  std::vector<SMotion> Motions() const {
    std::vector<SMotion> out;
    for (std::size_t i = 0; i < unit.HistoryCount(); ++i) {
      const CSimCommand& c = unit.History(i);
      if (c.code == 0x89 && c.hasData) out.push_back({c.data[3], c.data[11], c.data[4] << 8 | c.data[5]});
    }
    return out;
  }

  CTempDir dir;
  CRecordingRunScreen screen;
  CManualExport exporter{unit};
  SMsrParamBlock params;
  CMsrRun run{{scheduler, prm, msr, cap, ctx.link, clock}, params, &screen, &exporter};
  int sinceUpdate = 0;
  std::uint32_t unitLinesBefore = 0;
  std::vector<std::vector<std::uint8_t>> sinkLines;
};

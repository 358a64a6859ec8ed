// The measurement run end to end on the simulated unit with the fake clock:
// arming and its refusals, recording and viewing runs in both directions, the
// stop with the winch stop first on the wire, the finish, the export hand-off,
// the failures the operator must see, and the forced end.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "device/byte_order.h"
#include "record/record_folder.h"
#include "run_fixture.h"
#include "support/failing_sync.h"
#include "support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;

// A fixture with no members of its own, only so that plain TEST_F cases share RunFixture's setup
// under this name.
class MsrRunTest : public RunFixture {};

// ---- arming ----

TEST_F(MsrRunTest, F8BeforeTheFirstSetupAsksForTheSetupAndDoesNotArm) {
  // A first F8 needs a setup. It is refused without arming, and after ConfirmSetup the same call
  // arms and gives the armed look checked below.
  EXPECT_EQ(run.Arm(true), CMsrRun::EArm::NeedsSetup);
  EXPECT_FALSE(run.IsArmed());
  ConfirmSetup();
  EXPECT_EQ(run.Arm(true), CMsrRun::EArm::Armed);
  EXPECT_EQ(screen.look.phase, SMsrRunLook::Phase::Armed);
  EXPECT_EQ(screen.look.titleColour, SMsrRunLook::kTitleRun);
  EXPECT_EQ(screen.look.armText, "計測停止(F8)");
  EXPECT_FALSE(screen.look.setupEnabled);
  EXPECT_FALSE(screen.look.viewRunEnabled);
  EXPECT_FALSE(screen.look.depthButtonsVisible);
  EXPECT_TRUE(screen.look.speedBarRunMode);
  EXPECT_EQ(screen.look.speed, SMsrRunLook::Speed::Measure);
}

// Each value is one start condition. Prepare establishes it before Arm is called.
enum class EArmSetting { Idle, WinchMoving, FolderUnreachable, FolderToCreate, StatusInvalid };

struct SArmCase {
  const char* name;
  EArmSetting setting;
  bool armed;
};

class MsrRunArmTest : public RunFixture, public ::testing::WithParamInterface<SArmCase> {
 protected:
  // Each case changes one thing only, so the refusal or acceptance of Arm can be put down to that
  // case.
  void Prepare(EArmSetting setting) {
    switch (setting) {
      case EArmSetting::Idle:
        break;
      // The winch is driven through the parameter link and ten steps pass, so the unit's status
      // reports motion before Arm looks at it.
      case EArmSetting::WinchMoving: {
        SMotionCommand drive;
        drive.subCommand = SMotionCommand::kRunWinch;
        drive.direction = SMotionCommand::kDirLower;
        drive.speed = 170;
        ASSERT_TRUE(prm.SendMotionCommand(drive));
        Tick(10);
        break;
      }
      // The parent folder is missing as well, and arming is refused.
      case EArmSetting::FolderUnreachable:
        run.SetSaveFolder(dir.Folder() + "no/such/");
        break;
      // The folder does not exist yet, but its parent does, and this case expects Arm to succeed.
      case EArmSetting::FolderToCreate:
        run.SetSaveFolder(dir.Folder() + "new/");
        break;
      case EArmSetting::StatusInvalid:
        // Every status read is corrupted, and four steps pass so the link holds no valid status
        // when Arm checks it.
        unit.Faults().corruptStatus.Always();
        Tick(4);
        break;
    }
  }
};

TEST_P(MsrRunArmTest, StartConditions) {
  ConfirmSetup();
  Prepare(GetParam().setting);
  const CMsrRun::EArm result = run.Arm(true);
  EXPECT_EQ(result == CMsrRun::EArm::Armed, GetParam().armed);
  EXPECT_EQ(run.IsArmed(), GetParam().armed);
  // Refusals for these conditions put up no message box.
  EXPECT_TRUE(screen.messages.empty());  // unmet conditions are silent
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MsrRunArmTest,
    ::testing::Values(SArmCase{"Idle", EArmSetting::Idle, true},
                      SArmCase{"WinchMoving", EArmSetting::WinchMoving, false},
                      SArmCase{"FolderUnreachable", EArmSetting::FolderUnreachable, false},
                      SArmCase{"FolderCreated", EArmSetting::FolderToCreate, true},
                      SArmCase{"StatusInvalid", EArmSetting::StatusInvalid, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct SEncoderCase {
  int encoderStep;
  bool pixels720;
  bool armed;
};

class MsrRunEncoderTest : public RunFixture, public ::testing::WithParamInterface<SEncoderCase> {};

// When arming a recording run is refused, exactly one message names both the encoder step and the
// line step (250 µm for 720-pixel lines, 500 µm for 360).
TEST_P(MsrRunEncoderTest, AnEncoderStepThatGivesNoCountsIsRefusedWithBothValues) {
  ConfirmSetup();
  const SEncoderCase& c = GetParam();
  prm.depthBlock.encoderStep = static_cast<std::uint16_t>(c.encoderStep);
  // The same mapping as elsewhere: 0x0010 for 720-pixel lines, 0 for 360.
  params.msr = c.pixels720 ? 0x0010 : 0x0000;
  EXPECT_EQ(run.Arm(true) == CMsrRun::EArm::Armed, c.armed);
  if (c.armed) {
    EXPECT_TRUE(screen.messages.empty());
    return;
  }
  ASSERT_EQ(screen.messages.size(), 1u);
  const std::string& text = screen.messages[0];
  EXPECT_NE(text.find(std::to_string(c.encoderStep) + " µm"), std::string::npos) << text;
  EXPECT_NE(text.find(std::to_string(c.pixels720 ? 250 : 500) + " µm"), std::string::npos) << text;
  // A viewing run writes no file and is not held back.
  run.Cancel();
  // A viewing run is armed even with the refused step, because the step only matters for the
  // record file.
  EXPECT_EQ(run.Arm(false), CMsrRun::EArm::Armed);
}

INSTANTIATE_TEST_SUITE_P(Steps, MsrRunEncoderTest,
                         ::testing::Values(SEncoderCase{250, true, true}, SEncoderCase{280, true, false},
                                           SEncoderCase{280, false, true}, SEncoderCase{0, true, false},
                                           SEncoderCase{9, true, false}, SEncoderCase{125, true, true}),
                         [](const auto& info) {
                           return "Step" + std::to_string(info.param.encoderStep) +
                                  (info.param.pixels720 ? "_720" : "_360");
                         });

TEST_F(MsrRunTest, EscCancelsWhenArmedStopsWhenRunningAndIsLeftToTheExitWhenIdle) {
  ConfirmSetup();
  // When idle, Escape returns false and leaves the key to the exit. When armed, it cancels and
  // returns true.
  EXPECT_FALSE(run.Escape());
  ASSERT_EQ(run.Arm(true), CMsrRun::EArm::Armed);
  EXPECT_TRUE(run.Escape());
  EXPECT_FALSE(run.IsArmed());
  EXPECT_EQ(screen.look.phase, SMsrRunLook::Phase::Idle);
  EXPECT_EQ(screen.look.armText, "計測開始(F8)");
  EXPECT_EQ(screen.look.titleColour, SMsrRunLook::kTitleIdle);
  EXPECT_EQ(screen.look.speed, SMsrRunLook::Speed::Low);

  StartRun(true, false);
  RunFor(500);
  // When running, Escape acts as a stop. The run passes through the stopping phase and keeps its
  // running sprite until the finish reaches idle.
  EXPECT_TRUE(run.Escape());
  EXPECT_EQ(run.RunPhase(), CMsrRun::kStopping);
  EXPECT_TRUE(screen.look.runSprite);  // running look until the finish
  EXPECT_FALSE(screen.look.speedBarRunMode);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_FALSE(screen.look.runSprite);
}

TEST_F(MsrRunTest, AStalePostedStartAfterACancelDoesNothing) {
  ConfirmSetup();
  ASSERT_EQ(run.Arm(true), CMsrRun::EArm::Armed);
  ASSERT_TRUE(run.RodPressed(false));
  // The cancel comes between the rod press and the posted start, which then finds nothing armed
  // and starts no run, sends no mode change and creates no file.
  run.Cancel();
  run.OnRunMeasure();
  EXPECT_EQ(run.RunPhase(), CMsrRun::kIdle);
  EXPECT_EQ(scheduler.Mode(), ELinkMode::Polling);
  EXPECT_EQ(Files(".vorlx"), 0);
}

// ---- recording runs ----

struct SDirectionCase {
  const char* name;
  bool raise;
  bool pixels720;
};

class MsrRunRecordTest : public RunFixture, public ::testing::WithParamInterface<SDirectionCase> {};

TEST_P(MsrRunRecordTest, RecordsEveryLineOfTheUnitWithGrowingTagsThenExportsAndSnapshots) {
  const SDirectionCase& c = GetParam();
  ConfirmSetup();
  params.msr = c.pixels720 ? 0x0010 : 0x0000;
  // The unit is put 2 m down so a raised run has room. Four steps let the status show the new
  // depth before it is read as the start.
  unit.Winch().SetDepth(2000000);
  Tick(4);
  const std::int32_t startDepth = unit.DepthUm();
  StartRun(true, c.raise);
  const int width = c.pixels720 ? 720 : 360;
  const int step = c.pixels720 ? 250 : 500;
  EXPECT_EQ(screen.layout, std::make_pair(width, step));
  EXPECT_EQ(screen.speedRange.first, c.pixels720 ? 7812 : 15625);
  EXPECT_EQ(screen.strip.shallower, c.raise);
  if (!c.pixels720) {
    // 360-pixel runs drive at a fixed speed per direction, 460 lowering and 470 raising.
    EXPECT_EQ(run.MeasureDriveSpeed(), c.raise ? 470 : 460);
  }
  EXPECT_EQ(screen.look.fileLabel, "000.vorlx");
  EXPECT_EQ(screen.look.fileLabelColour, SMsrRunLook::kLabelRecording);
  // The snapshot is taken at the start and named with run number 0.
  EXPECT_EQ(screen.snapshots, std::vector<int>{0});  // at the start, named with the run
  EXPECT_TRUE(ctx.link.runLayout);

  RunFor(40000);  // about 0.2 m at the measuring speed
  unit.ClearHistory();
  // F8 during a running recording ends it: Arm reports Stopped, takes the final snapshot with the
  // run's number, then clears the number and the run layout.
  ASSERT_EQ(run.Arm(true), CMsrRun::EArm::Stopped);
  EXPECT_EQ(screen.snapshots, (std::vector<int>{0, 0}));  // the final one, still with the run number
  EXPECT_EQ(screen.runNumber, -1);
  EXPECT_FALSE(ctx.link.runLayout);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(scheduler.Mode(), ELinkMode::Polling);
  // The winch stop went out first (sub-command 8, direction 1, speed 0), before the export started.
  const auto motions = Motions();
  ASSERT_FALSE(motions.empty());
  EXPECT_EQ(motions.front().sub, 8);
  EXPECT_EQ(motions.front().direction, 1);
  EXPECT_EQ(motions.front().speed, 0);
  // The fake exporter records each path it was started on, and whether the winch stop was already
  // on the wire at that moment.
  ASSERT_EQ(exporter.started.size(), 1u);
  EXPECT_EQ(exporter.started[0], dir.Folder() + "000.vorlx");
  EXPECT_TRUE(exporter.stopOnWireAtStart);

  CVorlFile file;
  ASSERT_TRUE(file.Open(dir.Folder() + "000.vorlx")) << file.FailureText();
  const CVorlHeader& h = file.Header();
  EXPECT_EQ(h.m_direction, c.raise ? 'U' : 'D');
  EXPECT_EQ(h.m_pixelsPerLine, width);
  // One encoder count is 250 µm, so a line takes 1 count at 720 pixels and 2 at 360.
  EXPECT_EQ(h.m_countsPerLine, step / 250);
  // Three bytes per pixel plus the 4-byte tag: 2164 bytes at 720 pixels, 1084 at 360.
  EXPECT_EQ(h.m_recordSize, width * 3 + 4);
  EXPECT_DOUBLE_EQ(h.m_startDepthM, startDepth / 1e6);
  EXPECT_EQ(h.m_year, 2026);
  EXPECT_DOUBLE_EQ(h.m_holeDiameterMm, 66.0);

  const std::vector<std::uint8_t> bytes = ReadFile(dir.Folder() + "000.vorlx");
  const std::size_t recordSize = static_cast<std::size_t>(width) * 3 + 4;
  ASSERT_EQ((bytes.size() - 512) % recordSize, 0u);
  const std::size_t records = (bytes.size() - 512) / recordSize;
  // 150 records at 720 pixels, 75 at 360, as each 360-pixel record covers two counts.
  EXPECT_GT(records, 150u / (step / 250));
  // Every line of the unit, the first one included; only lines the unit made
  // after the last status read before the stop are not the run's.
  ASSERT_LE(records, sinkLines.size());
  // Up to two lines the unit made after the last status read before the stop may be missing from
  // the file. None may be extra.
  ASSERT_GE(records + 2, sinkLines.size());
  EXPECT_EQ(static_cast<int>(records), run.LinesTaken());
  for (std::size_t k = 0; k < records; ++k) {
    const std::uint8_t* record = bytes.data() + 512 + k * recordSize;
    // For example, the record with k = 3 at a 250 µm step is tagged 75.
    ASSERT_EQ(CVorlFile::DepthTag(record), static_cast<std::int32_t>(k) * step / 10) << k;
    ASSERT_EQ(0, std::memcmp(record + 4, ExpectedPixels(k, width).data(), recordSize - 4)) << k;
    ASSERT_EQ(screen.lines[k], ExpectedPixels(k, width)) << k;
  }
  const std::int32_t lastLineDepth = static_cast<std::int32_t>(byte_order::LoadBe32(sinkLines[records - 1].data() + 6));
  // The depth after the run is one step past the last line's depth, in the direction of travel.
  EXPECT_EQ(run.CurrentDepth(), lastLineDepth + (c.raise ? -step : step));
  EXPECT_EQ(screen.look.phase, SMsrRunLook::Phase::Idle);
  EXPECT_EQ(screen.look.fileLabel, "");
  EXPECT_EQ(screen.look.exportPercent, 40);

  // The export's end is reported once, and nothing failed.
  exporter.End();
  run.OnViewUpdate();
  // At the export's end the percent is reset to -1, and no failure message follows.
  EXPECT_EQ(screen.look.exportPercent, -1);
  EXPECT_TRUE(screen.messages.empty()) << screen.messages[0];
}

INSTANTIATE_TEST_SUITE_P(Runs, MsrRunRecordTest,
                         ::testing::Values(SDirectionCase{"Lowered720", false, true},
                                           SDirectionCase{"Raised720", true, true},
                                           SDirectionCase{"Lowered360", false, false},
                                           SDirectionCase{"Raised360", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MsrRunTest, AViewingRunShowsLinesAndWritesNothing) {
  ConfirmSetup();
  StartRun(false, false);
  // A viewing run keeps the idle title colour and disables F8 arming, while viewing stays enabled
  // so it can be stopped.
  EXPECT_EQ(screen.look.titleColour, SMsrRunLook::kTitleIdle);
  EXPECT_FALSE(screen.look.armEnabled);
  EXPECT_TRUE(screen.look.viewRunEnabled);
  EXPECT_TRUE(screen.snapshots.empty());
  RunFor(10000);
  EXPECT_GT(run.LinesShown(), 10);
  // Arm(false) while viewing ends the run, and the run writes no file, starts no export and takes
  // no snapshot.
  ASSERT_EQ(run.Arm(false), CMsrRun::EArm::Stopped);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(Files(".vorlx"), 0);
  EXPECT_TRUE(exporter.started.empty());
  EXPECT_TRUE(screen.snapshots.empty());
}

TEST_F(MsrRunTest, TheNextParameterBlockCarriesTheDepthWhereTheLastRecordingEnded) {
  ConfirmSetup();
  StartRun(true, false);
  RunFor(8000);
  run.Stop();
  ASSERT_TRUE(RunUntilIdle());
  exporter.End();
  run.OnViewUpdate();
  // The depth where this recording ended must come back in the next measurement parameters.
  const std::int32_t ended = run.CurrentDepth();
  ASSERT_GT(ended, 0);
  ASSERT_EQ(run.Arm(true), CMsrRun::EArm::Armed);
  ASSERT_TRUE(run.RodPressed(false));
  const auto& sent = unit.MeasurementParams();
  // The parameter block is sent at the rod press, with the depth big-endian at byte 4.
  EXPECT_EQ(static_cast<std::int32_t>(byte_order::LoadBe32(sent.data() + 4)), ended);
}

struct SCountCase {
  const char* name;
  bool restarts;
};

class MsrRunLineCountTest : public RunFixture, public ::testing::WithParamInterface<SCountCase> {};

TEST_P(MsrRunLineCountTest, TheFirstLineOfEveryRunIsTakenExactlyOnce) {
  // Some units restart their line count at each run and others carry it on. In both cases, each
  // run's first line must be its record 0.
  unit.SetLineTotalRestartsPerRun(GetParam().restarts);
  ConfirmSetup();
  for (int number = 0; number < 3; ++number) {
    // Runs alternate direction and grow in length, and their files are numbered 000, 001 and 002.
    StartRun(true, number % 2 == 1);
    RunFor(3000 + number * 1700);
    run.Stop();
    ASSERT_TRUE(RunUntilIdle());
    exporter.End();
    run.OnViewUpdate();
    const std::string path = dir.Folder() + RecordNumberText(number) + ".vorlx";
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 512u);
    const std::size_t records = (bytes.size() - 512) / 2164;
    ASSERT_LE(records, sinkLines.size()) << path;
    ASSERT_GE(records + 2, sinkLines.size()) << path;
    ASSERT_GT(records, 0u);
    EXPECT_EQ(0, std::memcmp(bytes.data() + 512 + 4, ExpectedPixels(0, 720).data(), 2160)) << path;
    EXPECT_EQ(0, std::memcmp(bytes.data() + 512 + (records - 1) * 2164 + 4,
                             ExpectedPixels(records - 1, 720).data(), 2160))
        << path;
    RunFor(500);  // the winch comes to rest
  }
}

// Lines the unit makes faster than the host reads them, from the run's first status read on:
// every line is in the file, the overrun ones as counted copies.
TEST_P(MsrRunLineCountTest, AFloodFromTheRunsStartLosesNoLine) {
  unit.SetLineTotalRestartsPerRun(GetParam().restarts);
  ConfirmSetup();
  // The viewing run leaves a unit that carries its count on with a nonzero count when the
  // recording starts.
  StartRun(false, false);  // a run before, so a unit that carries its count on has one to carry
  RunFor(1500);
  run.Stop();
  ASSERT_TRUE(RunUntilIdle());
  RunFor(500);
  // Flooding starts before the recording's first status read, so the baseline read itself sees
  // more lines than the ring holds.
  unit.Faults().lineFlood = 40;
  StartRun(true, false);
  RunFor(2000);
  unit.Faults().lineFlood = 0;
  RunFor(1000);
  run.Stop();
  ASSERT_TRUE(RunUntilIdle());
  exporter.End();
  run.OnViewUpdate();
  EXPECT_GT(run.FilledLines(), 0);
  const std::vector<std::uint8_t> bytes = ReadFile(dir.Folder() + RecordNumberText(0) + ".vorlx");
  ASSERT_GE(bytes.size(), 512u);
  const std::size_t records = (bytes.size() - 512) / 2164;
  EXPECT_LE(records, sinkLines.size());
  // The file must still hold every line of the run within the two-line tolerance, copies included.
  EXPECT_GE(records + 2, sinkLines.size()) << "lines of the run neither recorded nor counted as filled";
}

INSTANTIATE_TEST_SUITE_P(Units, MsrRunLineCountTest,
                         ::testing::Values(SCountCase{"Restarts", true}, SCountCase{"CarriesOn", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- stop and finish ----

TEST_F(MsrRunTest, AUnitStuckInItsRunningStateIsLeftOneSecondAfterTheStopWithTheWinchStopped) {
  ConfirmSetup();
  StartRun(true, false);
  RunFor(2000);
  ASSERT_TRUE(unit.MotorDriven());
  unit.ClearHistory();
  // With no scheduler step, the stop stays queued and the simulated unit keeps running.
  run.Stop();
  // No scheduler step reaches the unit: the stop waits in the queue, the unit stays running.
  clock.Advance(999);
  run.OnViewUpdate();
  EXPECT_EQ(run.RunPhase(), CMsrRun::kStopping);
  // At 1000 ms the run gives up, returns to polling, and sends the queued stop at once rather than
  // losing it with the queue.
  clock.Advance(1);
  run.OnViewUpdate();
  EXPECT_EQ(run.RunPhase(), CMsrRun::kIdle);
  EXPECT_EQ(scheduler.Mode(), ELinkMode::Polling);
  // The stop was not lost with the queue: it went out at once in mode 2.
  const auto motions = Motions();
  ASSERT_EQ(motions.size(), 1u);
  EXPECT_EQ(motions[0].sub, 8);
  EXPECT_EQ(motions[0].direction, 1);
  // Once the unit is stepped the stop takes effect: the motor reaches 0 rpm and nothing is left
  // queued.
  unit.Advance();
  Tick(20);
  EXPECT_EQ(unit.MotorRpm(), 0);
  EXPECT_EQ(prm.Queue().Count(), 0);
  EXPECT_TRUE(screen.messages.empty());
}

TEST_F(MsrRunTest, ACommandQueuedInOneRunNeverMovesTheWinchInTheNext) {
  ConfirmSetup();
  StartRun(true, false);
  RunFor(1000);
  run.Stop();
  // Fill the queue behind the stop as a hurried operator would.
  SMotionCommand drive;
  drive.subCommand = SMotionCommand::kRunWinch;
  drive.direction = SMotionCommand::kDirLower;
  drive.speed = 170;
  // Eight drives behind the stop, with some possibly refused by a full queue. The finish must drop
  // them all, or one would move the winch in the next run.
  for (int i = 0; i < 8; ++i) (void)prm.SendMotionCommand(drive);  // the queue takes what fits
  clock.Advance(1000);
  run.OnViewUpdate();
  ASSERT_EQ(run.RunPhase(), CMsrRun::kIdle);
  EXPECT_EQ(prm.Queue().Count(), 0);
  exporter.End();
  RunFor(500);
  unit.ClearHistory();
  StartRun(true, false);
  Tick(3);
  const auto motions = Motions();
  // Only the new run's own drive (direction 3, lowering) may reach the unit.
  ASSERT_EQ(motions.size(), 1u);  // only this run's own drive
  EXPECT_EQ(motions[0].direction, 3);
}

TEST_F(MsrRunTest, RodButtonsDuringARunStopTheWinchOrDriveAgainWithoutEndingTheRun) {
  ConfirmSetup();
  StartRun(true, false);
  RunFor(1000);
  unit.ClearHistory();
  // Pressing the opposite rod button stops the winch (direction 1), the own-direction button
  // drives again (3), and Space stops. None of these ends the run.
  run.RodPressed(true);  // opposite: stop
  Tick(2);
  run.RodPressed(false);  // own direction: on again
  Tick(2);
  run.StopWinch();        // Space
  Tick(2);
  const auto motions = Motions();
  ASSERT_EQ(motions.size(), 3u);
  EXPECT_EQ(motions[0].direction, 1);
  EXPECT_EQ(motions[1].direction, 3);
  EXPECT_EQ(motions[2].direction, 1);
  EXPECT_EQ(run.RunPhase(), CMsrRun::kRunning);
}

TEST_F(MsrRunTest, AStopGoesOutAfterTheUnitRefusedTheRunsDrive) {
  ConfirmSetup();
  // Only the first winch command's acknowledge is refused, and that is the run's own start drive.
  unit.Faults().refuseAckRequest = 0x89;
  unit.Faults().refuseAck.Next(1);  // the run's own drive at its start
  StartRun(true, false);
  RunFor(300);
  EXPECT_FALSE(unit.MotorDriven());
  unit.ClearHistory();
  run.StopWinch();  // Space
  Tick(2);
  auto motions = Motions();
  // The refused drive must not hold back a later stop. Space still sends direction 1.
  ASSERT_EQ(motions.size(), 1u) << "the stop is not held back by the refused drive";
  EXPECT_EQ(motions[0].direction, 1);
  unit.ClearHistory();
  run.Stop();  // F8
  ASSERT_TRUE(RunUntilIdle());
  motions = Motions();
  ASSERT_FALSE(motions.empty());
  EXPECT_EQ(motions[0].direction, 1);
  exporter.End();
  run.OnViewUpdate();
  // A stop that did get through must not be warned about as undelivered.
  for (const std::string& message : screen.messages) EXPECT_NE(message, CMsrRun::kMsgStopUndelivered);
}

TEST_F(MsrRunTest, ArmingWaitsForTheExportOfThePreviousRun) {
  ConfirmSetup();
  StartRun(true, false);
  RunFor(3000);
  run.Stop();
  ASSERT_TRUE(RunUntilIdle());
  ASSERT_TRUE(exporter.Busy());
  // While the previous export is busy, F8 is deferred rather than armed. The view update arms it
  // only once the export has ended, and then as a recording run.
  EXPECT_EQ(run.Arm(true), CMsrRun::EArm::Deferred);
  EXPECT_FALSE(run.IsArmed());
  run.OnViewUpdate();
  EXPECT_FALSE(run.IsArmed());
  exporter.End();
  run.OnViewUpdate();
  EXPECT_TRUE(run.IsArmed());
  EXPECT_TRUE(run.IsRecording());
}

// ---- failures ----

TEST_F(MsrRunTest, ARecordFileThatCannotBeCreatedIsReportedAndTheViewIsIdle) {
  ConfirmSetup();
  // A directory under the record file's name makes the file's creation fail at the start.
  fs::create_directory(dir.Path() / "000.vorlx");  // takes the name, is not counted
  ASSERT_EQ(run.Arm(true), CMsrRun::EArm::Armed);
  ASSERT_TRUE(run.RodPressed(false));
  run.OnRunMeasure();
  // The failed start undoes everything: idle, not armed, polling, no run layout, no winch motion,
  // and one message.
  EXPECT_EQ(run.RunPhase(), CMsrRun::kIdle);
  EXPECT_FALSE(run.IsArmed());
  EXPECT_EQ(scheduler.Mode(), ELinkMode::Polling);
  EXPECT_FALSE(ctx.link.runLayout);
  ASSERT_EQ(screen.messages.size(), 1u);
  EXPECT_EQ(screen.messages[0], "記録ファイル作成失敗");
  EXPECT_EQ(screen.look.phase, SMsrRunLook::Phase::Idle);
  EXPECT_EQ(screen.look.armText, "計測開始(F8)");
  EXPECT_FALSE(unit.MotorDriven());
}

// Calls the start from inside a transfer of a scheduler step, where the scheduler is busy.
class CStartInsideStep final : public ISimTransferObserver {
 public:
  // Wraps the port's observer so every transfer is still passed on to the next observer first.
  explicit CStartInsideStep(CMsrRun& run, ISimTransferObserver& next) : m_run(run), m_next(next) {}
  void OnTransfer(const CSimTransfer& t) override {
    m_next.OnTransfer(t);
    if (armed) {
      // The flag is cleared before the call, so a transfer made from inside OnRunMeasure does not
      // start it a second time.
      armed = false;
      m_run.OnRunMeasure();
    }
  }
  bool armed = false;

 private:
  CMsrRun& m_run;
  ISimTransferObserver& m_next;
};

// The run's parameters (0x82) at its start: not sent (the start comes inside a
// scheduler step), refused in the acknowledge word, or taken and rejected in the reply.
enum class EParamsFault { InsideAStep, AckRefused, ReplyRefused };

struct SParamsCase {
  const char* name;
  EParamsFault fault;
  bool recording;
};

class MsrRunParamsTest : public RunFixture, public ::testing::WithParamInterface<SParamsCase> {};

TEST_P(MsrRunParamsTest, AStartWhoseParametersTheUnitDoesNotTakeIsReportedAndRecordsNothing) {
  const SParamsCase& c = GetParam();
  ConfirmSetup();
  ASSERT_EQ(run.Arm(c.recording), CMsrRun::EArm::Armed);
  ASSERT_TRUE(run.RodPressed(false));
  // Only commands sent after this count are searched for the parameter block.
  const std::size_t historyBefore = unit.HistoryCount();
  switch (c.fault) {
    case EParamsFault::InsideAStep: {
      CStartInsideStep inside(run, log);
      // The start then happens inside one of the next four steps. The log observer is put back
      // afterwards so later transfers are logged as before.
      port.SetObserver(&inside);
      inside.armed = true;
      Tick(4);
      port.SetObserver(&log);
      break;
    }
    case EParamsFault::AckRefused:
      unit.Faults().refuseAckRequest = 0x82;
      unit.Faults().refuseAck.Next(1);
      run.OnRunMeasure();
      break;
    case EParamsFault::ReplyRefused:
      unit.Faults().refuseReplyRequest = 0x82;
      unit.Faults().refuseReply.Next(1);
      run.OnRunMeasure();
      break;
  }
  // When the start came inside a step, the block is never sent, so there is nothing to look for.
  if (c.fault != EParamsFault::InsideAStep) {
    bool offered = false;  // the block reached the unit, which did not take it
    for (std::size_t i = historyBefore; i < unit.HistoryCount(); ++i) offered |= unit.History(i).code == 0x82;
    EXPECT_TRUE(offered);
  }
  EXPECT_EQ(run.RunPhase(), CMsrRun::kIdle);
  EXPECT_FALSE(run.IsArmed());
  EXPECT_FALSE(run.IsRunning());
  // Every fault gives the same single message, and no record file is left that would look like a
  // record.
  ASSERT_EQ(screen.messages.size(), 1u);
  EXPECT_EQ(screen.messages[0], CMsrRun::kMsgParamsRefused);
  EXPECT_EQ(Files(".vorlx"), 0) << "no file pretends to hold a record";
  EXPECT_EQ(scheduler.Mode(), ELinkMode::Polling);
  EXPECT_FALSE(unit.MeasurementRunning());
  EXPECT_FALSE(ctx.link.runLayout);
  EXPECT_EQ(screen.look.phase, SMsrRunLook::Phase::Idle);
  EXPECT_EQ(screen.look.armText, CMsrRun::kArmStartText);
  Tick(10);
  EXPECT_FALSE(unit.MotorDriven());
  EXPECT_TRUE(cap.IsLive()) << "the live picture goes on";

  // Nothing is left behind: the next start records, and its stop reaches the unit.
  ASSERT_EQ(run.Arm(c.recording), CMsrRun::EArm::Armed);
  // The refused start left nothing behind, and a second start runs, drives and stops normally.
  ASSERT_TRUE(run.RodPressed(false));
  run.OnRunMeasure();
  ASSERT_EQ(run.RunPhase(), CMsrRun::kRunning);
  RunFor(500);
  EXPECT_TRUE(unit.MotorDriven());
  run.Stop();
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_FALSE(unit.MotorDriven());
  EXPECT_EQ(Files(".vorlx"), c.recording ? 1 : 0);
  // The later run adds no message, so the one from the refused start is still the only one.
  EXPECT_EQ(screen.messages.size(), 1u) << screen.messages.back();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MsrRunParamsTest,
    ::testing::Values(SParamsCase{"NotSentInsideAStep", EParamsFault::InsideAStep, true},
                      SParamsCase{"AckRefused", EParamsFault::AckRefused, true},
                      SParamsCase{"ReplyRefused", EParamsFault::ReplyRefused, true},
                      SParamsCase{"ReplyRefusedViewing", EParamsFault::ReplyRefused, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MsrRunTest, AStartTheUnitNeverTakesEndsTheRunWithAMessage) {
  ConfirmSetup();
  // Every 0x88 acknowledge is refused, so the measurement never starts and the run gives up with a
  // start-failure message.
  unit.Faults().refuseAckRequest = 0x88;
  unit.Faults().refuseAck.Always();
  StartRun(true, false);
  ASSERT_TRUE(RunUntilIdle());
  unit.Faults().refuseAck.Clear();
  exporter.End();
  run.OnViewUpdate();
  ASSERT_FALSE(screen.messages.empty());
  EXPECT_NE(screen.messages.back().find("計測開始失敗"), std::string::npos);
}

// A record file that can no longer be written ends the run in the step that
// finds it: the winch stop is queued there and is on the wire one step (16 ms)
// later, before the measurement's stop; what was recorded is exported where
// the file still exists, and one message names the file and what was lost.
enum class EFileFault { DiskFull, SyncFails, FolderRemoved };

struct SFileFaultCase {
  const char* name;
  EFileFault fault;
  const char* headline;  // part of the message's first line, after the file's path
  const char* countLine; // the lost lines, followed by their number
  const char* reason;    // the writer's reason, or nullptr
};

// gtest prints this for the parameter in failure output, instead of the struct's raw bytes.
void PrintTo(const SFileFaultCase& c, std::ostream* out) { *out << c.name; }

class MsrRunFileFaultTest : public RunFixture, public ::testing::WithParamInterface<SFileFaultCase> {
 protected:
  // Scheduler steps until the run leaves its running phase; false if it does not within `maxSteps`.
  bool StepUntilTheRunEnds(int maxSteps) {
    // Steps one at a time, so the test can check what went out in the very step that found the
    // failure.
    for (int i = 0; i < maxSteps && run.RunPhase() == CMsrRun::kRunning; ++i) Tick();
    return run.RunPhase() != CMsrRun::kRunning;
  }
};

TEST_P(MsrRunFileFaultTest, StopsTheWinchInTheNextStepAndNamesTheLoss) {
  const SFileFaultCase& c = GetParam();
  ConfirmSetup();
  params.msr = 0;  // 360-pixel lines: a refresh point every 1000 records
  const fs::path folder = dir.Path() / "run";
  run.SetSaveFolder(folder.string() + "/");
  StartRun(true, false);
  RunFor(2000);
  ASSERT_GT(run.LinesTaken(), 5);
  const std::string path = (folder / "000.vorlx").string();
  // The limit below is set relative to this size.
  const std::uintmax_t sizeBefore = fs::file_size(path);

  std::optional<CFileSizeLimit> full;
  int maxSteps = 200;
  switch (c.fault) {
    case EFileFault::DiskFull:
      // Three more 1084-byte records fit whole, and the fourth is cut after 500 bytes.
      full.emplace(sizeBefore + 3 * 1084 + 500);  // three more records, then a short write
      ASSERT_TRUE(full->Active());
      break;
    case EFileFault::SyncFails:
      ASSERT_TRUE(BreakSyncOf(path));
      maxSteps = 8000;  // the first refresh point is 0.5 m into the run
      break;
    case EFileFault::FolderRemoved:
      fs::remove_all(folder);
      break;
  }
  unit.ClearHistory();
  ASSERT_TRUE(StepUntilTheRunEnds(maxSteps));
  // The size limit is lifted before the export and the rest of the finish.
  full.reset();
  EXPECT_EQ(run.RunPhase(), CMsrRun::kStopping);
  EXPECT_FALSE(run.RecordFileOpen());
  EXPECT_TRUE(Motions().empty()) << "queued in the step that found the failure";
  // The stop was queued in the failing step, not sent from it, which is why no motion is on the
  // wire yet.
  EXPECT_EQ(prm.StopDelivery(), CUnitUsbPrm::EStopDelivery::Queued);
  const std::uint64_t found = clock.NowMs();

  Tick();
  // One step later, 16 ms on the fake clock, the stop is on the wire, and it is the first command
  // in the history.
  EXPECT_EQ(clock.NowMs() - found, 16u);
  const auto motions = Motions();
  ASSERT_EQ(motions.size(), 1u);
  EXPECT_EQ(motions[0].sub, 8);
  EXPECT_EQ(motions[0].direction, 1);
  EXPECT_EQ(motions[0].speed, 0);
  ASSERT_GE(unit.HistoryCount(), 1u);
  EXPECT_EQ(unit.History(0).code, 0x89) << "the winch stop before the measurement's stop";

  const int lost = run.LostRecords();
  switch (c.fault) {
    case EFileFault::DiskFull: {
      // Only the short-written record is lost. It is cut back, so the file keeps LinesTaken - 1
      // whole records.
      EXPECT_EQ(lost, 1) << "no line after the failed one is taken";
      const std::uintmax_t size = fs::file_size(path);
      EXPECT_EQ((size - 512) % 1084, 0u) << "the file ends on a record boundary";
      EXPECT_EQ(static_cast<int>((size - 512) / 1084), run.LinesTaken() - 1);
      break;
    }
    case EFileFault::SyncFails:
    case EFileFault::FolderRemoved:
      // Without a working sync, or with the folder gone, none of the run's records is known to be
      // on the disk, so all of them count as lost.
      EXPECT_EQ(lost, run.LinesTaken()) << "no record of the run is known to be on the disk";
      break;
  }
  EXPECT_EQ(screen.look.lostRecords, lost);
  EXPECT_TRUE(screen.messages.empty()) << "no box while the winch may move";

  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(scheduler.Mode(), ELinkMode::Polling);
  if (c.fault == EFileFault::FolderRemoved) {
    EXPECT_TRUE(exporter.started.empty()) << "nothing left to export";
  } else {
    ASSERT_EQ(exporter.started, std::vector<std::string>{path});
    // The lost count is handed to the export so the depth file can name it.
    EXPECT_EQ(exporter.lost, std::vector<std::optional<std::int64_t>>{lost}) << "for the depth file";
    EXPECT_TRUE(exporter.stopOnWireAtStart);
    // The export fails too, so the test can check that the one message joins both failures.
    exporter.End("JPEG cannot be written");
  }
  run.OnViewUpdate();
  ASSERT_EQ(screen.messages.size(), 1u) << "one message for everything that failed";
  const std::string& text = screen.messages[0];
  // rfind with position 0 tests that the message begins with the path and the headline.
  EXPECT_EQ(text.rfind("記録ファイル " + path + c.headline, 0), 0u) << text;
  EXPECT_NE(text.find(std::string(c.countLine) + std::to_string(lost)), std::string::npos) << text;
  if (c.reason != nullptr) {
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
  }
  if (c.fault != EFileFault::FolderRemoved) {
    EXPECT_NE(text.find("JPEG cannot be written"), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MsrRunFileFaultTest,
    ::testing::Values(
        SFileFaultCase{"DiskFull", EFileFault::DiskFull, " に書き込めなくなったため、計測を止めました。",
                       "記録できなかったライン: ", "記録ファイル: cannot write a record: File too large"},
        SFileFaultCase{"SyncFails", EFileFault::SyncFails, " の記録がディスクに届いたか確かめられないため",
                       "ディスクに届いていないおそれのあるライン: ", "記録ファイル: cannot make the records durable"},
        SFileFaultCase{"FolderRemoved", EFileFault::FolderRemoved, " がディスクから消えたため",
                       "失われたライン: ", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder removed just before the operator's stop is found by the stop itself.
TEST_F(MsrRunTest, ARecordFolderRemovedBeforeTheStopIsNamedInTheRunsMessage) {
  ConfirmSetup();
  const fs::path folder = dir.Path() / "run";
  run.SetSaveFolder(folder.string() + "/");
  StartRun(true, false);
  RunFor(2000);
  const int taken = run.LinesTaken();
  ASSERT_GT(taken, 5);
  // The folder goes before any write fails, so only the stop can find it.
  fs::remove_all(folder);
  run.Stop();
  ASSERT_TRUE(RunUntilIdle());
  // With the file gone there is nothing to export, and every line taken is counted as lost.
  EXPECT_TRUE(exporter.started.empty());
  run.OnViewUpdate();
  ASSERT_EQ(screen.messages.size(), 1u);
  const std::string& text = screen.messages[0];
  EXPECT_EQ(text.rfind("記録ファイル " + (folder / "000.vorlx").string() + " がディスクから消えました", 0), 0u) << text;
  EXPECT_NE(text.find("失われたライン: " + std::to_string(taken)), std::string::npos) << text;
}

// The stop does not wait for the record file's final sync; when that sync
// fails the run's one message says so.
TEST_F(MsrRunTest, AFinalSyncThatFailsIsInTheRunsMessage) {
  ConfirmSetup();
  StartRun(true, false);
  RunFor(2000);
  ASSERT_GT(run.LinesTaken(), 5);
  // Sync fails only at the final sync. The stop goes on without waiting for it, and the failure
  // appears in the run's one message.
  ASSERT_TRUE(BreakSyncOf((dir.Path() / "000.vorlx").string()));
  run.Stop();
  ASSERT_TRUE(RunUntilIdle());
  exporter.End();
  run.OnViewUpdate();
  ASSERT_EQ(screen.messages.size(), 1u);
  EXPECT_NE(screen.messages[0].find("記録ファイル: cannot make the records durable"), std::string::npos)
      << screen.messages[0];
}

// ---- forced end ----

TEST_F(MsrRunTest, UnitUnpluggedMidRunEndsAtOnceWithASoundFileAndTellsTheStopFailed) {
  ConfirmSetup();
  StartRun(true, false);
  RunFor(6000);
  const int taken = run.LinesTaken();
  ASSERT_GT(taken, 8);
  // The unit is gone before ForcedEnd, so the winch stop cannot be delivered.
  port.Unplug();
  holder.OnInterfaceRemoved();
  // ForcedEnd finishes at once: idle, file closed, run layout cleared, all before it returns.
  run.ForcedEnd();
  EXPECT_EQ(run.RunPhase(), CMsrRun::kIdle);
  EXPECT_FALSE(run.IsRunning());
  EXPECT_FALSE(run.RecordFileOpen());
  EXPECT_FALSE(ctx.link.runLayout);
  EXPECT_EQ(screen.look.phase, SMsrRunLook::Phase::Idle);
  // No message is put up inside the device-removal handling. The next view update shows it.
  EXPECT_TRUE(screen.messages.empty());  // not from inside the device event
  run.OnViewUpdate();
  ASSERT_FALSE(screen.messages.empty());
  EXPECT_EQ(screen.messages[0], CMsrRun::kMsgStopUndelivered);
  CVorlFile file;
  ASSERT_TRUE(file.Open(dir.Folder() + "000.vorlx"));
  // The file is sound: its header counts every line taken, and the export still starts.
  EXPECT_EQ(file.Header().m_recordCount, taken);
  EXPECT_EQ(exporter.started.size(), 1u);
}

// Ended at once in the middle of a run: on the wire the winch stop goes before the measurement-off.
class MsrRunEndAtOnceTest : public MsrRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MsrRunEndAtOnceTest, SendsTheWinchStopBeforeTheMeasurementOff) {
  const bool forExit = GetParam();
  ConfirmSetup();
  StartRun(true, false);
  RunFor(2000);
  ASSERT_TRUE(unit.MotorDriven());
  unit.ClearHistory();
  if (forExit)
    run.StopForExit(false);
  else
    run.ForcedEnd();
  // Both ends are synchronous, so the history already holds the stop and the measurement-off
  // without any further step.
  std::vector<std::uint8_t> codes;
  for (std::size_t i = 0; i < unit.HistoryCount(); ++i) codes.push_back(unit.History(i).code);
  const auto stop = std::find(codes.begin(), codes.end(), 0x89);
  const auto off = std::find(codes.begin(), codes.end(), 0x88);
  ASSERT_NE(stop, codes.end());
  ASSERT_NE(off, codes.end());
  EXPECT_LT(stop, off) << "the winch stop first";
  EXPECT_FALSE(unit.MotorDriven());
  EXPECT_FALSE(unit.MeasurementRunning());
  EXPECT_EQ(run.RunPhase(), CMsrRun::kIdle);
}

INSTANTIATE_TEST_SUITE_P(, MsrRunEndAtOnceTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Exit" : "ForcedEnd"); });

TEST_F(MsrRunTest, SuspendEndsTheRunWithTheWinchStopDeliveredBeforeReturning) {
  ConfirmSetup();
  StartRun(true, false);
  RunFor(3000);
  ASSERT_TRUE(unit.MotorDriven());
  unit.ClearHistory();
  // With the unit present, ForcedEnd itself delivers the stop and returns to polling, so there is
  // nothing to warn of afterwards.
  run.ForcedEnd();  // no tick follows
  const auto motions = Motions();
  ASSERT_EQ(motions.size(), 1u);
  EXPECT_EQ(motions[0].sub, 8);
  EXPECT_EQ(motions[0].direction, 1);
  EXPECT_EQ(scheduler.Mode(), ELinkMode::Polling);
  EXPECT_EQ(run.RunPhase(), CMsrRun::kIdle);
  run.OnViewUpdate();
  EXPECT_TRUE(screen.messages.empty());
}

TEST_F(MsrRunTest, A720PixelRunDrivesAtTheLevelChosenLastAndA360PixelRunAtItsOwnSpeed) {
  struct SCase {
    const char* name;
    bool pixels720;
    bool raise;
    int level;  // rpm of the level chosen last
    int driven;
  };
  // At 720 pixels the drive speed is the level chosen last. At 360 it is fixed per direction (460
  // lowering, 470 raising), whatever the level.
  const SCase cases[] = {
      {"720 lowered at level 1", true, false, 80, 80},  {"720 lowered at level 3", true, false, 140, 140},
      {"720 raised at level 6", true, true, 230, 230},  {"360 lowered", false, false, 230, 460},
      {"360 raised", false, true, 80, 470},
  };
  ConfirmSetup();
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    params.msr = c.pixels720 ? CMsrRun::kFlag720 : 0;
    run.SetMeasureDriveSpeed(c.level);
    unit.ClearHistory();
    StartRun(false, c.raise);
    Tick(2);
    const auto motions = Motions();
    ASSERT_FALSE(motions.empty());
    EXPECT_EQ(motions.front().sub, 8);
    // Direction 3 lowers and 4 raises.
    EXPECT_EQ(motions.front().direction, c.raise ? 4 : 3);
    EXPECT_EQ(motions.front().speed, c.driven);
    run.Stop();
    ASSERT_TRUE(RunUntilIdle());
  }
}

TEST_F(MsrRunTest, ALevelChosenDuringA720PixelRunIsTheSpeedItDrivesOnAt) {
  ConfirmSetup();
  run.SetMeasureDriveSpeed(230);
  StartRun(false, false);
  RunFor(500);
  // The new level is not sent while the winch keeps moving. It is used at the next drive, after
  // the rod buttons stop it and start it again.
  run.SetMeasureDriveSpeed(200);  // F5 from level 6
  unit.ClearHistory();
  run.RodPressed(true);   // the other way: stop
  Tick(2);
  run.RodPressed(false);  // its own way: on again, at the new level
  Tick(2);
  const auto motions = Motions();
  ASSERT_EQ(motions.size(), 2u);
  EXPECT_EQ(motions[1].direction, 3);
  EXPECT_EQ(motions[1].speed, 200);
}

TEST_F(MsrRunTest, AStopPressWhileTheRunIsStoppingStillSendsAStop) {
  ConfirmSetup();
  StartRun(true, false);
  RunFor(500);
  run.Stop();
  Tick(3);
  ASSERT_EQ(run.RunPhase(), CMsrRun::kStopping);
  unit.ClearHistory();
  // A stop pressed during the stopping phase is still sent, not swallowed because a stop is
  // already under way.
  run.StopWinch();  // Space or the stop button
  Tick(2);
  const auto motions = Motions();
  ASSERT_EQ(motions.size(), 1u);
  EXPECT_EQ(motions[0].sub, 8);
  EXPECT_EQ(motions[0].direction, 1);
}

TEST_F(MsrRunTest, AtTheProgramsEndTheWinchStopGoesOutBeforeTheMeasurementStop) {
  ConfirmSetup();
  StartRun(true, false);
  RunFor(500);
  unit.ClearHistory();
  run.StopForExit(false);
  std::vector<std::uint8_t> order;
  for (std::size_t i = 0; i < unit.HistoryCount(); ++i) {
    const CSimCommand& c = unit.History(i);
    // Only 0x89 and 0x88 commands that carry data are kept for the order check.
    if ((c.code == 0x89 || c.code == 0x88) && c.hasData) order.push_back(c.code);
  }
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), 0x89) << "the winch stop first, as on F8";
}

TEST_F(MsrRunTest, AfterAnUnpluggedRunItsWarningNeedsNoUnit) {
  ConfirmSetup();
  StartRun(true, false);
  RunFor(1000);
  port.Unplug();
  holder.OnInterfaceRemoved();
  run.ForcedEnd();
  // After the unplugged run, the warning is shown through the update that runs without a unit.
  run.OnUpdateWithoutUnit();
  ASSERT_FALSE(screen.messages.empty());
  EXPECT_EQ(screen.messages[0], CMsrRun::kMsgStopUndelivered);
}

}  // namespace

// The encoder setup's logic against the simulated unit: the whole calibration,
// the winch buttons, the refusals and the close rule.
#include "service/enc_setup_ctl.h"

#include <gtest/gtest.h>

#include "device/status_record.h"
#include "device/motion_commands.h"
#include "service_fixture.h"

namespace {

using EMessage = CEncSetupCtl::EMessage;
using EMeasure = CEncSetupCtl::EMeasure;

// Drives CEncSetupCtl the way the dialog does: ticks of the simulated unit, then OnStatusUpdate as
// the view's refresh would call it.
class EncSetupCtlTest : public ServiceFixture {
 protected:
  // One view refresh: about 125 ms of ticks, then the status update.
  void Update(int count = 1) {
    for (int i = 0; i < count; ++i) {
      Tick(8);
      ctl.OnStatusUpdate();
    }
  }
  // Status updates until the measurement ends; false if it does not within `maxUpdates`.
  bool UpdateUntilIdle(int maxUpdates) {
    // Bounded by maxUpdates, each about 125 ms, so a measurement that never ends fails the test
    // instead of looping.
    for (int i = 0; i < maxUpdates && ctl.MeasureState() != EMeasure::Idle; ++i) Update();
    return ctl.MeasureState() == EMeasure::Idle;
  }
  // Commands the winch through prm, not ctl, so the motion starts outside the setup logic; the 8
  // ticks let the unit pick it up.
  void DriveWinch(std::uint8_t direction, std::uint16_t rpm) {
    ASSERT_TRUE(prm.SendMotionCommand(motion_commands::RunWinch(direction, rpm)));
    Tick(8);
  }
  void RefuseAck(std::uint8_t code) {
    // Every later request with this code is refused its acknowledgement until refuseAck is
    // cleared.
    unit.Faults().refuseAckRequest = code;
    unit.Faults().refuseAck.Always();
  }
  status_record::SStatus Status() const { return status_record::Decode(ctx.link.StatusBuffer()); }

  CEncSetupCtl ctl{prm, ctx.link};
};

TEST_F(EncSetupCtlTest, FullCalibrationMeasuresComputesStoresAndReadsBack) {
  // The rod really travels 249 um per count while the unit assumes 250.
  unit.Winch().SetTruePulseUm(249.0);
  ctl.Open();
  ASSERT_TRUE(ctl.CalibrationAvailable());
  EXPECT_EQ(ctl.Readouts().precision, "0.250");
  EXPECT_EQ(ctl.Readouts().speed, "0.0 cm/min");
  EXPECT_EQ(ctl.Readouts().motor, "0 rpm");
  EXPECT_EQ(ctl.Readouts().counter, "0");

  ctl.SetRunSpeed(0);  // 高速, 1100 rpm
  const double startUm = unit.Winch().PositionUm();
  bool lengthRefused = true;
  // lengthRefused starts out true, which shows that the call clears it.
  EXPECT_EQ(ctl.StartOrAbortMeasurement(500, &lengthRefused), EMessage::None);
  EXPECT_FALSE(lengthRefused);
  ASSERT_EQ(ctl.MeasureState(), EMeasure::Started);
  EXPECT_STREQ(ctl.MeasureButtonText(), "測距中断");
  const auto sent = Received(0x8C);
  ASSERT_EQ(sent.size(), 1u);
  // Byte 7 holds the precision 250, byte 8 the direction value 3, bytes 10 and 11 hold 0x044C =
  // 1100 rpm, and bytes 12 and 13 hold 0x01F4 = 500 mm.
  const std::uint8_t expected[14] = {0, 0, 0, 0, 0, 0, 0, 250, 3, 0, 0x04, 0x4C, 0x01, 0xF4};
  EXPECT_EQ(std::vector<std::uint8_t>(sent[0].data.begin(), sent[0].data.begin() + 14),
            std::vector<std::uint8_t>(expected, expected + 14));

  // The first update after an accepted start moves the state from Started to Moving.
  Update();
  EXPECT_EQ(ctl.MeasureState(), EMeasure::Moving);
  // 200 updates of about 125 ms allow some 25 s of travel.
  ASSERT_TRUE(UpdateUntilIdle(200));
  EXPECT_STREQ(ctl.MeasureButtonText(), "①測距開始");
  // 500 mm at 250 um a count is 2000 counts; at the true 249 um these cover 498000 um, the 498.0
  // mm checked below.
  EXPECT_EQ(ctl.Readouts().counter, "2000");
  EXPECT_EQ(ctl.Readouts().motor, "0 rpm");
  const double travelledMm = (unit.Winch().PositionUm() - startUm) / 1000.0;
  EXPECT_DOUBLE_EQ(travelledMm, 498.0);

  // (500000 - 498000) / 2000 = 1, so the new precision is 250 - 1 = 249.
  EXPECT_EQ(ctl.Apply(travelledMm), EMessage::None);
  ASSERT_EQ(ctl.NewPrecisionUm(), 249);

  const std::uint16_t stampBefore = Status().encoder.word0;
  unit.ClearHistory();
  // 0.249 mm truncates to 249 um, inside 220 to 280, so exactly one 0x86 request is sent.
  EXPECT_EQ(ctl.Store(0.249), EMessage::None);
  const auto stored = Received(0x86);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(Be16(&stored[0].data[0]), 0x0001);  // the leading word as read
  EXPECT_EQ(Be16(&stored[0].data[2]), 249);
  EXPECT_EQ(stored[0].reply, 0);
  // The stored value is read back on the next status update, not at once.
  EXPECT_TRUE(ctl.PrecisionReReadPending());

  Update();
  EXPECT_FALSE(ctl.PrecisionReReadPending());
  EXPECT_EQ(ctl.Readouts().precision, "0.249");
  EXPECT_EQ(unit.EncoderStepUm(), 249);
  // The unit announces the new step to the view: status word 56 with a new stamp at 48.
  EXPECT_EQ(Status().EncoderPrecision(), 249);
  EXPECT_NE(Status().encoder.word0, stampBefore);
}

TEST_F(EncSetupCtlTest, UncheckedNominalUsesTheUnitsPrecisionForRunAndComputation) {
  // The unit's precision of 260 differs from the nominal 250, so unchecking nominal visibly
  // changes both the run block and the computation.
  ASSERT_TRUE(prm.StoreEncoderPrecision(SEncoderPrecision{1, 260}));
  ctl.Open();
  EXPECT_EQ(ctl.Readouts().precision, "0.260");
  ctl.SetNominal(false);
  ctl.StartOrAbortMeasurement(520, nullptr);
  ASSERT_EQ(Received(0x8C).size(), 1u);
  EXPECT_EQ(Be16(&Received(0x8C)[0].data[6]), 260);
  // n = 520000 / 260 = 2000; (520000 - 518000) / 2000 = 1.
  EXPECT_EQ(ctl.Apply(518.0), EMessage::None);
  EXPECT_EQ(ctl.NewPrecisionUm(), 259);
  ctl.SetNominal(true);
  EXPECT_EQ(ctl.Apply(518.0), EMessage::None);
  EXPECT_EQ(ctl.NewPrecisionUm(), 250);  // (520000 - 518000) / 2080 = 0
}

// A precision word the unit garbles (0 or above 32767, read as signed) or one
// longer than the commanded length: nothing is divided by it and nothing is sent.
class EncSetupCtlBadPrecision : public EncSetupCtlTest,
                                public testing::WithParamInterface<std::uint16_t> {};

TEST_P(EncSetupCtlBadPrecision, ComputationAndRunAreRefused) {
  unit.Faults().garbledPrecision = true;
  unit.Faults().garbledPrecisionWord = GetParam();
  ctl.Open();
  ASSERT_TRUE(ctl.CalibrationAvailable());
  ctl.SetNominal(false);
  // Words 0, 0x8000 and 0xFFFF read as signed are zero or negative, and 6000 um exceeds the 5000
  // um commanded, giving n = 0; the start is refused before any 0x8C request.
  EXPECT_EQ(ctl.StartOrAbortMeasurement(5, nullptr), EMessage::CannotCompute);
  EXPECT_EQ(unit.RequestCount(0x8C), 0u);
  EXPECT_EQ(ctl.MeasureState(), EMeasure::Idle);
  EXPECT_EQ(ctl.Apply(5.0), EMessage::CannotCompute);
  EXPECT_EQ(ctl.NewPrecisionUm(), std::nullopt);
  EXPECT_STREQ(CEncSetupCtl::MessageText(EMessage::CannotCompute), "較正値を計算できません。");
  // With the nominal precision the same unit calibrates.
  ctl.SetNominal(true);
  EXPECT_EQ(ctl.Apply(5.0), EMessage::None);
  EXPECT_EQ(ctl.NewPrecisionUm(), 250);
}

INSTANTIATE_TEST_SUITE_P(Words, EncSetupCtlBadPrecision,
                         testing::Values(std::uint16_t{0}, std::uint16_t{0x8000}, std::uint16_t{0xFFFF},
                                         std::uint16_t{6000}));

TEST_F(EncSetupCtlTest, InvalidEditValuesGiveTheirMessagesAndSendNothing) {
  ctl.Open();
  // Apply accepts 5.0 to 2880.0 mm, and nullopt stands for an unreadable edit.
  EXPECT_EQ(ctl.Apply(std::nullopt), EMessage::InvalidMeasuredLength);
  EXPECT_EQ(ctl.Apply(4.9), EMessage::InvalidMeasuredLength);
  EXPECT_EQ(ctl.Apply(2880.1), EMessage::InvalidMeasuredLength);
  EXPECT_STREQ(CEncSetupCtl::MessageText(EMessage::InvalidMeasuredLength), "不正な実測計測長");
  for (const auto value : {std::optional<double>{}, std::optional<double>{0.2199},
                           std::optional<double>{0.2801}, std::optional<double>{2.5}}) {
    // Store refuses an empty value and anything outside 0.22 to 0.28 mm, with its own message.
    EXPECT_EQ(ctl.Store(value), EMessage::InvalidPrecision);
  }
  EXPECT_STREQ(CEncSetupCtl::MessageText(EMessage::InvalidPrecision), "不正な実測ENC精度");
  EXPECT_EQ(unit.RequestCount(0x86), 0u);
  EXPECT_FALSE(ctl.PrecisionReReadPending());
}

TEST_F(EncSetupCtlTest, StoringTruncatesToWholeMicrometres) {
  ctl.Open();
  // 0.2495 mm is 249.5 um, which is sent as 249.
  EXPECT_EQ(ctl.Store(0.2495), EMessage::None);
  ASSERT_EQ(Received(0x86).size(), 1u);
  EXPECT_EQ(Be16(&Received(0x86)[0].data[2]), 249);
}

TEST_F(EncSetupCtlTest, StoringWhileTheWinchTurnsSendsNothing) {
  DriveWinch(SMotionCommand::kDirLower, 550);
  ctl.Open();
  unit.ClearHistory();
  // No message either: while the winch turns, the store is skipped without a word and no read-back
  // is scheduled.
  EXPECT_EQ(ctl.Store(0.25), EMessage::None);
  EXPECT_EQ(unit.RequestCount(0x86), 0u);
  EXPECT_FALSE(ctl.PrecisionReReadPending());
}

TEST_F(EncSetupCtlTest, MeasurementTheUnitRefusedNeverStarts) {
  ctl.Open();
  unit.Faults().refuseReplyRequest = 0x8C;
  // The unit refuses only the next reply to 0x8C; the one request is counted, yet the measurement
  // stays idle.
  unit.Faults().refuseReply.Next(1);
  ctl.StartOrAbortMeasurement(500, nullptr);
  EXPECT_EQ(unit.RequestCount(0x8C), 1u);
  EXPECT_EQ(ctl.MeasureState(), EMeasure::Idle);
  EXPECT_STREQ(ctl.MeasureButtonText(), "①測距開始");

  // From here on, every acknowledgement of 0x8C is refused.
  RefuseAck(0x8C);
  ctl.StartOrAbortMeasurement(500, nullptr);
  EXPECT_EQ(ctl.MeasureState(), EMeasure::Idle);

  // Nothing sent at all: the poller is not in polling mode 2.
  unit.Faults().refuseAck.Clear();
  EnterRun();
  ctl.StartOrAbortMeasurement(500, nullptr);
  EXPECT_EQ(ctl.MeasureState(), EMeasure::Idle);
}

TEST_F(EncSetupCtlTest, MeasurementButtonWhileTheMotorTurnsOnlyStoresTheLength) {
  DriveWinch(SMotionCommand::kDirLower, 550);
  ctl.Open();
  bool refused = true;
  // With the motor turning, the button only takes the length and sends no 0x8C request.
  ctl.StartOrAbortMeasurement(1234, &refused);
  EXPECT_FALSE(refused);
  EXPECT_EQ(ctl.LengthMm(), 1234);
  EXPECT_EQ(unit.RequestCount(0x8C), 0u);
  EXPECT_EQ(ctl.MeasureState(), EMeasure::Idle);
  // A length outside 5-2800 keeps the last one and asks for the edit to show it.
  ctl.StartOrAbortMeasurement(2801, &refused);
  EXPECT_TRUE(refused);
  EXPECT_EQ(ctl.LengthMm(), 1234);
  // An unreadable edit is refused the same way.
  ctl.StartOrAbortMeasurement(std::nullopt, &refused);
  EXPECT_TRUE(refused);
}

TEST_F(EncSetupCtlTest, MeasurementPressedAgainStopsTheWinch) {
  ctl.Open();
  ctl.StartOrAbortMeasurement(500, nullptr);
  Update(2);
  ASSERT_EQ(ctl.MeasureState(), EMeasure::Moving);
  unit.ClearHistory();
  ctl.StartOrAbortMeasurement(500, nullptr);
  // A second press aborts at once with one request, byte 3 = 8 and byte 11 = 1, the value that
  // stops the winch.
  EXPECT_EQ(ctl.MeasureState(), EMeasure::Idle);
  const auto motion = Received(0x89);
  ASSERT_EQ(motion.size(), 1u);
  EXPECT_EQ(motion[0].data[3], 8);
  EXPECT_EQ(motion[0].data[11], 1);
  Update();
  // After the next update, the unit's motor has stopped.
  EXPECT_EQ(unit.MotorRpm(), 0);
}

TEST_F(EncSetupCtlTest, SpeedSelectionAndTheSpecifiedSpeed) {
  ctl.Open();
  // Speed index 1 is the default, and 320 is the specified speed before any other is taken.
  EXPECT_EQ(ctl.SpeedIndex(), 1);
  // An error or a value outside 80-3150 leaves the specified speed as it was.
  EXPECT_FALSE(ctl.SelectSpeed(4, std::nullopt));
  EXPECT_FALSE(ctl.SelectSpeed(4, 4000));
  EXPECT_FALSE(ctl.SelectSpeed(4, 79));
  // The index moves to 4 even when the typed speed is refused.
  EXPECT_EQ(ctl.SpeedIndex(), 4);
  EXPECT_EQ(ctl.SpecifiedSpeed(), 320);
  EXPECT_TRUE(ctl.SelectSpeed(4, 1000));
  EXPECT_EQ(ctl.SpecifiedSpeed(), 1000);

  EXPECT_TRUE(ctl.SelectSpeed(0, std::nullopt));
  // Index 0 has no previous speed.
  EXPECT_FALSE(ctl.PreviousSpeed());
  EXPECT_EQ(ctl.SpeedIndex(), 0);
  bool refused = true;
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(ctl.NextSpeed(777, &refused));
    EXPECT_EQ(ctl.SpeedIndex(), i);
    EXPECT_EQ(ctl.SpecifiedSpeed(), 1000);  // taken only on arriving at 4
  }
  EXPECT_TRUE(ctl.NextSpeed(777, &refused));
  EXPECT_FALSE(refused);
  EXPECT_EQ(ctl.SpeedIndex(), 4);
  EXPECT_EQ(ctl.SpecifiedSpeed(), 777);
  // 4 is the last index, so NextSpeed fails and the typed 900 is not taken.
  EXPECT_FALSE(ctl.NextSpeed(900, &refused));
  EXPECT_EQ(ctl.SpecifiedSpeed(), 777);

  // The run speed follows the specified speed as last taken.
  ctl.SetRunSpeed(4);
  EXPECT_EQ(ctl.DistanceBlock().motorRpm, 777);
  // Run direction 1 puts 4 in the block and 0 puts 3, the same values Raise and Lower send in byte
  // 11.
  ctl.SetRunDirection(1);
  EXPECT_EQ(ctl.DistanceBlock().direction, 4);
  ctl.SetRunDirection(0);
  EXPECT_EQ(ctl.DistanceBlock().direction, 3);
}

TEST_F(EncSetupCtlTest, RaiseWhileRaisingStopsLowerWhileRaisingDoesNothing) {
  ctl.Open();
  ctl.Raise();
  auto motion = Received(0x89);
  ASSERT_EQ(motion.size(), 1u);
  EXPECT_EQ(motion[0].data[3], 8);
  // Speed index 1 gives 550 rpm; byte 11 = 4 marks a raise, and the following update reports
  // motion state 1.
  EXPECT_EQ(Be16(&motion[0].data[4]), 550);
  EXPECT_EQ(motion[0].data[11], 4);
  Update();
  ASSERT_EQ(ctl.State().motionState, 1);

  unit.ClearHistory();
  ctl.Lower();
  // Lower is ignored while the winch is raising.
  EXPECT_TRUE(Received(0x89).empty());
  ctl.Raise();
  motion = Received(0x89);
  ASSERT_EQ(motion.size(), 1u);
  // A second Raise stops the winch instead: byte 11 = 1 at 0 rpm.
  EXPECT_EQ(motion[0].data[11], 1);
  EXPECT_EQ(Be16(&motion[0].data[4]), 0);
  Update();
  EXPECT_EQ(ctl.State().motionState, 0);

  unit.ClearHistory();
  ctl.SelectSpeed(2, std::nullopt);
  ctl.Lower();
  motion = Received(0x89);
  ASSERT_EQ(motion.size(), 1u);
  // Speed index 2 runs at 80 rpm, and lowering puts 3 in byte 11.
  EXPECT_EQ(Be16(&motion[0].data[4]), 80);
  EXPECT_EQ(motion[0].data[11], 3);
}

TEST_F(EncSetupCtlTest, DepthResetUsesTheCounterResetWithCalibrationElseTheDepthBlock) {
  ctl.Open();
  DriveWinch(SMotionCommand::kDirLower, 1100);
  ASSERT_TRUE(prm.SendMotionCommand(motion_commands::StopWinch()));
  Update();
  ASSERT_NE(unit.DepthUm(), 0);
  unit.ClearHistory();
  // With calibration available, ResetDepth sends one 0x8B request, which zeroes both the depth and
  // the encoder counter.
  ctl.ResetDepth();
  EXPECT_EQ(Received(0x8B).size(), 1u);
  EXPECT_EQ(unit.DepthUm(), 0);
  EXPECT_EQ(unit.EncoderCounter(), 0);

  CEncSetupCtl plain(prm, ctx.link);
  // Refusing the acknowledgement for 0x36 while plain opens leaves plain without calibration.
  RefuseAck(0x36);
  plain.Open();
  ASSERT_FALSE(plain.CalibrationAvailable());
  unit.Faults().refuseAck.Clear();
  DriveWinch(SMotionCommand::kDirLower, 1100);
  ASSERT_TRUE(prm.SendMotionCommand(motion_commands::StopWinch()));
  Tick(8);
  // plain keeps its own state, so it needs its own update to see that the winch has stopped.
  plain.OnStatusUpdate();
  const std::int32_t counter = unit.EncoderCounter();
  unit.ClearHistory();
  plain.ResetDepth();
  const auto depth = Received(0x81);
  ASSERT_EQ(depth.size(), 1u);
  // The 0x81 block has word 1 at byte 2, depth 0 at byte 4 and the current encoder step at byte 8;
  // the counter keeps its value and no 0x8B request goes out.
  EXPECT_EQ(Be16(&depth[0].data[2]), 1);
  EXPECT_EQ(Be32(&depth[0].data[4]), 0);
  EXPECT_EQ(Be16(&depth[0].data[8]), prm.depthBlock.encoderStep);
  EXPECT_EQ(unit.DepthUm(), 0);
  EXPECT_EQ(unit.EncoderCounter(), counter);
  EXPECT_TRUE(Received(0x8B).empty());

  // Not while the winch moves.
  DriveWinch(SMotionCommand::kDirLower, 1100);
  plain.OnStatusUpdate();
  unit.ClearHistory();
  plain.ResetDepth();
  // A moving winch blocks the reset entirely.
  EXPECT_TRUE(Received(0x81).empty());
}

TEST_F(EncSetupCtlTest, OpeningWithoutTheUnitLeavesEverythingEmptyAndCloses) {
  // Unplugging, reporting the removal and 4 ticks leave unitReady false before Open.
  port.Unplug();
  holder.OnInterfaceRemoved();
  Tick(4);
  ASSERT_FALSE(ctx.link.unitReady);
  ctl.Open();
  EXPECT_FALSE(ctl.UnitReadyAtOpen());
  EXPECT_FALSE(ctl.CalibrationAvailable());
  EXPECT_EQ(ctl.Readouts().precision, "");
  EXPECT_EQ(ctl.Readouts().speed, "");
  EXPECT_EQ(ctl.Readouts().motor, "");
  EXPECT_EQ(ctl.Readouts().counter, "");
  // Without the unit every action sends nothing, and the close is allowed.
  ctl.Raise();
  ctl.Lower();
  ctl.Stop();
  ctl.ResetDepth();
  EXPECT_EQ(unit.HistoryCount(), 0u);
  EXPECT_TRUE(ctl.RequestClose());
}

TEST_F(EncSetupCtlTest, WithoutCalibrationTheStatusRecordKeepsTheStateFresh) {
  // The winch already moves when the dialog opens, and the precision read fails.
  // The unit's precision is not the nominal one, so the status record's word shows.
  ASSERT_TRUE(prm.StoreEncoderPrecision(SEncoderPrecision{1, 262}));
  DriveWinch(SMotionCommand::kDirLower, 550);
  RefuseAck(0x36);
  ctl.Open();
  ASSERT_FALSE(ctl.CalibrationAvailable());
  // Without the calibration read, the precision comes from the status record, 262, while the
  // counter stays blank.
  EXPECT_EQ(ctl.Readouts().precision, "0.262");  // the status record's encoder block
  EXPECT_EQ(ctl.Readouts().motor, "550 rpm");
  EXPECT_EQ(ctl.Readouts().counter, "");
  // State 2 goes with a lowering winch, just as state 1 goes with a raising one.
  EXPECT_EQ(ctl.State().motionState, 2);

  // Close while it moves: stop and stay.
  unit.ClearHistory();
  EXPECT_FALSE(ctl.RequestClose());
  ASSERT_EQ(Received(0x89).size(), 1u);
  // Byte 11 = 1 stops the winch; the close stays refused until an update shows the winch stopped.
  EXPECT_EQ(Received(0x89)[0].data[11], 1);
  Update();
  EXPECT_EQ(ctl.Readouts().motor, "0 rpm");
  EXPECT_EQ(ctl.State().motionState, 0);
  EXPECT_TRUE(ctl.RequestClose());

  // Raise and lower act on the fresh state, not on the one of the opening.
  unit.ClearHistory();
  // Raise reads the refreshed state 0, so it starts a raise with byte 11 = 4 rather than treating
  // the winch as moving.
  ctl.Raise();
  ASSERT_EQ(Received(0x89).size(), 1u);
  EXPECT_EQ(Received(0x89)[0].data[11], 4);
}

TEST_F(EncSetupCtlTest, CloseRefreshesTheStateItself) {
  DriveWinch(SMotionCommand::kDirRaise, 550);
  RefuseAck(0x36);
  ctl.Open();
  ASSERT_EQ(ctl.State().motionState, 1);
  // The winch stops elsewhere; no status update reached the dialog.
  ASSERT_TRUE(prm.SendMotionCommand(motion_commands::StopWinch()));
  // The stop goes through prm and no OnStatusUpdate follows, so only RequestClose's own refresh
  // can see the winch halted; it allows the close and sends no stop.
  Tick(8);
  unit.ClearHistory();
  EXPECT_TRUE(ctl.RequestClose());
  EXPECT_TRUE(Received(0x89).empty());
}

TEST_F(EncSetupCtlTest, FailingStateReadFallsBackToTheStatusRecord) {
  ctl.Open();
  ASSERT_TRUE(ctl.CalibrationAvailable());
  DriveWinch(SMotionCommand::kDirLower, 1100);
  // With 0x37 acknowledgements refused the state read fails, and the update falls back to the
  // status record: state 2 at 1100 rpm.
  RefuseAck(0x37);
  Update();
  EXPECT_EQ(ctl.State().motionState, 2);
  EXPECT_EQ(ctl.Readouts().motor, "1100 rpm");
  // The refused close stops the winch, so the next update reads 0 rpm and the close then passes.
  EXPECT_FALSE(ctl.RequestClose());
  Update();
  EXPECT_EQ(ctl.Readouts().motor, "0 rpm");
  EXPECT_TRUE(ctl.RequestClose());
}

TEST_F(EncSetupCtlTest, LostUnitLetsTheDialogClose) {
  ctl.Open();
  DriveWinch(SMotionCommand::kDirLower, 1100);
  Update();
  ASSERT_EQ(ctl.State().motionState, 2);
  port.Unplug();
  Update(10);  // over a second without a status record
  // The lost unit is enough for the close to pass, although the last state read was lowering.
  EXPECT_TRUE(ctl.RequestClose());
}

TEST_F(EncSetupCtlTest, CloseDuringAMeasurementStopsAndStays) {
  ctl.Open();
  ctl.StartOrAbortMeasurement(500, nullptr);
  ASSERT_EQ(ctl.MeasureState(), EMeasure::Started);
  // A close during a started measurement aborts it to idle but is itself refused; one update later
  // the close passes.
  EXPECT_FALSE(ctl.RequestClose());
  EXPECT_EQ(ctl.MeasureState(), EMeasure::Idle);
  Update();
  EXPECT_TRUE(ctl.RequestClose());
}

}  // namespace

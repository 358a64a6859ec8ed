// The operator controller on the real parameter unit against the simulated
// unit: what its speed, winch and depth commands put on the wire, and what the
// display shows once the outcome came back as an event.
#include <string>
#include <vector>

#include "device/link_fixture.h"
#include "device/status_record.h"
#include "operate/operator_control.h"
#include "operate/prm_operate_link.h"

namespace {

class CRecordingScreen final : public IOperateScreen {
 public:
  void ShowDepth(std::int32_t micrometres) override { depths.push_back(micrometres); }
  void ShowInfo(const std::string& text) override { infos.push_back(text); }
  std::vector<std::int32_t> depths;
  std::vector<std::string> infos;
};

// One drive command as read back from the simulated unit's history. Equality is memberwise, so a
// vector of these checks the exact sequence sent.
struct SMotion {
  int sub;
  int direction;
  int speed;
  bool operator==(const SMotion&) const = default;
};

// Lets gtest print a motion as {sub,direction,speed} in failure messages.
void PrintTo(const SMotion& m, std::ostream* os) { *os << "{" << m.sub << "," << m.direction << "," << m.speed << "}"; }

class OperatorControlTest : public LinkFixture {
 protected:
  // The order matters. The link comes into service before the controller is attached to it. The
  // unit is marked initialised, since otherwise nothing is sent (see the uninitialised test). A
  // first status is taken so the controller starts from the unit's real winch state.
  void SetUp() override {
    BringIntoService();
    control.AttachLink(&operateLink);
    control.SetUnitInitialised(true);
    TakeStatus();
  }
  // The controller takes the newest status record, as the view does at its update.
  void TakeStatus() {
    // Four ticks let the simulated unit publish a fresh status record, which is decoded into the
    // winch state the controller takes.
    Tick(4);
    const status_record::SStatus s = status_record::Decode(ctx.link.StatusBuffer());
    control.TakeStatus({s.depth, s.drive, s.Lowering(), s.Running(), s.motorRpm});
  }
  // Twenty ticks give sent commands time to reach the unit and take effect before the status is
  // read again.
  void Settle() {
    Tick(20);
    TakeStatus();
  }
  // Keeps only the 0x89 commands that carry data, from history index `from` on. Sub comes from
  // byte 3, direction from byte 11, and speed from bytes 4 and 5 read high byte first: bytes 0x02
  // and 0x26 give 2*256+38 = 550.
  std::vector<SMotion> MotionsSince(std::size_t from) const {
    std::vector<SMotion> out;
    for (std::size_t i = from; i < unit.HistoryCount(); ++i) {
      const CSimCommand& c = unit.History(i);
      if (c.code == 0x89 && c.hasData) out.push_back({c.data[3], c.data[11], c.data[4] << 8 | c.data[5]});
    }
    return out;
  }
  // Counts the 0x81 commands since `from`, with or without data.
  int DepthRequestsSince(std::size_t from) const {
    int n = 0;
    for (std::size_t i = from; i < unit.HistoryCount(); ++i) n += unit.History(i).code == 0x81 ? 1 : 0;
    return n;
  }

  // Members are built in declaration order, so the screen and operateLink (made from the fixture's
  // prm) exist before control takes the screen.
  CRecordingScreen screen;
  CPrmOperateLink operateLink{prm};
  COperatorControl control{screen};
};

constexpr int kHigh = COperatorControl::kHigh, kLow = COperatorControl::kLow, kMeasure = COperatorControl::kMeasure;

// The same key gives raise, lower, stop or drive on depending on the direction the unit reports.
// Each case first stops and settles so it starts at rest, then drives in its set-up direction and
// settles again so the controller has seen the unit report it.
TEST_F(OperatorControlTest, RodCommandsFollowTheWinchAsTheUnitReportsIt) {
  struct SCase {
    const char* name;
    int setUp;     // 0 rest, 3 lowering, 4 raising (driven at 低速 first)
    bool raise;    // the key: raise (Up) or lower (Down)
    SMotion sent;
  };
  const SCase cases[] = {
      {"raise at rest raises", 0, true, {8, 4, 550}},
      {"lower at rest lowers", 0, false, {8, 3, 550}},
      {"raise while lowering stops", 3, true, {8, 1, 0}},
      {"lower while lowering drives on", 3, false, {8, 3, 550}},
      {"lower while raising stops", 4, false, {8, 1, 0}},
      {"raise while raising drives on", 4, true, {8, 4, 550}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    control.StopWinch();
    Settle();
    if (c.setUp == 3) control.Lower();
    if (c.setUp == 4) control.Raise();
    Settle();
    // Guards the premise: the motor is driven in the lowering and raising set-ups and idle at
    // rest.
    ASSERT_EQ(unit.MotorDriven(), c.setUp != 0);
    const std::size_t from = unit.HistoryCount();
    if (c.raise)
      control.Raise();
    else
      control.Lower();
    // Each key press sends exactly one drive command; a key against the current direction sends
    // direction 1 at speed 0.
    EXPECT_EQ(MotionsSince(from), (std::vector<SMotion>{c.sent}));
  }
}

// While the winch rests, a speed choice is only stored. Once it is driven, each accepted change
// sends a sub-5 command. Here measure sends 170, two level steps give 200 and 230, a third step is
// refused, slower from measure sends nothing, and faster sends 80.
TEST_F(OperatorControlTest, SpeedsAndLevelsReachADrivenWinchOnly) {
  std::size_t from = unit.HistoryCount();
  EXPECT_TRUE(control.SelectSpeed(kHigh, false));
  EXPECT_TRUE(MotionsSince(from).empty()) << "at rest nothing is sent";
  EXPECT_FALSE(control.SelectSpeed(kHigh, false)) << "already selected";
  // True as the second argument marks a busy run, which refuses any change and keeps kHigh.
  EXPECT_FALSE(control.SelectSpeed(kLow, true)) << "refused while a run is busy";
  EXPECT_EQ(control.SelectedSpeed(), kHigh);

  control.Lower();
  Settle();
  ASSERT_TRUE(unit.MotorDriven());
  from = unit.HistoryCount();
  control.SelectSpeed(kMeasure, false);
  EXPECT_TRUE(control.ChangeLevel(+1));
  EXPECT_TRUE(control.ChangeLevel(+1));
  EXPECT_FALSE(control.ChangeLevel(+1)) << "level 6 is the last";
  control.SlowerSpeed(false);  // nothing from 計測
  control.FasterSpeed(false);  // 計測 -> 微速
  EXPECT_EQ(MotionsSince(from),
            (std::vector<SMotion>{{5, 0, 170}, {5, 0, 200}, {5, 0, 230}, {5, 0, 80}}));
  EXPECT_EQ(control.MeasureSpeed(), 230) << "the 計測 entry is the level chosen last";
}

// At exit a stop is sent when either the drive word or the motor rpm shows movement, so a winch
// still turning with drive word 0 is stopped too.
TEST_F(OperatorControlTest, AWinchTurningOnlyByItsMotorCountsAsMovingAtTheExit) {
  struct SCase {
    const char* name;
    SWinchState winch;
    bool stopSent;
  };
  const SCase cases[] = {
      {"at rest", {}, false},
      {"drive word set", {0, 550, true, true, 0}, true},
      {"motor turning, drive word 0", {0, 0, false, true, 300}, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The status is fed in directly, not read from the unit, so each case sets exactly the winch
    // state under test.
    control.TakeStatus(c.winch);
    const std::size_t from = unit.HistoryCount();
    control.StopForExit();
    EXPECT_EQ(MotionsSince(from), c.stopSent ? (std::vector<SMotion>{{8, 1, 0}}) : std::vector<SMotion>{});
  }
}

// One 0x81 request goes out at once. The screen shows the value only after DeliverResults hands
// the outcome back, and the unit holds it after a settle.
TEST_F(OperatorControlTest, ADepthPresetShowsOnlyOnceTheUnitTookIt) {
  const std::size_t from = unit.HistoryCount();
  control.PresetDepth(1250000);
  EXPECT_EQ(DepthRequestsSince(from), 1);
  EXPECT_TRUE(screen.depths.empty()) << "nothing shown before the outcome arrived";
  EXPECT_TRUE(control.DepthPending());
  operateLink.DeliverResults();
  EXPECT_EQ(screen.depths, (std::vector<std::int32_t>{1250000}));
  EXPECT_TRUE(screen.infos.empty());
  Settle();
  EXPECT_EQ(unit.DepthUm(), 1250000);
}

// All three failures end the same way: the screen shows the depth held before, one info message
// appears, and no preset stays pending.
TEST_F(OperatorControlTest, ARefusedOrUnsentDepthPresetGivesTheUnitsDepthBackAndSaysSo) {
  struct SCase {
    const char* name;
    int fault;  // 0 refusing reply word, 1 refused acknowledge, 2 unplugged
  };
  for (const SCase c : {SCase{"reply word not 0", 0}, SCase{"acknowledge refused", 1}, SCase{"unplugged", 2}}) {
    SCOPED_TRACE(c.name);
    screen.depths.clear();
    screen.infos.clear();
    const std::int32_t before = control.Winch().depth;
    if (c.fault == 0) {
      unit.Faults().refuseReplyRequest = 0x81;
      unit.Faults().refuseReply.Next(1);
    } else if (c.fault == 1) {
      unit.Faults().refuseAckRequest = 0x81;
      unit.Faults().refuseAck.Next(1);
    } else {
      port.Unplug();
    }
    control.PresetDepth(2000000);
    operateLink.DeliverResults();
    EXPECT_EQ(screen.depths, (std::vector<std::int32_t>{before}));
    ASSERT_EQ(screen.infos.size(), 1u);
    EXPECT_EQ(screen.infos.front(), COperatorControl::kMsgDepthNotSet);
    EXPECT_FALSE(control.DepthPending());
    // The port is plugged back inside the loop, so later cases and the final check reach the unit
    // again.
    if (c.fault == 2) port.Plug();
  }
  // After all three failures the unit never took the preset depth.
  EXPECT_NE(unit.DepthUm(), 2000000);
}

// Without an initialised unit, the preset goes straight into the winch state and onto the screen,
// and no call sends anything: the history does not grow.
TEST_F(OperatorControlTest, WithoutAnInitialisedUnitTheDepthIsTakenAtOnceAndNothingIsSent) {
  control.SetUnitInitialised(false);
  const std::size_t from = unit.HistoryCount();
  control.PresetDepth(-300000);
  control.Raise();
  control.Lower();
  control.StopWinch();
  EXPECT_EQ(screen.depths, (std::vector<std::int32_t>{-300000}));
  EXPECT_EQ(control.Winch().depth, -300000);
  EXPECT_EQ(unit.HistoryCount(), from);
}

// ResetStatus clears the winch state and drops the pending preset, so the outcome delivered after
// it shows nothing.
TEST_F(OperatorControlTest, TheResetForgetsTheWinchAndAPendingPreset) {
  control.Lower();
  Settle();
  control.PresetDepth(100000);
  control.ResetStatus();
  operateLink.DeliverResults();
  EXPECT_EQ(control.Winch(), SWinchState{});
  EXPECT_FALSE(control.WinchMoving());
  EXPECT_TRUE(screen.depths.empty()) << "an outcome after the reset is stale";
}

}  // namespace

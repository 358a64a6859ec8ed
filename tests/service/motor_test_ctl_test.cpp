// The motor test's logic against the simulated unit.
#include "service/motor_test_ctl.h"

#include <gtest/gtest.h>

#include "device/motion_commands.h"
#include "service_fixture.h"

namespace {

// Opens the controller from an all-default status record before each test; each test then starts
// from that state.
class MotorTestCtlTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    ctl.Open(status_record::SStatus{});
  }
  // Sub-commands and speeds of the motion commands received since the last clear.
  std::vector<std::pair<int, int>> Motion() const {
    std::vector<std::pair<int, int>> out;
    // Unlike the encoder dialog tests, these pairs take byte 3 of the data, which tells the
    // commands apart: 2, 3 and 5 appear below, with the word at bytes 4 and 5.
    for (const auto& c : Received(0x89)) out.emplace_back(c.data[3], Be16(&c.data[4]));
    return out;
  }
  using V = std::vector<std::pair<int, int>>;

  // Built from prm and the fixture's link when the fixture is constructed; SetUp only opens it.
  CMotorTestCtl ctl{prm, ctx.link};
};

struct SpeedCase {
  const char* name;
  std::optional<std::int32_t> typed;
  // Expected motion speed for both Apply and Drive.
  std::optional<int> sent;               // set-speed value, none when nothing goes out
  std::optional<std::int32_t> shownApply; // what the edit shows after "適用"
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class MotorTestSpeeds : public MotorTestCtlTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(MotorTestSpeeds, ApplyAndDriveTakeTheEditsSpeed) {
  const SpeedCase& c = GetParam();
  std::optional<std::int32_t> shown;
  ctl.Apply(false, c.typed, &shown);
  EXPECT_EQ(shown, c.shownApply);
  if (c.sent) {
    EXPECT_EQ(Motion(), (V{{5, *c.sent}}));
    const auto sent = Received(0x89);
    // The Apply command carries 1 in data byte 2.
    EXPECT_EQ(sent[0].data[2], 1);
  } else {
    EXPECT_TRUE(Motion().empty());
  }
  unit.ClearHistory();
  ctl.Drive(false, c.typed, &shown);
  if (c.sent) {
    // Drive sends a command with sub-code 2 and speed 0, then the set speed.
    EXPECT_EQ(Motion(), (V{{2, 0}, {5, *c.sent}}));
    // Drive reports a value only when it raised the typed speed: 30 gives 80 and shows 80, while a
    // typed 80 or 0 goes out unchanged and shows nothing.
    EXPECT_EQ(shown, *c.sent == 80 && c.typed != 80 ? std::optional<std::int32_t>(80) : std::nullopt);
  } else {
    EXPECT_TRUE(Motion().empty());
    EXPECT_EQ(shown, std::nullopt);  // "駆動" ignores an invalid speed
  }
  // Stops the motor so each case leaves the unit at rest.
  ctl.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MotorTestSpeeds,
    testing::Values(SpeedCase{"ThirtyBecomesEighty", 30, 80, 80},
                    SpeedCase{"OneBecomesEighty", 1, 80, 80},
                    SpeedCase{"EightyStays", 80, 80, std::nullopt},
                    SpeedCase{"ZeroIsSentAsZero", 0, 0, std::nullopt},
                    SpeedCase{"TopSpeed", 3150, 3150, std::nullopt},
                    // A refused value resets the edit to the unit's setting (0 at rest).
                    SpeedCase{"AboveTopRefused", 3151, std::nullopt, 0},
                    SpeedCase{"NegativeRefused", -1, std::nullopt, 0},
                    SpeedCase{"EmptyRefused", std::nullopt, std::nullopt, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotorTestCtlTest, DrivesTheMotorAndFollowsTheStatus) {
  EXPECT_EQ(ctl.DirectionText(), "引上");
  EXPECT_EQ(ctl.DriveText(), "停止");
  EXPECT_EQ(ctl.MotorText(), "0 rpm");
  ctl.Lower(false);
  EXPECT_EQ(Motion(), (V{{3, 0}}));
  Tick(8);
  // Tick(true) reads the new status and reports which of direction, drive and motor changed; after
  // Lower, only the direction has changed.
  auto changes = ctl.Tick(true);
  EXPECT_TRUE(changes.direction);
  EXPECT_FALSE(changes.drive);
  EXPECT_EQ(ctl.DirectionText(), "降下");

  ctl.Drive(false, 500, nullptr);
  Tick(8);
  changes = ctl.Tick(true);
  EXPECT_FALSE(changes.direction);
  EXPECT_TRUE(changes.drive);
  EXPECT_TRUE(changes.motor);
  EXPECT_EQ(ctl.DriveText(), "作動");
  EXPECT_EQ(ctl.MotorText(), "500 rpm");
  EXPECT_EQ(ctl.SpeedSetting(), 500);
  Tick(8);
  // A second tick with nothing new reports no changes at all.
  changes = ctl.Tick(true);
  EXPECT_FALSE(changes.direction || changes.drive || changes.motor);

  // The direction buttons do nothing while the motor turns.
  unit.ClearHistory();
  ctl.Raise(false);
  ctl.Lower(false);
  EXPECT_TRUE(Motion().empty());

  // Stop with the drive running: only the speed 0.
  ctl.Stop();
  EXPECT_EQ(Motion(), (V{{5, 0}}));
  Tick(8);
  changes = ctl.Tick(true);
  EXPECT_TRUE(changes.drive && changes.motor);
  EXPECT_EQ(ctl.MotorText(), "0 rpm");
  // Stop with the drive stopped: direct control first, then the speed 0.
  unit.ClearHistory();
  // When the drive is stopped, Stop first sends sub-code 2 with 0, then speed 0.
  ctl.Stop();
  EXPECT_EQ(Motion(), (V{{2, 0}, {5, 0}}));
}

TEST_F(MotorTestCtlTest, NothingThatDrivesGoesOutWhileARecordFileIsWritten) {
  ctl.Lower(false);
  Tick(8);
  ctl.Tick(true);
  unit.ClearHistory();
  std::optional<std::int32_t> shown;
  // Passing true stands for an open record file: Raise, Lower, Apply and Drive then send nothing
  // and leave shown unset.
  ctl.Raise(true);
  ctl.Lower(true);
  ctl.Apply(true, 500, &shown);
  ctl.Drive(true, 500, &shown);
  EXPECT_TRUE(Motion().empty());
  EXPECT_EQ(shown, std::nullopt);
  ctl.Stop();  // never refused
  EXPECT_EQ(Motion(), (V{{2, 0}, {5, 0}}));
}

TEST_F(MotorTestCtlTest, TickTakesNothingFromAnInvalidRecordOrBeforeTheViewIsReady) {
  ctl.Drive(false, 500, nullptr);
  Tick(8);
  // With false the tick takes nothing, even from a valid record.
  EXPECT_FALSE(ctl.Tick(false).motor);
  EXPECT_EQ(ctl.MotorText(), "0 rpm");
  unit.Faults().corruptStatus.Always();
  Tick(8);
  ASSERT_FALSE(ctx.link.HasValidRecord());
  // A corrupt status record makes the link's record invalid, and the tick takes nothing from it.
  EXPECT_FALSE(ctl.Tick(true).motor);
  EXPECT_EQ(ctl.MotorText(), "0 rpm");
  unit.Faults().corruptStatus.Clear();
  Tick(8);
  EXPECT_TRUE(ctl.Tick(true).motor);
  // Once records are valid again, the motor is read and shown as -500 rpm.
  EXPECT_EQ(ctl.MotorText(), "-500 rpm");  // raising, as the unit selected at start
}

TEST_F(MotorTestCtlTest, OpensFromTheViewsCopyWhenTheRecordIsInvalid) {
  unit.Faults().corruptStatus.Always();
  Tick(8);
  ASSERT_FALSE(ctx.link.HasValidRecord());
  status_record::SStatus copy;
  copy.wch = 0xC0;  // lowering, running
  copy.drive = 300;  // the speed setting
  copy.motorRpm = 300;
  CMotorTestCtl other(prm, ctx.link);
  // With the link's record invalid, Open takes direction, drive state, motor speed and speed
  // setting from the copy it is given.
  other.Open(copy);
  EXPECT_EQ(other.DirectionText(), "降下");
  EXPECT_EQ(other.DriveText(), "作動");
  EXPECT_EQ(other.MotorText(), "300 rpm");
  EXPECT_EQ(other.SpeedSetting(), 300);
}

TEST_F(MotorTestCtlTest, WithoutTheUnitEveryButtonDoesNothing) {
  // Unplugging and telling the holder the interface went away leaves the controller without a
  // unit; each button must then send nothing and set nothing.
  port.Unplug();
  holder.OnInterfaceRemoved();
  unit.ClearHistory();
  std::optional<std::int32_t> shown;
  ctl.Raise(false);
  ctl.Lower(false);
  ctl.Apply(false, 500, &shown);
  ctl.Drive(false, 500, &shown);
  ctl.Stop();
  EXPECT_EQ(unit.HistoryCount(), 0u);
  EXPECT_EQ(shown, std::nullopt);
}

}  // namespace

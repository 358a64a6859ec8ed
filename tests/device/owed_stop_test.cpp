// Stops that must reach the unit although the moment for them passed: a run's
// stop still queued when Run mode is left, and a stop owed to a unit that did
// not take it (the suspend's motor stop, the winch stop of a unit lost while
// driving). On the wire, with the simulated unit and the fake clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "device/motion_commands.h"
#include "link_fixture.h"

namespace {

class OwedStopTest : public LinkFixture {
 protected:
  void SetUp() override { BringIntoService(); }

  // Run mode with the winch lowering, as a measurement run drives it.
  void DriveInRunMode() {
    EnterRun();
    ASSERT_TRUE(prm.SendMotionCommand(motion_commands::RunWinch(SMotionCommand::kDirLower, 170)));
    Tick(3);
    ASSERT_TRUE(unit.MotorDriven());
  }
  void DriveInPollingMode() {
    ASSERT_TRUE(prm.SendMotionCommand(motion_commands::RunWinch(SMotionCommand::kDirLower, 170)));
    Tick(3);
    ASSERT_TRUE(unit.MotorDriven());
  }
  void RefuseStops() {
    unit.Faults().refuseAckRequest = 0x89;
    unit.Faults().refuseAck.Always();
  }
  void TakeStops() { unit.Faults().refuseAck.Clear(); }
  // Motion commands the unit took since the history was cleared: sub-command and direction.
  std::vector<std::pair<int, int>> Motions() const {
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = 0; i < unit.HistoryCount(); ++i) {
      const CSimCommand& c = unit.History(i);
      if (c.code == 0x89 && c.hasData) out.emplace_back(c.data[3], c.data[11]);
    }
    return out;
  }
};

// The stop queued in the last run step's place: the mode changes before a run step sends it.
TEST_F(OwedStopTest, AStopStillQueuedWhenRunModeIsLeftGoesOutBeforeAnythingElse) {
  struct SCase {
    const char* name;
    bool reopened;  // left for a new initialisation (the unit opened again) instead of Polling mode
  };
  for (const SCase& c : {SCase{"to polling", false}, SCase{"through a new initialisation", true}}) {
    SCOPED_TRACE(c.name);
    DriveInRunMode();
    ASSERT_TRUE(prm.SendMotionCommand(motion_commands::StopWinch()));
    ASSERT_EQ(prm.StopDelivery(), CUnitUsbPrm::EStopDelivery::Queued);
    log.Clear();
    unit.ClearHistory();
    if (c.reopened) {
      ASSERT_TRUE(holder.DeviceUpdate());
      EXPECT_TRUE(unit.MotorDriven()) << "nothing can be sent before the unit is initialised";
      ASSERT_TRUE(TickUntilMode(ELinkMode::Polling));
    } else {
      ASSERT_EQ(scheduler.RequestMode(ELinkMode::Polling), 1);
    }
    EXPECT_FALSE(unit.MotorDriven());
    const std::vector<std::pair<int, int>> motions = Motions();
    ASSERT_EQ(motions.size(), 1u);
    EXPECT_EQ(motions[0], std::make_pair(8, 1));
    // The first request in Polling mode: after the initialisation's last (0x81), before any status read.
    const std::vector<std::uint8_t> requests = log.Requests();
    const auto stop = std::find(requests.begin(), requests.end(), 0x89);
    ASSERT_NE(stop, requests.end());
    if (c.reopened) {
      ASSERT_NE(stop, requests.begin());
      EXPECT_EQ(*(stop - 1), 0x81);
    } else {
      EXPECT_EQ(stop, requests.begin());
    }
    EXPECT_EQ(prm.StopDelivery(), CUnitUsbPrm::EStopDelivery::Delivered);
    EXPECT_FALSE(prm.StopOwed());
  }
}

TEST_F(OwedStopTest, AnOwedStopIsTriedAtEachPollUntilTheUnitTakesIt) {
  DriveInPollingMode();
  RefuseStops();
  prm.OweStop(motion_commands::StopMotor());
  log.Clear();
  Tick(9);  // a parameter poll every second step
  EXPECT_GE(log.CountRequests(0x89), 4);
  EXPECT_TRUE(unit.MotorDriven());
  EXPECT_TRUE(prm.StopOwed());
  TakeStops();
  Tick(3);
  EXPECT_FALSE(unit.MotorDriven());
  EXPECT_FALSE(prm.StopOwed());
  log.Clear();
  Tick(30);
  EXPECT_EQ(log.CountRequests(0x89), 0) << "delivered once, never again";
}

TEST_F(OwedStopTest, AnOwedStopOutlivesDeviceLossAndIsTheFirstCommandWhenTheUnitIsBack) {
  DriveInPollingMode();
  port.Unplug();
  holder.OnInterfaceRemoved();
  prm.OweStop(motion_commands::StopWinch());
  port.Plug();
  log.Clear();
  unit.ClearHistory();
  ASSERT_TRUE(holder.DeviceUpdate());
  ASSERT_TRUE(TickUntilMode(ELinkMode::Polling));
  const std::vector<std::uint8_t> requests = log.Requests();
  EXPECT_EQ(std::vector<std::uint8_t>(requests.begin(), requests.begin() + std::min<std::size_t>(6, requests.size())),
            (std::vector<std::uint8_t>{0x12, 0x10, 0x1C, 0x88, 0x81, 0x89}));
  EXPECT_FALSE(unit.MotorDriven());
  EXPECT_FALSE(prm.StopOwed());
}

TEST_F(OwedStopTest, ANewerMotionCommandIsNeverUndoneByAnOldStop) {
  RefuseStops();
  prm.OweStop(motion_commands::StopWinch());
  Tick(3);
  ASSERT_TRUE(prm.StopOwed());
  TakeStops();
  unit.ClearHistory();
  // The operator drives: the owed stop still goes first, the drive after it, and nothing stops it later.
  ASSERT_TRUE(prm.SendMotionCommand(motion_commands::RunWinch(SMotionCommand::kDirLower, 170)));
  Tick(30);
  EXPECT_TRUE(unit.MotorDriven());
  EXPECT_EQ(Motions(), (std::vector<std::pair<int, int>>{{8, 1}, {8, 3}}));

  // Refused once more and overtaken by a drive that the unit takes: the stop is given up.
  prm.OweStop(motion_commands::StopWinch());
  unit.Faults().refuseAck.Next(1);  // the stop's try, not the drive after it
  unit.ClearHistory();
  ASSERT_TRUE(prm.SendMotionCommand(motion_commands::RunWinch(SMotionCommand::kDirLower, 200)));
  EXPECT_FALSE(prm.StopOwed());
  Tick(30);
  EXPECT_TRUE(unit.MotorDriven());
  EXPECT_EQ(Motions(), (std::vector<std::pair<int, int>>{{8, 3}}));
}

}  // namespace

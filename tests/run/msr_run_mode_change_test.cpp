// A run that ends while a change of the scheduler's mode is pending, one asked
// for from inside a unit operation, where the scheduler cannot apply it at
// once: the run's winch stop still reaches the unit, ahead of the
// measurement-off, and no false warning follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "run_fixture.h"

namespace {

// true: the run ends inside a scheduler step (the finish's own mode change is left pending);
// false: a step leaves a change pending and the run ends right after it.
class MsrRunModeChangeTest : public RunFixture, public ::testing::WithParamInterface<bool> {
 protected:
  MsrRunModeChangeTest() { msr.SetRunRoutine(&MsrRunModeChangeTest::Routine, this); }

  // The run's line handler, then once what the test put in `insideStep`.
  static void Routine(void* self) {
    auto* test = static_cast<MsrRunModeChangeTest*>(self);
    test->run.LineHandler();
    if (!test->insideStep) return;
    const std::function<void()> once = std::move(test->insideStep);
    test->insideStep = nullptr;
    once();
  }

  std::function<void()> insideStep;
};

TEST_P(MsrRunModeChangeTest, TheWinchStopReachesTheUnitFirst) {
  const bool endInsideStep = GetParam();
  ConfirmSetup();
  StartRun(true, false);
  RunFor(1000);
  ASSERT_TRUE(unit.MotorDriven());
  insideStep = [&] {
    if (endInsideStep) {
      run.ForcedEnd();
    } else {
      EXPECT_EQ(scheduler.RequestMode(ELinkMode::Polling), 0) << "refused inside a step";
    }
  };
  unit.ClearHistory();
  Tick();
  ASSERT_FALSE(insideStep) << "the step ran the routine";
  ASSERT_TRUE(scheduler.IsChangePending());
  if (!endInsideStep) run.ForcedEnd();
  Tick(3);

  EXPECT_FALSE(unit.MotorDriven());
  EXPECT_EQ(scheduler.Mode(), ELinkMode::Polling);
  std::vector<std::uint8_t> codes;
  for (std::size_t i = 0; i < unit.HistoryCount(); ++i) codes.push_back(unit.History(i).code);
  const auto stop = std::find(codes.begin(), codes.end(), 0x89);
  const auto off = std::find(codes.begin(), codes.end(), 0x88);
  ASSERT_NE(stop, codes.end()) << "the winch stop is on the wire";
  ASSERT_NE(off, codes.end());
  EXPECT_LT(stop, off) << "the winch stop before the measurement-off";
  EXPECT_EQ(unit.History(static_cast<std::size_t>(stop - codes.begin())).data[11], SMotionCommand::kDirStop);
  run.OnViewUpdate();
  EXPECT_TRUE(screen.messages.empty()) << "the stop arrived: nothing to warn of";
}

INSTANTIATE_TEST_SUITE_P(, MsrRunModeChangeTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "EndedInsideAStep" : "EndedAfterIt"); });

}  // namespace

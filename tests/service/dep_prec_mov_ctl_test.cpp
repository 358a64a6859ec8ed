// The precise rod move's logic against the simulated unit.
#include "service/dep_prec_mov_ctl.h"

#include <gtest/gtest.h>

#include "service_fixture.h"

namespace {

// Built from the fixture's prm and ctx.link; base-class members are constructed before derived
// ones, so both exist when ctl is built.
class DepPrecMovCtlTest : public ServiceFixture {
 protected:
  CDepPrecMovCtl ctl{prm, ctx.link};
};

// One move: raise picks the direction, typed is the magnitude entered, distance is the signed
// value expected to be stored (negative for a raise), and wire holds its four bytes big-endian,
// e.g. -20 is FF FF FF EC.
struct MoveCase {
  const char* name;
  bool raise;
  std::int32_t typed;
  std::int32_t distance;
  std::uint8_t wire[4];
};
// Makes gtest print the case name in failure messages instead of the struct's raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class DepPrecMovMoves : public DepPrecMovCtlTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(DepPrecMovMoves, DistanceBlockBytesAndSign) {
  const MoveCase& c = GetParam();
  // The direction is selected first because Move takes only the magnitude.
  if (c.raise) ctl.SelectRaise(); else ctl.SelectLower();
  const std::int32_t depthBefore = unit.DepthUm();
  ASSERT_TRUE(ctl.Move(c.typed));
  EXPECT_EQ(ctl.StoredDistance(), c.distance);
  auto sent = Received(0x89);
  ASSERT_EQ(sent.size(), 1u);
  // The 16-byte block: byte 3 is 16 for a move, bytes 12 to 15 carry the stored distance, and
  // every other byte is zero.
  std::uint8_t expected[16] = {0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, c.wire[0], c.wire[1], c.wire[2], c.wire[3]};
  EXPECT_EQ(std::vector<std::uint8_t>(sent[0].data.begin(), sent[0].data.end()),
            std::vector<std::uint8_t>(expected, expected + 16));
  EXPECT_EQ(sent[0].reply, 0);
  // The unit moves by the distance (at 80 rpm, 9.6 counts a second: 100 mm take 42 s).
  Tick(3000);
  // 3000 ticks of about 16 ms are some 48 s, more than the 42 s Lower100 needs; the depth changes
  // by the distance in micrometres, so Raise20 moves it by -20000.
  EXPECT_EQ(unit.DepthUm() - depthBefore, c.distance * 1000);

  // Stop: sub-command 1 with the last distance still in its field.
  unit.ClearHistory();
  ctl.Stop();
  sent = Received(0x89);
  ASSERT_EQ(sent.size(), 1u);
  // Only byte 3 changes, from 16 to 1.
  expected[3] = 1;
  EXPECT_EQ(std::vector<std::uint8_t>(sent[0].data.begin(), sent[0].data.end()),
            std::vector<std::uint8_t>(expected, expected + 16));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DepPrecMovMoves,
    testing::Values(MoveCase{"Raise20", true, 20, -20, {0xFF, 0xFF, 0xFF, 0xEC}},
                    MoveCase{"Lower20", false, 20, 20, {0, 0, 0, 20}},
                    MoveCase{"Raise5", true, 5, -5, {0xFF, 0xFF, 0xFF, 0xFB}},
                    MoveCase{"Lower100", false, 100, 100, {0, 0, 0, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DepPrecMovCtlTest, RejectedInputShowsTheStoredDistanceAgain) {
  // Nothing stored yet: lower selected, empty edit.
  EXPECT_FALSE(ctl.RaiseSelected());
  EXPECT_EQ(ctl.EditValue(), std::nullopt);
  ctl.SelectRaise();
  // 4 and 101 lie outside the 5 to 100 the cases accept, and an empty optional stands for an
  // unreadable edit; each is refused, sends nothing and puts back the direction and edit of the
  // stored distance, here none, so lower and an empty edit.
  for (const auto typed : {std::optional<std::int32_t>{4}, std::optional<std::int32_t>{101},
                           std::optional<std::int32_t>{}}) {
    EXPECT_FALSE(ctl.Move(typed));
    EXPECT_FALSE(ctl.RaiseSelected());
    EXPECT_EQ(ctl.EditValue(), std::nullopt);
    ctl.SelectRaise();
  }
  EXPECT_TRUE(Received(0x89).empty());

  ASSERT_TRUE(ctl.Move(30));  // raise 30
  ctl.SelectLower();
  // 0 is refused, and the direction returns to what the stored -30 implies, overriding the lower
  // just selected.
  EXPECT_FALSE(ctl.Move(0));
  EXPECT_TRUE(ctl.RaiseSelected());  // the stored -30 says raise
  EXPECT_EQ(ctl.EditValue(), 30);
  // A direction change the stored distance agrees with stays.
  ASSERT_TRUE(ctl.Move(30));
  EXPECT_EQ(ctl.StoredDistance(), -30);
  // Raise agrees with the stored -30, so it is still selected after the refused 101.
  ctl.SelectRaise();
  EXPECT_FALSE(ctl.Move(101));
  EXPECT_TRUE(ctl.RaiseSelected());
  EXPECT_STREQ(CDepPrecMovCtl::kInvalidText, "不正な値です");
}

TEST_F(DepPrecMovCtlTest, WithoutTheUnitMoveStoresAndStopDoesNothing) {
  port.Unplug();
  holder.OnInterfaceRemoved();
  unit.ClearHistory();
  // Move still returns true and stores 20 with the unit gone; the zero HistoryCount shows that
  // neither Move nor Stop sent anything.
  EXPECT_TRUE(ctl.Move(20));
  EXPECT_EQ(ctl.StoredDistance(), 20);
  ctl.Stop();
  EXPECT_EQ(unit.HistoryCount(), 0u);
}

}  // namespace

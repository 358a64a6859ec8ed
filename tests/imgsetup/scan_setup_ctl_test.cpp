// The scan setup's circle rules, confirm and takeover against the simulated unit.
#include <gtest/gtest.h>

#include "imaging/smpl_cir_geometry.h"
#include "imgsetup/scan_setup_ctl.h"
#include "imgsetup_fixture.h"

namespace {

class ScanSetupCtl : public ImgSetupFixture {
 protected:
  // Puts the circle on the simulated unit before Open, so the working and confirmed circles start
  // from it, while the two steps go in through Open. Each table case calls this again on the same
  // ctl.
  void OpenOn(int x, int y, int diameter, int moveStep = 5, int sizeStep = 5) {
    UnitCircle(x, y, diameter);
    SScanSettings settings;
    settings.splMoveStep = moveStep;
    settings.splSizeStep = sizeStep;
    ctl.Open(settings);
  }
  CScanSetupCtl ctl{prm, ctx.link};
};

enum class EOp { Up, Down, Left, Right, Enlarge, Reduce };

// Runs one edit and returns whether the controller accepted it. The final return only covers a
// value outside the six enumerators.
bool Do(CScanSetupCtl& ctl, EOp op) {
  switch (op) {
    case EOp::Up: return ctl.MoveUp();
    case EOp::Down: return ctl.MoveDown();
    case EOp::Left: return ctl.MoveLeft();
    case EOp::Right: return ctl.MoveRight();
    case EOp::Enlarge: return ctl.Enlarge();
    case EOp::Reduce: return ctl.Reduce();
  }
  return false;
}

TEST_F(ScanSetupCtl, MovesAndSizeChangesStopAtTheDialogsRuleAndAtTheViewsLimits) {
  struct Case {
    const char* what;
    int x, y, d, moveStep, sizeStep;
    EOp op;
    bool accepted;
    int ex, ey, ed;  // the working circle afterwards
  };
  // Enlarge and Reduce change the diameter by twice the size step: 470 grows to 472 with step 1,
  // and 58 shrinks to 48 with step 5. Growing 472 to 474 gives radius 237, and 241 - 237 = 4 is
  // not above 4, so it is refused. Centres at 47 and diameter 47 are the first values the view
  // refuses.
  const Case cases[] = {
      {"default up", 360, 241, 400, 5, 5, EOp::Up, true, 360, 236, 400},
      {"up to the frame edge", 360, 211, 400, 5, 5, EOp::Up, true, 360, 206, 400},
      {"up past the frame edge (201-200 not > 4)", 360, 206, 400, 5, 5, EOp::Up, false, 360, 206, 400},
      {"down past the frame edge", 360, 276, 400, 5, 5, EOp::Down, false, 360, 276, 400},
      {"enlarge to 472", 360, 241, 470, 5, 1, EOp::Enlarge, true, 360, 241, 472},
      {"enlarge to 474 (241-237 not > 4)", 360, 241, 472, 5, 1, EOp::Enlarge, false, 360, 241, 472},
      {"reduce 58 to 48", 360, 241, 58, 5, 5, EOp::Reduce, true, 360, 241, 48},
      {"reduce 57 to 47: the view would refuse it", 360, 241, 57, 5, 5, EOp::Reduce, false, 360, 241, 57},
      {"up to centre y 48", 360, 53, 60, 5, 5, EOp::Up, true, 360, 48, 60},
      {"up to centre y 47: the view would refuse it", 360, 52, 60, 5, 5, EOp::Up, false, 360, 52, 60},
      {"down to centre y 434", 360, 429, 60, 5, 5, EOp::Down, true, 360, 434, 60},
      {"down to centre y 435", 360, 430, 60, 5, 5, EOp::Down, false, 360, 430, 60},
      {"left to centre x 48", 53, 241, 60, 5, 5, EOp::Left, true, 48, 241, 60},
      {"left to centre x 47", 52, 241, 60, 5, 5, EOp::Left, false, 52, 241, 60},
      {"right to centre x 672", 667, 241, 60, 5, 5, EOp::Right, true, 672, 241, 60},
      {"right to centre x 673", 668, 241, 60, 5, 5, EOp::Right, false, 668, 241, 60},
      {"right past the frame edge", 515, 241, 400, 5, 5, EOp::Right, false, 515, 241, 400},
      {"step 1 right", 360, 241, 400, 1, 5, EOp::Right, true, 361, 241, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenOn(c.x, c.y, c.d, c.moveStep, c.sizeStep);
    // A refused edit leaves the circle as it was, which is why each refused row expects its
    // starting values.
    EXPECT_EQ(Do(ctl, c.op), c.accepted);
    EXPECT_EQ(ctl.Working().centreX, c.ex);
    EXPECT_EQ(ctl.Working().centreY, c.ey);
    EXPECT_EQ(ctl.Working().diameter, c.ed);
    // Whatever the dialog accepts, the view's takeover accepts too.
    EXPECT_TRUE(SmplCirParamIsValid(ctl.Working()));
  }
}

TEST_F(ScanSetupCtl, RepeatedMovesNeverLeaveTheViewsLimits) {
  OpenOn(360, 241, 60, 5, 5);
  for (EOp op : {EOp::Up, EOp::Down, EOp::Left, EOp::Right, EOp::Reduce, EOp::Enlarge}) {
    // 200 steps of 5 go far past every limit in the table, so each direction must end pinned at
    // its limit.
    for (int i = 0; i < 200; ++i) Do(ctl, op);
    EXPECT_TRUE(SmplCirParamIsValid(ctl.Working()));
    EXPECT_TRUE(CScanSetupCtl::CentreXFits(ctl.Working().centreX, ctl.Working().diameter / 2));
  }
}

TEST_F(ScanSetupCtl, ModifiedFollowsTheDifferenceFromTheConfirmedCircle) {
  OpenOn(360, 241, 400);
  EXPECT_FALSE(ctl.Modified());
  ctl.MoveRight();
  // EvaluateModified reports whether the modified state flipped, not the state itself.
  EXPECT_TRUE(ctl.EvaluateModified());
  EXPECT_TRUE(ctl.Modified());
  ctl.MoveUp();
  EXPECT_FALSE(ctl.EvaluateModified());  // still modified: no flip
  ctl.MoveDown();
  ctl.MoveLeft();
  // Down and Left undo Up and Right, so the circle equals the confirmed one again and the state
  // flips back.
  EXPECT_TRUE(ctl.EvaluateModified());
  EXPECT_FALSE(ctl.Modified());
  EXPECT_EQ(ctl.PositionText(), "[ 360 , 241 ] dia: 400");
}

TEST_F(ScanSetupCtl, ConfirmSendsTheCircleAndTheUnitsNewStampBringsItBack) {
  OpenOn(360, 241, 400);
  ctl.MoveUp();
  ctl.Reduce();
  ctl.EvaluateModified();
  const std::uint16_t oldStamp = prm.sampleCircle.stamp;
  ASSERT_TRUE(ctl.Confirm());
  EXPECT_FALSE(ctl.Modified());
  const auto sent = Received(0x83);
  ASSERT_EQ(sent.size(), 1u);
  // Six big-endian words: the stamp the parameter unit held before, the words 0 and 1, then centre
  // x, centre y after Up (241 - 5 = 236) and diameter after Reduce (400 - 2 * 5 = 390).
  const std::uint16_t words[6] = {oldStamp, 0, 1, 360, 236, 390};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Be16(&sent[0].data[2 * i]), words[i]) << i;
  // The unit's circle keeps the same word order, with centre y at index 4 and the diameter at 5.
  EXPECT_EQ(unit.SampleCircle()[4], 236);
  EXPECT_EQ(unit.SampleCircle()[5], 390);

  // The view takes the unit's circle over under its new stamp; the dialog follows.
  EXPECT_FALSE(ctl.OnStatus());
  ViewUpdate();
  EXPECT_NE(prm.sampleCircle.stamp, oldStamp);
  EXPECT_TRUE(ctl.OnStatus());
  EXPECT_EQ(ctl.Confirmed().stamp, prm.sampleCircle.stamp);
  EXPECT_EQ(ctl.Working().centreY, 236);
  EXPECT_FALSE(ctl.OnStatus());
}

TEST_F(ScanSetupCtl, OnlyACircleTheUnitTookCountsAsConfirmed) {
  enum class EFault { RefusedAck, RefusedReply, LinkNotReady };
  struct Case {
    const char* what;
    EFault fault;
  };
  const Case cases[] = {
      {"refused acknowledge", EFault::RefusedAck},
      {"refused reply word", EFault::RefusedReply},
      {"link not ready", EFault::LinkNotReady},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenOn(360, 241, 400);
    unit.ClearHistory();
    ctl.MoveLeft();
    ctl.EvaluateModified();
    // RefuseNext's second argument picks the refused part: true for the acknowledge, false for the
    // reply word, as the case names show.
    if (c.fault == EFault::LinkNotReady) ctx.link.unitReady = false;
    else RefuseNext(0x83, c.fault == EFault::RefusedAck);
    EXPECT_FALSE(ctl.Confirm());
    EXPECT_TRUE(ctl.Modified());
    // After a failure both the confirmed circle and the unit keep centre x 360, not the 355 left
    // by MoveLeft.
    EXPECT_EQ(ctl.Confirmed().centreX, 360);
    EXPECT_EQ(unit.SampleCircle()[3], 360);
    // Restored before the retry. The refusal set by RefuseNext was spent on the failed request, so
    // the retry goes through.
    ctx.link.unitReady = true;
    // The next try goes through.
    EXPECT_TRUE(ctl.Confirm());
    EXPECT_FALSE(ctl.Modified());
    EXPECT_EQ(unit.SampleCircle()[3], 355);
  }
}

TEST_F(ScanSetupCtl, AStatusWithoutANewStampOrWithoutAValidRecordTakesNothing) {
  OpenOn(360, 241, 400);
  ctl.MoveDown();
  ctl.EvaluateModified();
  ViewUpdate();
  // The view update brought no new stamp, so the working circle keeps the unconfirmed move to 246.
  EXPECT_FALSE(ctl.OnStatus());
  EXPECT_EQ(ctl.Working().centreY, 246);
  // The unit's circle changes while the operator edits: it replaces the work,
  // the modified state stays as it was.
  UnitCircle(300, 200, 300);
  ctx.link.statusValid = false;
  // With an invalid status record the unit's new circle is not taken.
  EXPECT_FALSE(ctl.OnStatus());
  ctx.link.statusValid = true;
  EXPECT_TRUE(ctl.OnStatus());
  EXPECT_EQ(ctl.Working().centreX, 300);
  EXPECT_EQ(ctl.Confirmed().diameter, 300);
  // Working and confirmed now match at 300, 200, 300, yet Modified stays true because a takeover
  // does not re-evaluate it.
  EXPECT_TRUE(ctl.Modified());
}

TEST_F(ScanSetupCtl, ColourItemsStoreTheirIndexAndColour) {
  OpenOn(360, 241, 400);
  prm.circleDisplay.bytes[0] = 0x42;
  ctl.SelectColourItem(3);
  // Item 3 stores colour index 11 and the colour 0xFFFF00. Byte 0 of the display record keeps its
  // 0x42.
  EXPECT_EQ(prm.circleDisplay.colourIndex, 11);
  EXPECT_EQ(prm.circleDisplay.bytes[0], 0x42);
  EXPECT_EQ(ctl.Settings().splLnColor, 0xFFFF00u);
  EXPECT_EQ(ctl.ColourItem(), 3);
  prm.circleDisplay.colourIndex = 20;
  // Reading the item goes the other way, from the stored index: index 20 shows as item 7.
  EXPECT_EQ(ctl.ColourItem(), 7);
  ctl.SelectThicknessItem(1);
  ctl.SelectMoveStepItem(4);
  ctl.SelectSizeStepItem(0);
  // Items map to values rather than being them: thickness item 1 gives 2, move step item 4 gives
  // 5, and size step item 0 gives 1.
  EXPECT_EQ(ctl.Settings().splLnThick, 2);
  EXPECT_EQ(ctl.Settings().splMoveStep, 5);
  EXPECT_EQ(ctl.Settings().splSizeStep, 1);
}

}  // namespace

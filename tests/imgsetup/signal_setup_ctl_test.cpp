// The signal setup's steps and applies against the simulated unit.
#include <gtest/gtest.h>

#include <string>

#include "imgsetup/signal_setup_ctl.h"
#include "imgsetup_fixture.h"

namespace {

class SignalSetupCtl : public ImgSetupFixture {
 protected:
  CSignalSetupCtl ctl{prm};
};

TEST_F(SignalSetupCtl, GainTexts) {
  // Indexes 0 to 7 have gain texts. Index 8, index 9 and any index outside the table show stars.
  const char* texts[] = {"0.5", "0.7", "0.93", "1.21", "1.6", "2.09", "2.65", "3.45", "*.**", "*.**"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(std::string(CSignalSetupCtl::GainText(i)), texts[i]) << i;
  EXPECT_EQ(std::string(CSignalSetupCtl::GainText(-1)), "*.**");
}

TEST_F(SignalSetupCtl, GainStepsStopAtBothEndsAndIndex8StepsDownTo7) {
  struct Case {
    std::uint8_t gain;
    bool up;
    bool sent;
    int after;
  };
  // Down from 0 and up from 7 send nothing. 8 steps down to 7, while 9 cannot step down at all.
  const Case cases[] = {{0, false, false, 0}, {0, true, true, 1}, {7, true, false, 7},
                        {8, false, true, 7},  {9, false, false, 9}, {6, true, true, 7}, {3, false, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.gain) << (c.up ? " +" : " -"));
    // Gain, shading and amplifier go on the unit, and each case then reopens the controller.
    UnitSignal(c.gain, 4, 100);
    ctl.Open();
    unit.ClearHistory();
    EXPECT_EQ(c.up ? ctl.GainUp() : ctl.GainDown(), c.sent);
    EXPECT_EQ(ctl.Gain(), c.after);
    // A request goes out exactly when the step is accepted, and the unit then holds the new gain
    // at index 3.
    EXPECT_EQ(Received(0x85).size(), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_EQ(unit.SignalRecord()[3], c.after);
    }
  }
}

TEST_F(SignalSetupCtl, ApplySendsTheCopyWithOnlyItsByteChanged) {
  UnitSignal(3, 4, 100);
  ctl.Open();
  unit.ClearHistory();
  const std::uint16_t stamp = prm.signal.stamp;
  const std::uint8_t byte2 = prm.signal.bytes[0];
  ASSERT_TRUE(ctl.ApplyShading(15));
  const auto sent = Received(0x85);
  ASSERT_EQ(sent.size(), 1u);
  // The request copies the record: the stamp word, the untouched byte from bytes[0], gain 3, the
  // new shading 15 and amplifier 100.
  EXPECT_EQ(Be16(&sent[0].data[0]), stamp);
  EXPECT_EQ(sent[0].data[2], byte2);
  EXPECT_EQ(sent[0].data[3], 3);
  EXPECT_EQ(sent[0].data[4], 15);
  EXPECT_EQ(sent[0].data[5], 100);
  // Values outside the limits or unreadable are not sent.
  unit.ClearHistory();
  // Shading accepts values up to 15 and the amplifier 0 to 255. An unreadable shading arrives as
  // nullopt.
  EXPECT_FALSE(ctl.ApplyShading(16));
  EXPECT_FALSE(ctl.ApplyShading(std::nullopt));
  EXPECT_FALSE(ctl.ApplyAmplifier(256));
  EXPECT_FALSE(ctl.ApplyAmplifier(-1));
  EXPECT_TRUE(Received(0x85).empty());
  ASSERT_TRUE(ctl.ApplyAmplifier(255));
  EXPECT_EQ(unit.SignalRecord()[5], 255);
  // The shading 15 applied earlier stays in the record that the amplifier request was built from.
  EXPECT_EQ(unit.SignalRecord()[4], 15);
}

TEST_F(SignalSetupCtl, AnAcceptedSendGoesIntoTheParameterUnitUnderItsOwnStamp) {
  UnitSignal(3, 4, 100);
  ctl.Open();
  const std::uint16_t stamp = prm.signal.stamp;
  ASSERT_TRUE(ctl.GainUp());
  // bytes[1] holds the gain. The stamp stays until the view takes the unit's record over.
  EXPECT_EQ(prm.signal.bytes[1], 4);
  EXPECT_EQ(prm.signal.stamp, stamp);
  // "+" again continues from the applied value, not from the old record.
  ASSERT_TRUE(ctl.GainUp());
  EXPECT_EQ(unit.SignalRecord()[3], 5);
  ASSERT_TRUE(ctl.ApplyShading(9));
  EXPECT_EQ(prm.signal.bytes[2], 9);
  // The view still takes the unit's record over: the unit's stamp moved on.
  ViewUpdate();
  EXPECT_NE(prm.signal.stamp, stamp);
  EXPECT_EQ(prm.signal.stamp, (unit.SignalRecord()[0] << 8) | unit.SignalRecord()[1]);
  EXPECT_EQ(prm.signal.bytes[1], 5);
  EXPECT_EQ(prm.signal.bytes[2], 9);
}

TEST_F(SignalSetupCtl, ARefusedSendChangesNothing) {
  enum class EFault { RefusedAck, RefusedReply, LinkNotReady, NotPolling };
  for (EFault fault : {EFault::RefusedAck, EFault::RefusedReply, EFault::LinkNotReady}) {
    SCOPED_TRACE(static_cast<int>(fault));
    UnitSignal(3, 4, 100);
    ctl.Open();
    const SSignalParam before = prm.signal;
    if (fault == EFault::LinkNotReady) ctx.link.unitReady = false;
    else RefuseNext(0x85, fault == EFault::RefusedAck);
    EXPECT_FALSE(ctl.GainUp());
    EXPECT_EQ(ctl.Gain(), 3);
    // Each RefuseNext covers one request, so the second request has to be refused again.
    if (fault != EFault::LinkNotReady) RefuseNext(0x85, fault == EFault::RefusedAck);
    EXPECT_FALSE(ctl.ApplyShading(12));
    EXPECT_EQ(ctl.Shading(), 4);
    EXPECT_EQ(prm.signal.stamp, before.stamp);
    // All four record bytes are unchanged.
    EXPECT_EQ(std::memcmp(prm.signal.bytes, before.bytes, 4), 0);
    EXPECT_EQ(unit.SignalRecord()[3], 3);
    EXPECT_EQ(unit.SignalRecord()[4], 4);
    ctx.link.unitReady = true;
  }
}

}  // namespace

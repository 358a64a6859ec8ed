// The simulated unit's side of the protocol: acknowledge words, replies,
// status record layouts, heartbeat, faults.
#include <gtest/gtest.h>

#include "sim_host.h"
#include "device/byte_order.h"

using byte_order::LoadBe16;
using byte_order::LoadBe32;
using byte_order::StoreBe16;
using byte_order::StoreBe32;


namespace {

// Each test gets a fresh fake clock and a fresh simulated unit, so fault settings, counters and
// history never carry over from one test to the next.
class SimProtocol : public ::testing::Test {
 protected:
  // Declared before the unit, so the clock is already built when the unit is initialised with it.
  CFakeClock clock{5000};
  CSimUnit unit{clock};
};

// Request 0x10 answers with six bytes that hold a big-endian model word at bytes 2 and 3, 0x12
// answers with a two-byte word, and 0x1C sends no reply but marks the unit prepared.
TEST_F(SimProtocol, IdentityLinkCheckAndPrepare) {
  SimReply id = SimCommand(unit, 0x10, {}, 6);
  ASSERT_TRUE(id.ok);
  EXPECT_EQ(id.ack, 0);
  ASSERT_EQ(id.reply.size(), 6u);
  EXPECT_EQ(LoadBe16(&id.reply[2]), 0x0768);

  SimReply link = SimCommand(unit, 0x12, {}, 2);
  ASSERT_TRUE(link.ok);
  EXPECT_EQ(link.Word(), 0);

  EXPECT_FALSE(unit.Prepared());
  SimReply prepare = SimCommand(unit, 0x1C, {}, 0);
  EXPECT_TRUE(prepare.ok);
  EXPECT_TRUE(unit.Prepared());

  unit.Faults().wrongModel = true;
  // The wrongModel fault changes only that model word, here from 0x0768 to 0x0767.
  EXPECT_EQ(LoadBe16(&SimCommand(unit, 0x10, {}, 6).reply[2]), 0x0767);
}

// The unit keeps the last command of each code with its length and data, so the test can check
// exactly what was accepted.
TEST_F(SimProtocol, EveryDataCommandIsAcceptedWithItsBlockLength) {
  struct Case {
    std::uint8_t code;
    std::size_t length;
  };
  // Blocks of zeros are valid for all but the ones that carry ranges.
  const Case cases[] = {{0x81, 14}, {0x85, 6}, {0x88, 14}, {0x8B, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<std::uint8_t> block(c.length, 0);
    // Marker byte, so the recorded data can be matched to this very block.
    block[0] = 0x12;
    SimReply r = SimCommand(unit, c.code, block, 2);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.Word(), 0);
    const CSimCommand* last = unit.LastCommand(c.code);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->hasData);
    EXPECT_EQ(last->length, c.length);
    EXPECT_EQ(last->data[0], 0x12);
  }
  // A correct length for every code means none of them counted as a protocol error.
  EXPECT_EQ(unit.ProtocolErrors(), 0u);
}

// The protocol error counter rises once per mistake: to 1 after the short block, 2 after the stray
// data and 3 after the unknown code.
TEST_F(SimProtocol, HostMistakesAreNoticedNotObeyed) {
  // A block of the wrong length is refused with reply word 2 and changes nothing.
  std::vector<std::uint8_t> shortMotion = MotionBlock(8, 550, 3);
  // Request 0x89 does not take 14 bytes, so the unit answers 2, leaves the motor undriven and
  // counts an error.
  shortMotion.resize(14);
  EXPECT_EQ(SimCommand(unit, 0x89, shortMotion, 2).Word(), 2);
  EXPECT_FALSE(unit.MotorDriven());
  EXPECT_EQ(unit.ProtocolErrors(), 1u);

  // Data without a request is swallowed; a reply never asked for times out.
  const std::uint8_t stray[16] = {};
  // The bulk write itself succeeds; only the error counter shows that the data was swallowed.
  EXPECT_TRUE(unit.BulkOut(0x01, stray, 16));
  EXPECT_EQ(unit.ProtocolErrors(), 2u);
  std::uint8_t buf[8];
  // Preset to 99 so the next check proves that a failed read sets the count to 0.
  std::size_t got = 99;
  EXPECT_FALSE(unit.BulkIn(0x81, buf, 2, got));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(unit.BulkIn(0x86, buf, 8, got));

  // Unknown request codes stall.
  std::uint8_t ack[2];
  // A false return is the stall; no acknowledge word is written.
  EXPECT_FALSE(unit.Control(0x55, ack));
  EXPECT_EQ(unit.ProtocolErrors(), 3u);
}

// The record is 92 bytes long, with fixed words at 0 and 2, a non-zero heartbeat at 4 and the end
// marker at 90.
TEST_F(SimProtocol, StatusRecordLayoutA) {
  std::vector<std::uint8_t> s = SimStatus(unit);
  ASSERT_EQ(s.size(), 92u);
  EXPECT_EQ(LoadBe16(&s[0]), 0x1001);
  EXPECT_EQ(LoadBe16(&s[2]), 0xC33C);
  EXPECT_NE(LoadBe16(&s[4]), 0);
  EXPECT_EQ(LoadBe16(&s[90]), 0xA55A);
  EXPECT_EQ(LoadBe16(&s[22]) & 0x0100, 0x0100);  // ground unit link up
  EXPECT_EQ(s[26], 0);                         // motor off, raising selected
  EXPECT_EQ(LoadBe16(&s[28]), 0);
  // Encoder block, as the view takes it over: stamp, step 250, 1, 0.
  EXPECT_NE(LoadBe16(&s[48]), 0);
  EXPECT_EQ(LoadBe16(&s[56]), 250);
  EXPECT_EQ(LoadBe16(&s[58]), 1);
  EXPECT_EQ(LoadBe16(&s[60]), 0);
  // Signal record and sample circle.
  EXPECT_NE(LoadBe16(&s[62]), 0);
  EXPECT_EQ(s[67], 128);
  EXPECT_NE(LoadBe16(&s[68]), 0);
  EXPECT_EQ(LoadBe16(&s[72]), 1);
  EXPECT_EQ(LoadBe16(&s[74]), 360);
  EXPECT_EQ(LoadBe16(&s[76]), 241);
  EXPECT_EQ(LoadBe16(&s[78]), 400);

  // Depth set through 0x81 appears big-endian at 6 and in the encoder block at 52.
  std::vector<std::uint8_t> depth(14, 0);
  // Sets the low byte of the big-endian flags word at bytes 2 and 3; only with this flag does the
  // unit take the depth.
  depth[3] = 1;
  // Stored in two's complement; reading the field back as int32 gives -1234567 again.
  StoreBe32(&depth[4], static_cast<std::uint32_t>(-1234567));
  ASSERT_EQ(SimCommand(unit, 0x81, depth, 2).Word(), 0);
  s = SimStatus(unit);
  EXPECT_EQ(static_cast<std::int32_t>(LoadBe32(&s[6])), -1234567);
  EXPECT_EQ(static_cast<std::int32_t>(LoadBe32(&s[52])), -1234567);
  // Without the flag the depth stays.
  StoreBe32(&depth[4], 0);
  // With the flag cleared, the depth field of zero is ignored rather than taken as a new depth.
  depth[3] = 0;
  ASSERT_EQ(SimCommand(unit, 0x81, depth, 2).Word(), 0);
  EXPECT_EQ(unit.DepthUm(), -1234567);
}

TEST_F(SimProtocol, SampleCircleAndSignalRecordsComeBackInTheStatusUnderNewStamps) {
  const std::vector<std::uint8_t> before = SimStatus(unit);
  // The stamps are read first because the unit answers each update with the next stamp after the
  // one the host sent.
  const std::uint16_t circleStamp = LoadBe16(&before[68]);
  const std::uint16_t signalStamp = LoadBe16(&before[62]);
  std::vector<std::uint8_t> circle(12, 0);
  // The host sends the stamp it holds; the unit answers with its next one.
  const std::uint16_t words[6] = {circleStamp, 0, 1, 300, 200, 320};
  for (int i = 0; i < 6; ++i) StoreBe16(&circle[2 * i], words[i]);
  ASSERT_EQ(SimCommand(unit, 0x83, circle, 2).Word(), 0);
  std::vector<std::uint8_t> signal = {static_cast<std::uint8_t>(signalStamp >> 8),
                                      static_cast<std::uint8_t>(signalStamp), 1, 3, 4, 200};
  ASSERT_EQ(SimCommand(unit, 0x85, signal, 2).Word(), 0);
  std::vector<std::uint8_t> s = SimStatus(unit);
  EXPECT_EQ(LoadBe16(&s[68]), circleStamp + 1);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(LoadBe16(&s[68 + 2 * i]), words[i]) << i;
  EXPECT_EQ(LoadBe16(&s[62]), signalStamp + 1);
  // The four payload bytes of the signal record, after its stamp, appear at status bytes 64 to 67.
  EXPECT_EQ(std::vector<std::uint8_t>(s.begin() + 64, s.begin() + 68), std::vector<std::uint8_t>(signal.begin() + 2, signal.end()));

  // Sending the same again is still news: the stamp moves on.
  ASSERT_EQ(SimCommand(unit, 0x83, circle, 2).Word(), 0);
  EXPECT_EQ(LoadBe16(&SimStatus(unit)[68]), circleStamp + 2);

  // The unit takes a circle the view could not show; the view's takeover refuses it, not the unit.
  StoreBe16(&circle[10], 600);
  EXPECT_EQ(SimCommand(unit, 0x83, circle, 2).Word(), 0);
  EXPECT_EQ(unit.SampleCircle()[5], 600);
}

// After 0xFFFF the next stamp is 1, not 0, for both the sample circle and the signal record.
TEST_F(SimProtocol, StampsWrapPastZero) {
  unit.SetSampleCircle({0xFFFF, 0, 1, 360, 241, 400});
  unit.SetSignalRecord({0xFF, 0xFF, 0, 2, 2, 128});
  std::vector<std::uint8_t> circle(12, 0);
  const std::uint16_t words[6] = {0xFFFF, 0, 1, 360, 241, 400};
  for (int i = 0; i < 6; ++i) StoreBe16(&circle[2 * i], words[i]);
  ASSERT_EQ(SimCommand(unit, 0x83, circle, 2).Word(), 0);
  ASSERT_EQ(SimCommand(unit, 0x85, std::vector<std::uint8_t>{0xFF, 0xFF, 0, 2, 2, 128}, 2).Word(), 0);
  const std::vector<std::uint8_t> s = SimStatus(unit);
  EXPECT_EQ(LoadBe16(&s[68]), 1);
  EXPECT_EQ(LoadBe16(&s[62]), 1);
}

// The heartbeat at status word 4 changes on every status read, stays put while frozen, and moves
// again once the fault is cleared.
TEST_F(SimProtocol, HeartbeatChangesWithEveryStatusUnlessFrozen) {
  const std::uint16_t h1 = LoadBe16(&SimStatus(unit)[4]);
  const std::uint16_t h2 = LoadBe16(&SimStatus(unit)[4]);
  EXPECT_NE(h1, 0);
  EXPECT_NE(h1, h2);
  unit.Faults().frozenHeartbeat = true;
  EXPECT_EQ(LoadBe16(&SimStatus(unit)[4]), h2);
  EXPECT_EQ(LoadBe16(&SimStatus(unit)[4]), h2);
  unit.Faults().frozenHeartbeat = false;
  EXPECT_NE(LoadBe16(&SimStatus(unit)[4]), h2);
}

// Fault bits are ORed into the unit's own: 0xE000 with the link bit 0x0100 gives 0xE100 in word
// 22, and 0x1C with 0xC0 (running, lowering) gives 0xDC at byte 26.
TEST_F(SimProtocol, AlarmBitsJoinTheUnitsOwn) {
  unit.Faults().sysBits = 0xE000;
  unit.Faults().wchBits = 0x1C;
  unit.Faults().winchAlarm = 3;
  SimMotion(unit, MotionBlock(8, 550, 3));
  std::vector<std::uint8_t> s = SimStatus(unit);
  EXPECT_EQ(LoadBe16(&s[22]) & 0xE100, 0xE100);
  EXPECT_EQ(s[26], 0xC0 | 0x1C);
  EXPECT_EQ(LoadBe16(&s[46]), 3);
}

// Next(1) corrupts only the following status read; the read after it has an intact marker again.
TEST_F(SimProtocol, CorruptStatusBreaksTheEndMarkerForTheCountedReads) {
  unit.Faults().corruptStatus.Next(1);
  EXPECT_NE(LoadBe16(&SimStatus(unit)[90]), 0xA55A);
  EXPECT_EQ(LoadBe16(&SimStatus(unit)[90]), 0xA55A);
}

// Only code 0x12 consumes the two counted refusals: the earlier 0x10 is acknowledged and uses none
// of them, so the third 0x12 is acknowledged again.
TEST_F(SimProtocol, RefusedAcknowledgeForOneCodeAndCountedTimes) {
  unit.Faults().refuseAck.Next(2);
  unit.Faults().refuseAckRequest = 0x12;
  EXPECT_EQ(SimCommand(unit, 0x10, {}, 6).ack, 0);  // other codes unaffected
  EXPECT_EQ(SimCommand(unit, 0x12, {}, 2).ack, 1);
  EXPECT_EQ(SimCommand(unit, 0x12, {}, 2).ack, 1);
  EXPECT_EQ(SimCommand(unit, 0x12, {}, 2).ack, 0);
  // A refused command sends no reply: a read now times out.
  unit.Faults().refuseAckRequest = 0;
  unit.Faults().refuseAck.Next(1);
  std::uint8_t ack[2];
  ASSERT_TRUE(unit.Control(0x37, ack));
  EXPECT_EQ(LoadBe16(ack), 1);
  std::uint8_t reply[18];
  std::size_t got = 0;
  EXPECT_FALSE(unit.BulkIn(0x81, reply, 18, got));
}

TEST_F(SimProtocol, RefusedReplyWord) {
  unit.Faults().refuseReply.Next(1);
  EXPECT_EQ(SimCommand(unit, 0x88, std::vector<std::uint8_t>(14, 0), 2).Word(), 1);
  EXPECT_EQ(SimCommand(unit, 0x88, std::vector<std::uint8_t>(14, 0), 2).Word(), 0);
}

// Counted faults hit the next reads on their endpoint and then expire; Always lasts until Clear.
TEST_F(SimProtocol, TimeoutsAndShortTransfersPerEndpoint) {
  unit.Faults().in86.timeout.Next(2);
  EXPECT_TRUE(SimStatus(unit).empty());
  EXPECT_TRUE(SimStatus(unit).empty());
  EXPECT_EQ(SimStatus(unit).size(), 92u);

  unit.Faults().in86.shortTransfer.Next(1);
  // A short transfer here delivers half of the 92-byte record.
  EXPECT_EQ(SimStatus(unit).size(), 46u);

  unit.Faults().in81.timeout.Always();
  EXPECT_FALSE(SimCommand(unit, 0x10, {}, 6).ok);
  EXPECT_FALSE(SimCommand(unit, 0x10, {}, 6).ok);
  unit.Faults().in81.timeout.Clear();
  EXPECT_TRUE(SimCommand(unit, 0x10, {}, 6).ok);

  unit.Faults().control.timeout.Next(1);
  std::uint8_t ack[2];
  EXPECT_FALSE(unit.Control(0x12, ack));
  EXPECT_TRUE(unit.Control(0x12, ack));

  // A motion block that arrives short is refused as a wrong block.
  unit.Faults().out01.shortTransfer.Next(1);
  EXPECT_EQ(SimMotion(unit, MotionBlock(8, 550, 3)), 2);
  EXPECT_EQ(unit.LastOutAccepted(), 8u);
  EXPECT_FALSE(unit.MotorDriven());
}

TEST_F(SimProtocol, UnpluggedUnitFailsEveryTransfer) {
  unit.Faults().unplugged = true;
  std::uint8_t ack[2];
  std::uint8_t buf[4] = {};
  std::size_t got = 0;
  EXPECT_FALSE(unit.Control(0x12, ack));
  EXPECT_FALSE(unit.BulkOut(0x01, buf, 4));
  EXPECT_FALSE(unit.BulkIn(0x86, buf, 4, got));
  // Plugging back in needs no reset: the next command works at once.
  unit.Faults().unplugged = false;
  EXPECT_TRUE(SimCommand(unit, 0x12, {}, 2).ok);
}

// Status polls (request 0x1A) are counted per code but never enter the history; the history is
// capped at kHistorySize and keeps the newest command at its last index.
TEST_F(SimProtocol, HistoryKeepsCommandsInOrderWithoutStatusPolls) {
  SimCommand(unit, 0x12, {}, 2);
  SimStatus(unit);
  SimMotion(unit, MotionBlock(4));
  ASSERT_EQ(unit.HistoryCount(), 2u);
  EXPECT_EQ(unit.History(0).code, 0x12);
  EXPECT_FALSE(unit.History(0).hasData);
  EXPECT_EQ(unit.History(1).code, 0x89);
  EXPECT_EQ(unit.History(1).data[3], 4);
  EXPECT_EQ(unit.RequestCount(0x1A), 1u);
  for (int i = 0; i < 100; ++i) SimCommand(unit, 0x12, {}, 2);
  EXPECT_EQ(unit.HistoryCount(), CSimUnit::kHistorySize);
  EXPECT_EQ(unit.History(CSimUnit::kHistorySize - 1).code, 0x12);
}

}  // namespace

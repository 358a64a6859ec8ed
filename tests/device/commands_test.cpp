// Commands of the catalogue: executed at once in Polling mode, queued in Run
// mode, refused in Idle and UnitInit; refused acknowledges, short replies and
// the refusal of a command given while the scheduler is busy.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "device/byte_order.h"
#include "platform/command_ids.h"
#include "link_fixture.h"

namespace {

// Fixture for the command tests. SetUp calls BringIntoService before every test, so each test
// starts with the simulated unit opened and initialised by the fixture; the Busy test further down
// does this itself.
class CommandsTest : public LinkFixture {
 protected:
  void SetUp() override { BringIntoService(); }

  // The transfers after the last clear, as (op, code/endpoint, length) triples.
  struct Op {
    ESimOp op;
    std::uint8_t code;
    std::size_t length;
    bool operator==(const Op&) const = default;
  };
  // Drops status traffic unless asked not to. A Control entry with code 0x1A or 0x1B opens a
  // status exchange, and every entry after it is skipped until a Control entry with another code
  // arrives. For example, Control 0x1A, In 0x81 18, Control 0x89 keeps only the Control 0x89.
  std::vector<Op> Ops(bool withoutStatus = true) const {
    std::vector<Op> ops;
    bool inStatus = false;
    for (const auto& e : log.entries) {
      // inStatus changes only on Control entries, so the Out and In transfers that follow a status
      // request stay filtered along with it.
      if (withoutStatus && e.op == ESimOp::Control) inStatus = e.code == 0x1A || e.code == 0x1B;
      if (withoutStatus && inStatus) continue;
      ops.push_back({e.op, e.code, e.length});
    }
    return ops;
  }
};

// Builds a motion command with flag2 set only for kSetMotorSpeed. The expected bytes of the "set
// speed" case below depend on this rule.
SMotionCommand Motion(std::uint8_t sub, std::uint16_t speed = 0, std::uint8_t direction = 0) {
  SMotionCommand m;
  m.subCommand = sub;
  m.flag2 = sub == SMotionCommand::kSetMotorSpeed ? 1 : 0;
  m.speed = speed;
  m.direction = direction;
  return m;
}

// Each command must produce its control request (2-byte acknowledge), one Out on 0x01 exactly as
// long as its wire bytes, and a 2-byte reply on 0x81. Multi-byte fields go out big-endian: 3000 is
// 0x0BB8, 12345678 is 0x00BC614E, 1200 is 0x04B0, 500 is 0x01F4, 350 is 0x015E and 300 is 0x012C.
TEST_F(CommandsTest, CatalogueCommandsGoOutAtOnceInModeTwo) {
  struct Case {
    const char* name;
    std::uint8_t code;
    std::function<bool(std::uint16_t*)> send;
    std::vector<std::uint8_t> wire;
  };
  SDepthBlock depth = prm.depthBlock;
  depth.flags = 1;
  depth.depth = 12345678;
  SmplCirParam circle;
  circle.stamp = 3;
  circle.centreX = 350;
  circle.diameter = 300;
  SSignalParam signal;
  signal.stamp = 0x0102;
  signal.bytes[0] = 7;
  SEncoderPrecision precision{0x0001, 251};
  SDistanceBlock distance;
  distance.precision = 250;
  distance.direction = 3;
  distance.motorRpm = 1200;
  distance.lengthMm = 500;
  // SendMeasurementParams takes no block and sends the stored one, so the stored parameters are
  // set here. msr 0x0030 becomes byte 3 and recordStep 500 becomes the last two bytes.
  prm.measurementParams.msr = 0x0030;
  prm.measurementParams.recordStep = 500;
  const Case cases[] = {
      {"raise", 0x89, [&](std::uint16_t* r) { return prm.SendMotionCommand(Motion(8, 3000, 4), r); },
       {0, 0, 0, 8, 0x0B, 0xB8, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0}},
      {"set speed", 0x89, [&](std::uint16_t* r) { return prm.SendMotionCommand(Motion(5, 0), r); },
       {0, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"depth", 0x81, [&](std::uint16_t* r) { return prm.SendDepthBlock(depth, r); },
       {0, 0, 0, 1, 0x00, 0xBC, 0x61, 0x4E, 0, 250, 0, 1, 0, 0}},
      {"measurement parameters", 0x82, [&](std::uint16_t* r) { return prm.SendMeasurementParams(r); },
       {0, 0, 0, 0x30, 0, 0, 0, 0, 0x01, 0xF4}},
      {"circle", 0x83, [&](std::uint16_t* r) { return prm.SendCircleParams(circle, r); },
       {0, 3, 0, 0, 0, 1, 0x01, 0x5E, 0, 241, 0x01, 0x2C}},
      {"signal", 0x85, [&](std::uint16_t* r) { return prm.SendSignalSettings(signal, r); },
       {1, 2, 7, 2, 2, 128}},
      {"store precision", 0x86, [&](std::uint16_t* r) { return prm.StoreEncoderPrecision(precision, r); },
       {0, 1, 0, 251}},
      {"counter reset", 0x8B, [&](std::uint16_t* r) { return prm.ResetEncoderCounter(r); },
       {0, 0, 0, 0, 0, 0}},
      {"distance", 0x8C, [&](std::uint16_t* r) { return prm.SendDistanceMeasurement(distance, r); },
       {0, 0, 0, 0, 0, 0, 0, 250, 3, 0, 0x04, 0xB0, 0x01, 0xF4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    // 0xEEEE is a sentinel, so the later check for 0 proves that the call wrote the reply word.
    std::uint16_t reply = 0xEEEE;
    ASSERT_TRUE(c.send(&reply));
    EXPECT_EQ(reply, 0);
    EXPECT_EQ(Ops(), (std::vector<Op>{{ESimOp::Control, c.code, 2},
                                      {ESimOp::Out, 0x01, c.wire.size()},
                                      {ESimOp::In, 0x81, 2}}));
    // LastCommand gives what the simulated unit received for that code, so the payload is compared
    // byte for byte with the expected wire.
    const CSimCommand* got = unit.LastCommand(c.code);
    ASSERT_NE(got, nullptr);
    ASSERT_TRUE(got->hasData);
    ASSERT_EQ(got->length, c.wire.size());
    EXPECT_EQ(std::vector<std::uint8_t>(got->data.begin(), got->data.begin() + got->length), c.wire);
    // A command sent directly in this mode leaves no request pending.
    EXPECT_FALSE(prm.IsRequestPending());
    Tick();  // let the winch settle between cases
  }
  // The simulated unit counts every protocol violation it sees, and the last one is printed if any
  // occurred.
  EXPECT_EQ(unit.ProtocolErrors(), 0u) << unit.LastProtocolError();
}

// Each encoder read is a control request followed by an 18-byte In, with no Out. The depth is set
// to 2500000 first, so the value read back can be checked against the unit's own counter.
TEST_F(CommandsTest, EncoderReadsTakeTheirReplyOnly) {
  SDepthBlock depth = prm.depthBlock;
  depth.flags = 1;
  depth.depth = 2500000;
  ASSERT_TRUE(prm.SendDepthBlock(depth));
  // Cleared after the depth send, so Ops lists only the two reads.
  log.Clear();
  std::uint16_t ack = 0xEEEE;
  SEncoderState state;
  ASSERT_TRUE(prm.ReadEncoderState(&ack, &state));
  EXPECT_EQ(ack, 0);
  EXPECT_EQ(state.depth, unit.DepthUm());
  EXPECT_EQ(state.depth, 2500000);
  EXPECT_EQ(state.motionState, 0);
  SEncoderPrecision precision;
  ASSERT_TRUE(prm.ReadEncoderPrecision(&ack, &precision));
  EXPECT_EQ(precision.precision, unit.EncoderStepUm());
  EXPECT_EQ(Ops(), (std::vector<Op>{{ESimOp::Control, 0x37, 2},
                                    {ESimOp::In, 0x81, 18},
                                    {ESimOp::Control, 0x36, 2},
                                    {ESimOp::In, 0x81, 18}}));
}

// The unit refuses the acknowledge of 0x89 once. Only the control transfer appears, with no data
// block and no reply, and the motor stays idle. The fault is used up, so the next identical
// command succeeds.
TEST_F(CommandsTest, RefusedAcknowledgeSendsNoDataAndFails) {
  unit.Faults().refuseAckRequest = 0x89;
  unit.Faults().refuseAck.Next(1);
  log.Clear();
  std::uint16_t reply = 0xEEEE;
  EXPECT_FALSE(prm.SendMotionCommand(Motion(8, 3000, 3), &reply));
  EXPECT_EQ(Ops(), (std::vector<Op>{{ESimOp::Control, 0x89, 2}}));
  EXPECT_FALSE(unit.MotorDriven());
  // The next command goes through normally.
  EXPECT_TRUE(prm.SendMotionCommand(Motion(8, 3000, 3), &reply));
}

// Here the acknowledge passes and only the reply word is a refusal. The call still returns true,
// so true means the exchange completed, and the caller has to inspect the word, which is 1.
TEST_F(CommandsTest, RefusedReplyWordIsHandedToTheCaller) {
  unit.Faults().refuseReplyRequest = 0x82;
  unit.Faults().refuseReply.Next(1);
  std::uint16_t reply = 0;
  EXPECT_TRUE(prm.SendMeasurementParams(&reply));
  EXPECT_EQ(reply, 1) << "the unit's refusal word";
}

// Each fault is armed for one transfer of one leg. Afterwards the faults are reset to defaults and
// a second send must succeed, which shows the failure left no pending request or half-done
// exchange behind.
TEST_F(CommandsTest, TransferFailuresOnEveryLegFailTheCommand) {
  struct Case {
    const char* name;
    std::function<void()> arm;
  };
  const Case cases[] = {
      {"control time-out", [&] { unit.Faults().control.timeout.Next(1); }},
      {"data time-out", [&] { unit.Faults().out01.timeout.Next(1); }},
      {"reply time-out", [&] { unit.Faults().in81.timeout.Next(1); }},
      {"short reply", [&] { unit.Faults().in81.shortTransfer.Next(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arm();
    EXPECT_FALSE(prm.SendDepthBlock(prm.depthBlock));
    EXPECT_FALSE(prm.IsRequestPending());
    unit.Faults() = CSimFaults{};
    EXPECT_TRUE(prm.SendDepthBlock(prm.depthBlock));  // nothing left over
  }
  // A short 18-byte reply also fails an encoder read, even with no acknowledge word requested.
  SEncoderState state;
  unit.Faults().in81.shortTransfer.Next(1);
  EXPECT_FALSE(prm.ReadEncoderState(nullptr, &state));
}

// UnitInit is reached by DeviceUpdate before the initialisation finishes, and Idle by unplugging
// and handling the removal. An empty log proves that no transfer of any kind reached the port
// during these calls.
TEST_F(CommandsTest, NothingIsSentInModesZeroAndOneOrWithoutTheUnitReady) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"UnitInit mode", [&] { ASSERT_TRUE(holder.DeviceUpdate()); ASSERT_EQ(scheduler.Mode(), ELinkMode::UnitInit); }},
      {"Idle mode", [&] { port.Unplug(); holder.OnInterfaceRemoved(); holder.DeviceUpdate(); ASSERT_EQ(scheduler.Mode(), ELinkMode::Idle); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    log.Clear();
    // Even with the ready flag forced, Idle and UnitInit modes send nothing.
    ctx.link.unitReady = true;
    EXPECT_FALSE(prm.SendMotionCommand(Motion(8, 3000, 4)));
    EXPECT_FALSE(prm.SendDepthBlock(prm.depthBlock));
    EXPECT_FALSE(prm.SendMeasurementParams());
    SEncoderState state;
    EXPECT_FALSE(prm.ReadEncoderState(nullptr, &state));
    EXPECT_EQ(log.entries.size(), 0u);
  }
}

// In Run mode, calls only queue. The queue holds eight, the ninth is refused, and each Tick sends
// one entry in order. The speed sits big-endian at data[4..5], so the first two sends carry 100
// and 101.
TEST_F(CommandsTest, QueueInModeThreeSendsOnePerStepRefusesTheNinthAndStopEmptiesIt) {
  EnterRun();
  Tick(3);  // measurement start done
  log.Clear();
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(prm.SendMotionCommand(Motion(5, 100 + i))) << i;
  EXPECT_FALSE(prm.SendMotionCommand(Motion(5, 999)));  // ninth refused
  EXPECT_EQ(prm.Queue().Count(), 8);
  EXPECT_EQ(log.CountRequests(0x89), 0);  // nothing sent by the call itself

  Tick();
  EXPECT_EQ(log.CountRequests(0x89), 1);
  EXPECT_EQ(byte_order::LoadBe16(&unit.LastCommand(0x89)->data[4]), 100);
  Tick();
  EXPECT_EQ(log.CountRequests(0x89), 2);
  EXPECT_EQ(byte_order::LoadBe16(&unit.LastCommand(0x89)->data[4]), 101);

  // A stop is accepted even when full, and discards what is queued.
  EXPECT_TRUE(prm.SendMotionCommand(Motion(5, 200)));
  // Two were sent and two are added back, so the queue is full at 8 again before the stop.
  EXPECT_TRUE(prm.SendMotionCommand(Motion(5, 201)));
  EXPECT_EQ(prm.Queue().Count(), 8);
  EXPECT_TRUE(prm.SendMotionCommand(Motion(SMotionCommand::kStop)));
  // The stop replaces all eight entries and is the only one left.
  EXPECT_EQ(prm.Queue().Count(), 1);
  Tick();
  EXPECT_EQ(unit.LastCommand(0x89)->data[3], SMotionCommand::kStop);
  // Nothing more goes out, so there are three 0x89 requests in all: 100, 101 and the stop.
  Tick(5);
  EXPECT_EQ(log.CountRequests(0x89), 3);
  EXPECT_EQ(prm.Queue().Count(), 0);
}

// The first queued command has its acknowledge refused. It is dropped, not retried, and the second
// still goes out on a later tick.
TEST_F(CommandsTest, QueuedCommandThatFailsIsLost) {
  EnterRun();
  Tick(3);
  unit.Faults().refuseAckRequest = 0x89;
  unit.Faults().refuseAck.Next(1);
  ASSERT_TRUE(prm.SendMotionCommand(Motion(8, 3000, 4)));
  ASSERT_TRUE(prm.SendMotionCommand(Motion(5, 1500)));
  log.Clear();
  Tick(4);
  EXPECT_EQ(log.CountRequests(0x89), 2);
  int motionBlocks = 0;
  // Motion data blocks are 16 bytes long, so counting 16-byte Outs counts the motion payloads that
  // actually left.
  for (const auto& e : log.entries) motionBlocks += (e.op == ESimOp::Out && e.length == 16) ? 1 : 0;
  EXPECT_EQ(motionBlocks, 1);  // only the second command's data went out
  EXPECT_EQ(unit.LastCommand(0x89)->data[3], 5);
  EXPECT_EQ(prm.Queue().Count(), 0);
}

// Posting were a call: the capture notification arrives inside a capture poll,
// with the scheduler busy. A command given from there is refused at once (no
// time passes on the UI thread) and never goes out later.
using CommandsBusyTest = LinkFixture;

// The hook issues a winch command from inside the first capture notification. The clock difference
// around the call and the waiter's call count show that the refusal happened without any waiting.
TEST_F(CommandsBusyTest, CommandGivenWhileBusyIsRefusedAtOnceAndNeverSentLater) {
  BringIntoService();
  log.Clear();
  bool result = true;
  std::uint64_t waited = 0;
  bool fired = false;
  poster.onPost = [&](PostTarget, std::uint32_t command) {
    // fired limits this to the first capture notification, so exactly one command is attempted.
    if (command != ID_APM_UPD_CAPTURE || fired) return;
    fired = true;
    const std::uint64_t before = clock.NowMs();
    SMotionCommand run;
    run.subCommand = SMotionCommand::kRunWinch;
    run.direction = SMotionCommand::kDirLower;
    run.speed = 3000;
    result = prm.SendMotionCommand(run);
    waited = clock.NowMs() - before;
  };
  ASSERT_EQ(cap.StartLiveCapture(), 1);
  Tick(20);
  ASSERT_TRUE(fired);
  EXPECT_FALSE(result);
  EXPECT_EQ(waited, 0u);
  EXPECT_EQ(waiter.calls, 0);
  EXPECT_FALSE(prm.IsRequestPending());
  // Twenty later ticks send no 0x89 at all, so the refused command was not kept for later.
  EXPECT_EQ(log.CountRequests(0x89), 0);
  EXPECT_FALSE(unit.MotorDriven());
}

}  // namespace

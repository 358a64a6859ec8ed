// ReadUnitStatus against the simulated unit: throttle, validity, heartbeat
// watch, failed and short reads, the run layout.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "device/byte_order.h"
#include "device/motion_commands.h"
#include "device/status_record.h"
#include "link_fixture.h"

namespace {

using namespace status_record;

// Every test starts with the unit already in service, so status reads run from the first Tick.
class StatusReadTest : public LinkFixture {
 protected:
  void SetUp() override { BringIntoService(); }
};

// At 16 ms a tick, 30 ticks span 480 ms, and a 33 ms minimum gap lets a read through only every
// third tick. That gives 10 reads, each 48 ms after the last.
TEST_F(StatusReadTest, ReadsAtMostEvery33Ms) {
  log.Clear();
  for (int i = 0; i < 30; ++i) Tick();  // 480 ms
  std::vector<std::uint64_t> times;
  for (const auto& e : log.entries)
    if (e.op == ESimOp::Control && e.code == 0x1A) times.push_back(e.timeMs);
  ASSERT_GE(times.size(), 2u);
  // 33 ms on a 16 ms tick: every third tick, 48 ms apart; 32 ms would be too soon.
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 48u) << i;
  EXPECT_EQ(times.size(), 10u);
  EXPECT_TRUE(ctx.link.statusValid);
  EXPECT_TRUE(ctx.link.HasValidRecord());
  EXPECT_FALSE(ctx.link.linkStale);
}

TEST_F(StatusReadTest, DisabledStatusReadingSendsNothing) {
  ctx.link.statusReadingEnabled = false;
  log.Clear();
  Tick(10);
  EXPECT_EQ(log.CountRequests(0x1A), 0);
}

// Freezing the heartbeat must make the link stale within about one second without failing the
// reads themselves.
TEST_F(StatusReadTest, FrozenHeartbeatGoesStaleAt1000MsAndFreshAgain) {
  Tick(5);
  ASSERT_FALSE(ctx.link.linkStale);
  unit.Faults().frozenHeartbeat = true;
  Tick(3);  // one more read may still carry a new value
  // The window is measured from the last heartbeat change the link saw. It allows 1000 ms plus up
  // to three 16 ms ticks (one read period) before the link must be stale.
  const std::uint64_t since = ctx.link.heartbeatChangeTime;
  while (!ctx.link.linkStale && clock.NowMs() - since < 2000) Tick();
  ASSERT_TRUE(ctx.link.linkStale);
  EXPECT_GE(clock.NowMs() - since, 1000u);
  EXPECT_LT(clock.NowMs() - since, 1000u + 3 * 16 + 1);
  EXPECT_TRUE(ctx.link.statusValid);  // reads still succeed
  EXPECT_EQ(prm.SysStatusBit8(), 0);  // a stale link answers 0

  unit.Faults().frozenHeartbeat = false;
  Tick(3);
  EXPECT_FALSE(ctx.link.linkStale);
}

// statusValid means the transfer succeeded, while HasValidRecord also needs the record's own
// checks to pass. A corrupt record passes the first and fails the second, and the link does not go
// stale.
TEST_F(StatusReadTest, CorruptRecordIsReadButNotValidWhileTheHeartbeatWatchRuns) {
  unit.Faults().corruptStatus.Always();
  Tick(6);
  EXPECT_TRUE(ctx.link.statusValid);
  EXPECT_FALSE(status_record::IsValid(ctx.link.StatusBuffer()));
  EXPECT_FALSE(ctx.link.HasValidRecord());
  EXPECT_FALSE(ctx.link.linkStale);
}

TEST_F(StatusReadTest, FailedReadsClearValidityKeepTheBufferAndGoStale) {
  Tick(6);
  std::array<std::uint8_t, kRecordSize> before{};
  std::memcpy(before.data(), ctx.link.StatusBuffer(), kRecordSize);
  struct Fault {
    const char* name;
    std::function<void()> arm;
  };
  // The four faults break the read at different points: a refused acknowledgement of 0x1A, a
  // control time-out, a time-out on the data read, and a short transfer.
  const Fault faults[] = {
      {"refused ack", [&] { unit.Faults().refuseAckRequest = 0x1A; unit.Faults().refuseAck.Always(); }},
      {"control time-out", [&] { unit.Faults().control.timeout.Always(); }},
      {"read time-out", [&] { unit.Faults().in86.timeout.Always(); }},
      {"short read", [&] { unit.Faults().in86.shortTransfer.Always(); }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    f.arm();
    Tick(3);
    EXPECT_FALSE(ctx.link.statusValid);
    // A failed read must leave the previous record in the buffer byte for byte.
    EXPECT_EQ(0, std::memcmp(before.data(), ctx.link.StatusBuffer(), kRecordSize));
    // Clearing the faults and reading again restores validity. The buffer is copied again at the
    // end of the loop because successful reads change it, so the next fault is compared against
    // the latest record.
    unit.Faults() = CSimFaults{};
    Tick(6);
    ASSERT_TRUE(ctx.link.statusValid);
    std::memcpy(before.data(), ctx.link.StatusBuffer(), kRecordSize);
  }
  // With every data read timing out, 70 ticks (1120 ms) pass without a heartbeat change, which is
  // past the 1000 ms stale limit.
  unit.Faults().in86.timeout.Always();
  Tick(70);
  EXPECT_TRUE(ctx.link.linkStale);
}

TEST_F(StatusReadTest, RunLayoutLeavesTheMiddleAsReceived) {
  ctx.link.runLayout = true;
  Tick(4);
  ASSERT_TRUE(ctx.link.statusValid);
  // Layout A would have converted the circle's diameter word (400) to host order.
  const std::uint8_t* record = ctx.link.StatusBuffer();
  // In the run layout, bytes 48..89 stay big-endian, so the diameter word at offset 78 reads
  // correctly only through LoadBe16.
  EXPECT_EQ(byte_order::LoadBe16(record + 78), 400);
  ctx.link.runLayout = false;
  Tick(4);
  // The same buffer pointer is reused, and after the switch back the converted record decodes the
  // diameter in host order.
  EXPECT_EQ(status_record::Decode(record).circle.diameter, 400);
}

}  // namespace

namespace {

// A run is started with a lowering winch command, the run layout and a run control block. Every
// record that carries a ring is then checked while at least 40 lines arrive.
TEST_F(StatusReadTest, DuringARunTheRingArrivesWithItsHeaderConverted) {
  ctx.link.statusReadingEnabled = true;
  const SMotionCommand lower = motion_commands::RunWinch(SMotionCommand::kDirLower, 550);
  ASSERT_TRUE(prm.SendMotionCommand(lower));
  ctx.link.runLayout = true;
  SMsrCtlBlock block;
  block.runWord = 1;
  msr.SetUpRun(block);
  ASSERT_EQ(scheduler.RequestMode(ELinkMode::Run), 1);
  std::int32_t lastTotal = -1;
  // The loop stops after 200 ticks (3.2 s) even if 40 lines were never counted; the ASSERT after
  // it then fails.
  for (int i = 0; i < 200 && lastTotal < 40; ++i) {
    Tick();
    const std::uint8_t* buffer = ctx.link.StatusBuffer();
    // Records without the ring, or that fail validity, carry no line-ring header and are skipped.
    if (!ctx.link.HasValidRecord() || Type(buffer) != kTypeWithRing) continue;
    const SLineRingHeader h = ReadRingHeader(buffer + kExtensionOffset);
    ASSERT_TRUE(IsRingUsable(h));
    // The line total in the converted header must never decrease from one record to the next.
    EXPECT_GE(h.lineTotal, lastTotal);
    lastTotal = h.lineTotal;
  }
  ASSERT_GE(lastTotal, 40);
  EXPECT_EQ(static_cast<std::uint32_t>(lastTotal), unit.LinesProduced());
  // The slots stay as received.
  for (int slot = 0; slot < 30; ++slot)
    EXPECT_EQ(0, std::memcmp(RingSlot(ctx.link.StatusBuffer(), slot), unit.RingSlot(slot), kSlotSize)) << slot;
}

// Each byte holds its own index, so any byte past kRecordSize that ConvertRecord swapped would
// differ from the copy.
TEST(StatusRecordPlain, ConversionTouchesOnlyTheRecord) {
  std::array<std::uint8_t, kRecordSize + kExtensionSize> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  const auto before = bytes;
  ConvertRecord(bytes.data(), false);
  EXPECT_EQ(0, std::memcmp(bytes.data() + kRecordSize, before.data() + kRecordSize, kExtensionSize));
}

}  // namespace

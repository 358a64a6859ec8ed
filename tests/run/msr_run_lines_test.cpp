// The line handler on status records made by hand: a run is started on the
// simulated unit, then the scheduler stands still and the test writes the
// status buffer itself, so the ring holds lines it can tell apart.
#include <gtest/gtest.h>

#include "device/byte_order.h"
#include "run_fixture.h"

namespace {

// Each line id is given a depth 250 µm below the one before it, starting from this base, so a
// line's depth tells which line it is.
constexpr std::int32_t kLineDepthBase = 1000000;

// Starts a lowered recording run in SetUp. From then on only LineHandler calls move lines, so
// every record the handler sees is one WriteStatus built.
class MsrRunLinesTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    ConfirmSetup();
    // Twenty rows is fewer than the 45 lines of the first test, which is how that test makes the
    // strip follow the newest depth.
    screen.stripRows = 20;
    StartRun(true, false);
    // Captured after StartRun, so the depths the tests write are relative to where the unit stood
    // when the run began, and the throttle cases can set the clock relative to the run's start.
    startDepth = unit.DepthUm();
    start = clock.NowMs();
  }

  // For example, id 144 gives 1000000 + 36000 = 1036000 µm.
  static std::int32_t LineDepth(int id) { return kLineDepthBase + id * 250; }
  static std::uint8_t Pixel(int id, int j) { return static_cast<std::uint8_t>(id * 7 + j); }

  // A status record of the run layout with the ring after `total` lines; line id sits in slot id % 30.
  void WriteStatus(std::int32_t total, std::int32_t depth, std::uint16_t marker = 0x3CC3,
                   std::uint16_t slots = 30, int nextSlot = -1, std::uint16_t type = 0x1002) {
    std::uint8_t* b = ctx.link.StatusBuffer();
    // Only the header part is cleared. Ring slots outside the newest 30 lines keep whatever an
    // earlier call wrote.
    std::memset(b, 0, status_record::kRingOffset);
    byte_order::StoreBe16(b + 0, type);
    byte_order::StoreBe16(b + 2, 0xC33C);
    // The pre-increment gives every call a new heartbeat, starting at 101.
    byte_order::StoreBe16(b + 4, ++heartbeat);
    byte_order::StoreBe32(b + 6, static_cast<std::uint32_t>(depth));
    byte_order::StoreBe16(b + 90, 0xA55A);
    std::uint8_t* e = b + status_record::kExtensionOffset;
    byte_order::StoreBe16(e + 2, slots);
    // The default is the slot the next line would take (total 145 gives 25). An explicit value
    // lets a case put the pointer outside 0..29.
    byte_order::StoreBe16(e + 4, static_cast<std::uint16_t>(nextSlot >= 0 ? nextSlot : total % 30));
    byte_order::StoreBe32(e + 6, static_cast<std::uint32_t>(total));
    byte_order::StoreBe16(e + 14, marker);
    // Only the newest 30 lines fit the ring. For total 145 these are ids 115 to 144, and id 115
    // sits in slot 115 % 30 = 25.
    for (int id = std::max(0, total - 30); id < total; ++id) {
      std::uint8_t* slot = b + status_record::kRingOffset + (id % 30) * status_record::kSlotSize;
      byte_order::StoreBe32(slot + 6, static_cast<std::uint32_t>(LineDepth(id)));
      for (int j = 0; j < 2160; ++j) slot[10 + j] = Pixel(id, j);
    }
    // The conversions run after every field is stored, so they see the finished big-endian buffer.
    status_record::ConvertRecord(b, true);
    status_record::ConvertExtension(e);
    // Without this flag the handler has no record to read.
    ctx.link.statusValid = true;
  }
  // The prepared pixels of line id.
  std::vector<std::uint8_t> Line(int id) const {
    // The 10 leading bytes stand in the same place as the slot's prefix, zero here, so the pixels
    // pass through PrepareDevelopedLine exactly as the handler would pass a delivered slot.
    std::uint8_t delivered[2170] = {};
    for (int j = 0; j < 2160; ++j) delivered[10 + j] = Pixel(id, j);
    std::vector<std::uint8_t> out(2160);
    PrepareDevelopedLine(delivered, 0.0, 720, out.data());
    return out;
  }

  std::int32_t startDepth = 0;
  std::uint64_t start = 0;
  std::uint16_t heartbeat = 100;
};

TEST_F(MsrRunLinesTest, FortyFiveNewLinesGiveFifteenCopiesOfTheOldestHeldLineThenTheThirty) {
  // The first read only fixes the unit's count as the baseline, so nothing is taken from a count
  // of 100.
  WriteStatus(100, startDepth);  // the unit's count stands at 100 when the run starts
  run.LineHandler();
  ASSERT_EQ(run.LinesTaken(), 0);
  WriteStatus(145, startDepth + 45 * 250);
  run.LineHandler();
  ASSERT_EQ(run.LinesTaken(), 45);
  ASSERT_EQ(screen.lines.size(), 45u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(screen.lines[i], Line(115)) << i;
  for (int i = 15; i < 45; ++i) EXPECT_EQ(screen.lines[i], Line(100 + i)) << i;
  // 45 lines of 250 µm each: 11250 µm.
  EXPECT_EQ(run.DistanceTravelled(), 45 * 250);
  // The depth runs one step past the last line taken: 1036000 + 250 = 1036250.
  EXPECT_EQ(run.CurrentDepth(), LineDepth(144) + 250);
  ASSERT_FALSE(screen.follow.empty());  // more lines than the strip's 20 rows
  EXPECT_EQ(screen.follow.back(), LineDepth(144));

  run.Stop();
  const std::vector<std::uint8_t> bytes = ReadFile(dir.Folder() + "000.vorlx");
  // A 512-byte header, then one record per line of a 4-byte depth tag and 2160 pixel bytes.
  ASSERT_EQ(bytes.size(), 512u + 45u * 2164u);
  for (int i = 0; i < 45; ++i) {
    const std::uint8_t* record = bytes.data() + 512 + i * 2164;
    // The tag grows by 25 per 250 µm step, the distance divided by 10.
    EXPECT_EQ(CVorlFile::DepthTag(record), i * 25);
    EXPECT_EQ(0, std::memcmp(record + 4, Line(i < 15 ? 115 : 100 + i).data(), 2160)) << i;
  }
}

// The copies keep one record per step, but each fill is counted where it happens: on screen at
// once, in one message after the run, and handed to the depth file as records.
TEST_F(MsrRunLinesTest, FilledLinesAreCountedShownAtOnceAndToldAfterTheRun) {
  WriteStatus(100, startDepth);
  run.LineHandler();
  WriteStatus(110, startDepth + 10 * 250);
  run.LineHandler();
  ASSERT_EQ(run.FilledLines(), 0);
  EXPECT_EQ(screen.look.filledLines, 0);
  EXPECT_EQ(screen.look.fileLabelColour, SMsrRunLook::kLabelRecording);

  WriteStatus(155, startDepth + 55 * 250);  // 45 new: 15 lost
  run.LineHandler();
  EXPECT_EQ(run.FilledLines(), 15);
  EXPECT_EQ(screen.look.filledLines, 15) << "shown during the run";
  EXPECT_EQ(screen.look.fileLabel, "000.vorlx");
  EXPECT_EQ(screen.look.fileLabelColour, SMsrRunLook::kLabelError);
  WriteStatus(200, startDepth + 100 * 250);  // 45 new again: 15 more, 30 records later
  run.LineHandler();
  ASSERT_EQ(run.LinesTaken(), 100);
  EXPECT_EQ(run.FilledLines(), 30);
  EXPECT_EQ(run.FilledRecords(), (std::vector<SFilledRecords>{{10, 15}, {55, 15}}));
  EXPECT_TRUE(screen.messages.empty()) << "no box while the winch may move";

  run.Stop();
  EXPECT_EQ(screen.look.filledLines, 30) << "still shown after the stop";
  EXPECT_EQ(screen.look.fileLabelColour, SMsrRunLook::kLabelError);
  // The clock reaches the finish's give-up time without any scheduler step, so the next view
  // update ends the run and starts the export.
  clock.Advance(CMsrRun::kFinishGiveUpMs);
  run.OnViewUpdate();
  ASSERT_EQ(run.RunPhase(), CMsrRun::kIdle);
  // The fake exporter keeps the fills it was handed at the export's start, one entry per export.
  ASSERT_EQ(exporter.filled.size(), 1u);
  EXPECT_EQ(exporter.filled[0], (std::vector<SFilledRecords>{{10, 15}, {55, 15}}));
  // The message waits for the export's end, so the fills are told together with any export
  // failure.
  exporter.End();
  run.OnViewUpdate();
  ASSERT_EQ(screen.messages.size(), 1u) << "a run with fills gets its message when nothing else failed";
  EXPECT_NE(screen.messages[0].find(" 30 ライン（2 か所）"), std::string::npos) << screen.messages[0];

  // The records the depth file will name hold the copies: 15 of line 115, then line 115 itself.
  const std::vector<std::uint8_t> bytes = ReadFile(dir.Folder() + "000.vorlx");
  ASSERT_EQ(bytes.size(), 512u + 100u * 2164u);
  for (int i = 10; i <= 25; ++i) EXPECT_EQ(0, std::memcmp(bytes.data() + 512 + i * 2164 + 4, Line(125).data(), 2160)) << i;

  // The next run starts counting anew.
  ASSERT_EQ(run.Arm(true), CMsrRun::EArm::Armed);
  // Arming clears both the count and its display.
  EXPECT_EQ(run.FilledLines(), 0);
  EXPECT_EQ(screen.look.filledLines, 0);
}

TEST_F(MsrRunLinesTest, TheSameRecordSeenAgainTakesNothing) {
  WriteStatus(3, startDepth + 3 * 250);
  run.LineHandler();
  EXPECT_EQ(run.LinesTaken(), 3);  // all three are this run's: the travel says so
  // The same buffer read again brings no new count, so no line is taken twice.
  run.LineHandler();
  EXPECT_EQ(run.LinesTaken(), 3);
  EXPECT_EQ(screen.lines[0], Line(0));
}

// One field per check of the ring, each able to make the record unusable by itself.
struct SRingCase {
  const char* name;
  std::uint16_t marker;
  std::uint16_t slots;
  int nextSlot;
  std::int32_t total;
  std::uint16_t type;
};

class MsrRunRingTest : public MsrRunLinesTest, public ::testing::WithParamInterface<SRingCase> {};

// The 150 ms are past the paint throttle. Zero paints therefore shows the whole record was
// dropped, not only its lines.
TEST_P(MsrRunRingTest, AnUnusableRingIsLeftAlone) {
  const SRingCase& c = GetParam();
  WriteStatus(c.total, startDepth + 5 * 250, c.marker, c.slots, c.nextSlot, c.type);
  clock.Advance(150);
  run.LineHandler();
  EXPECT_EQ(run.LinesTaken(), 0);
  EXPECT_EQ(screen.repaints + screen.statusRefreshes + screen.ringPaints, 0);
}

// Each case differs from a good record in exactly one field: marker, slot count, next slot of 30,
// a negative total, or type 0x1001 instead of 0x1002.
INSTANTIATE_TEST_SUITE_P(Rings, MsrRunRingTest,
                         ::testing::Values(SRingCase{"Marker", 0x3CC4, 30, -1, 5, 0x1002},
                                           SRingCase{"SlotCount", 0x3CC3, 29, -1, 5, 0x1002},
                                           SRingCase{"NextSlot", 0x3CC3, 30, 30, 5, 0x1002},
                                           SRingCase{"NegativeTotal", 0x3CC3, 30, 0, -5, 0x1002},
                                           SRingCase{"NoRing", 0x3CC3, 30, -1, 5, 0x1001}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SPaintCase {
  const char* name;
  int afterMs;
  int newLines;
  int repaints, ringPaints, statusRefreshes;
};

class MsrRunPaintTest : public MsrRunLinesTest, public ::testing::WithParamInterface<SPaintCase> {};

TEST_P(MsrRunPaintTest, RepaintsAreThrottled) {
  const SPaintCase& c = GetParam();
  // A baseline read with no lines paints nothing, so the counters that follow come from the second
  // read alone.
  WriteStatus(0, startDepth);
  run.LineHandler();
  ASSERT_EQ(screen.repaints + screen.ringPaints + screen.statusRefreshes, 0);
  // The time is set relative to the run's start, because the 100 ms throttle is measured from
  // there.
  clock.Set(start + static_cast<std::uint64_t>(c.afterMs));
  WriteStatus(c.newLines, startDepth + c.newLines * 250);
  run.LineHandler();
  EXPECT_EQ(screen.repaints, c.repaints);
  EXPECT_EQ(screen.ringPaints, c.ringPaints);
  EXPECT_EQ(screen.statusRefreshes, c.statusRefreshes);
}

// New lines repaint at once. The status refresh waits for 100 ms, and the ring paint comes with
// either.
INSTANTIATE_TEST_SUITE_P(Throttle, MsrRunPaintTest,
                         ::testing::Values(SPaintCase{"NoLineBefore100ms", 99, 0, 0, 0, 0},
                                           SPaintCase{"LineBefore100ms", 50, 1, 1, 1, 0},
                                           SPaintCase{"NoLineAt100ms", 100, 0, 0, 1, 1},
                                           SPaintCase{"LinesAfter100ms", 120, 2, 1, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The capture unit: live pieces in Polling mode, budget-sized run pieces in Run mode,
// failed pieces restarting the frame, the trailer, the untouched border
// lines, and stopping with its 1000 ms give-up.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "device/byte_order.h"
#include "operate/live_picture_owners.h"
#include "platform/command_ids.h"
#include "link_fixture.h"

namespace {

struct SCaptureRequest {
  std::uint32_t offset;
  std::uint32_t length;
  std::uint16_t blocks;
  std::uint8_t position;
  bool operator==(const SCaptureRequest&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SCaptureRequest& r) {
  return os << "{" << r.offset << ", " << r.length << ", " << r.blocks << ", " << int(r.position) << "}";
}

class CaptureTest : public LinkFixture {
 protected:
  void SetUp() override {
    BringIntoService();
    log.Clear();
  }
  std::vector<SCaptureRequest> Requests() const {
    std::vector<SCaptureRequest> out;
    for (const auto& e : log.entries) {
      if (e.op != ESimOp::Out || e.code != 0x01 || e.length != 12 || e.head.size() != 12) continue;
      out.push_back({byte_order::LoadBe32(&e.head[0]), byte_order::LoadBe32(&e.head[4]),
                     byte_order::LoadBe16(&e.head[8]), e.head[11]});
    }
    return out;
  }
  // Image pieces only (the frame information request left out).
  std::vector<SCaptureRequest> Pieces() const {
    std::vector<SCaptureRequest> out;
    for (const auto& r : Requests())
      if (r.offset != kFrameInfo.offset) out.push_back(r);
    return out;
  }
  int Frames() const { return poster.Count(&viewWindow, ID_APM_UPD_CAPTURE); }
  bool TickUntilFrames(int frames, int maxTicks = 200) {
    for (int i = 0; i < maxTicks && Frames() < frames; ++i) Tick();
    return Frames() >= frames;
  }
  static bool BorderLinesZero(const std::uint8_t* buffer) {
    // Lines 0 and 481 of 2,880 bytes each are never written.
    for (std::size_t i = 0; i < 2880; ++i) {
      if (buffer[i] != 0 || buffer[481 * 2880 + i] != 0) return false;
    }
    return true;
  }
  static std::vector<SCaptureRequest> LiveFrame() {
    std::vector<SCaptureRequest> frame;
    for (std::uint32_t k = 0; k < 5; ++k)
      frame.push_back({2880 + k * 276480, 276480, 540, static_cast<std::uint8_t>(k == 0 ? 2 : k == 4 ? 0 : 1)});
    return frame;
  }
  // A run routine that takes part of the step's time.
  static void UseTime(void* self) {
    auto* test = static_cast<CaptureTest*>(self);
    test->clock.Advance(test->usedByOthersMs);
  }
  std::uint64_t usedByOthersMs = 0;
  // The unit keeps the frame information word at byte 1,391,036 of its frame memory.
  static constexpr SCaptureRequest kFrameInfo{1391036, 4, 1, 0};
};

TEST_F(CaptureTest, LiveFrameIsFivePiecesThenTheFrameInformation) {
  const std::uint64_t startStep = scheduler.StepTime();
  ASSERT_EQ(cap.StartLiveCapture(), 1);
  EXPECT_TRUE(cap.IsLive());
  EXPECT_TRUE(cap.CompletionSignalled());
  ASSERT_TRUE(TickUntilFrames(1));

  std::vector<SCaptureRequest> expected = LiveFrame();
  expected.push_back(kFrameInfo);
  EXPECT_EQ(Requests(), expected);
  // Each capture request follows a capture-state request and precedes its read.
  for (std::size_t i = 0; i < log.entries.size(); ++i) {
    const auto& e = log.entries[i];
    if (e.op != ESimOp::Out || e.length != 12) continue;
    ASSERT_GE(i, 1u);
    EXPECT_EQ(log.entries[i - 1].op, ESimOp::Control);
    EXPECT_EQ(log.entries[i - 1].code, 0x1B);
    ASSERT_LT(i + 1, log.entries.size());
    EXPECT_EQ(log.entries[i + 1].op, ESimOp::In);
    EXPECT_EQ(log.entries[i + 1].code, 0x86);
  }

  // The frame went into buffer 0; the notification names the buffer before the write index.
  EXPECT_EQ(cap.WriteIndex(), 1);
  EXPECT_EQ(cap.LatestFrame(), cap.Buffer(0));
  EXPECT_EQ(cap.FrameTime(0), scheduler.StepTime() - startStep);
  EXPECT_EQ(cap.FrameInformation(), unit.FramesStarted());

  std::vector<std::uint8_t> reference(CSimCamera::kRows * CSimCamera::kPitch);
  unit.Camera().RenderFrame(unit.FrameWallRow(), reference.data());
  EXPECT_EQ(0, std::memcmp(reference.data(), cap.Buffer(0), reference.size()));
  EXPECT_TRUE(BorderLinesZero(cap.Buffer(0)));
  EXPECT_EQ(unit.ProtocolErrors(), 0u) << unit.LastProtocolError();
}

TEST_F(CaptureTest, LiveCaptureTakesOnePieceEverySecondTickAndCyclesTheBuffers) {
  ASSERT_EQ(cap.StartLiveCapture(), 1);
  ASSERT_TRUE(TickUntilFrames(1));
  log.Clear();
  Tick(20);
  EXPECT_EQ(Pieces().size(), 10u);
  ASSERT_TRUE(TickUntilFrames(4));
  EXPECT_EQ(cap.WriteIndex(), 4 % 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(BorderLinesZero(cap.Buffer(i))) << i;
  EXPECT_EQ(cap.StartLiveCapture(), 1);  // already running: nothing changes
}

TEST_F(CaptureTest, NotReadyPieceIsPostponedWithoutLoss) {
  struct Case {
    const char* name;
    int piecesBefore;  // pieces done before the unit is not ready
  };
  for (const Case& c : {Case{"first piece", 0}, Case{"third piece", 2}}) {
    SCOPED_TRACE(c.name);
    log.Clear();
    const int frames = Frames();
    if (c.piecesBefore == 0) unit.Faults().captureNotReady.Next(1);
    ASSERT_EQ(cap.StartLiveCapture(), 1);
    while (static_cast<int>(Pieces().size()) < c.piecesBefore) Tick();
    if (c.piecesBefore > 0) unit.Faults().captureNotReady.Next(1);
    ASSERT_TRUE(TickUntilFrames(frames + 1));
    EXPECT_EQ(Pieces(), LiveFrame());
    EXPECT_EQ(cap.StopLiveCapture(), 1);
    ASSERT_FALSE(cap.IsLive());
  }
}

TEST_F(CaptureTest, FailedLivePieceRestartsTheFrameIntoTheSameBuffer) {
  struct Case {
    const char* name;
    int failAtPiece;  // 0-based
    std::function<void(CSimFaults&)> arm;
    bool pipeReset;
    const char* trace;
  };
  const Case cases[] = {
      {"third read times out", 2, [](CSimFaults& f) { f.in86.timeout.Next(1); }, true, "CSA: fst:0\n"},
      {"third read comes back short", 2, [](CSimFaults& f) { f.in86.shortTransfer.Next(1); }, true, "CSA: fst:0\n"},
      {"first read times out", 0, [](CSimFaults& f) { f.in86.timeout.Next(1); }, true, "CSA: fst:1\n"},
      {"request write fails", 3, [](CSimFaults& f) { f.out01.timeout.Next(1); }, false, nullptr},
      {"state request fails", 1, [](CSimFaults& f) { f.control.timeout.Next(1); }, false, nullptr},
  };
  // Status reads share endpoint 0x86 and the control endpoint: keep them out
  // so that each fault hits the capture transfer it is meant for.
  ctx.link.statusReadingEnabled = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    traces.clear();
    log.Clear();
    const int frames = Frames();
    const int writeIndex = cap.WriteIndex();
    if (c.failAtPiece == 0) c.arm(unit.Faults());
    ASSERT_EQ(cap.StartLiveCapture(), 1);
    std::uint64_t failedAt = scheduler.StepTime();
    if (c.failAtPiece > 0) {
      while (static_cast<int>(Pieces().size()) < c.failAtPiece) Tick();
      c.arm(unit.Faults());
      Tick(2);  // the next capture poll fails
      failedAt = scheduler.StepTime();
    }
    EXPECT_EQ(Frames(), frames);
    EXPECT_EQ(cap.WriteIndex(), writeIndex);
    ASSERT_TRUE(TickUntilFrames(frames + 1));
    // The abandoned frame's pieces, then a whole frame from piece one.
    const auto pieces = Pieces();
    ASSERT_GE(pieces.size(), 5u);
    const std::vector<SCaptureRequest> last5(pieces.end() - 5, pieces.end());
    EXPECT_EQ(last5, LiveFrame());
    const std::size_t abandoned = pieces.size() - 5;
    EXPECT_GE(abandoned, static_cast<std::size_t>(c.failAtPiece));
    EXPECT_LE(abandoned, static_cast<std::size_t>(c.failAtPiece) + 1);
    for (std::size_t i = 0; i < abandoned; ++i) EXPECT_EQ(pieces[i], LiveFrame()[i]);
    EXPECT_EQ(log.CountOps(ESimOp::Reset, 0x86), c.pipeReset ? 1 : 0);
    if (c.trace != nullptr) {
      EXPECT_EQ(traces, std::vector<std::string>{c.trace});
    } else {
      EXPECT_TRUE(traces.empty());
    }
    // Into the same buffer; the trailer counts from the failure.
    EXPECT_EQ(cap.WriteIndex(), (writeIndex + 1) % 3);
    EXPECT_EQ(cap.FrameTime(writeIndex), scheduler.StepTime() - failedAt);
    EXPECT_TRUE(BorderLinesZero(cap.Buffer(writeIndex)));
    EXPECT_EQ(cap.StopLiveCapture(), 1);
  }
}

TEST_F(CaptureTest, StartAndStopOutsideTheirModes) {
  const std::uint64_t t0 = clock.NowMs();
  EXPECT_EQ(cap.StopLiveCapture(), 1);  // nothing runs: returns at once
  EXPECT_EQ(clock.NowMs(), t0);
  EXPECT_TRUE(log.entries.empty());

  EnterRun();
  log.Clear();
  EXPECT_EQ(cap.StartLiveCapture(), 0);
  EXPECT_FALSE(cap.IsLive());
  EXPECT_TRUE(Requests().empty());
}

TEST_F(CaptureTest, StopLiveCaptureEndsWithTheCurrentFrame) {
  ASSERT_EQ(cap.StartLiveCapture(), 1);
  Tick(4);  // two pieces in
  const int frames = Frames();
  const std::uint64_t t0 = clock.NowMs();
  EXPECT_EQ(cap.StopLiveCapture(), 1);
  EXPECT_FALSE(cap.IsLive());
  EXPECT_EQ(Frames(), frames + 1);
  EXPECT_LT(clock.NowMs() - t0, 20u);
  log.Clear();
  Tick(20);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(CaptureTest, StopLiveCaptureGivesUpAfter1000MsAndCaptureGoesOn) {
  ASSERT_EQ(cap.StartLiveCapture(), 1);
  Tick(2);
  unit.Faults().captureNotReady.Always();
  const std::uint64_t t0 = clock.NowMs();
  EXPECT_EQ(cap.StopLiveCapture(), 1);
  EXPECT_GT(clock.NowMs() - t0, 1000u);
  EXPECT_LT(clock.NowMs() - t0, 1005u);
  EXPECT_TRUE(cap.IsLive());
  unit.Faults().captureNotReady.Clear();
  const int frames = Frames();
  ASSERT_TRUE(TickUntilFrames(frames + 2));  // the stop request did not linger
  EXPECT_TRUE(cap.IsLive());
}

TEST_F(CaptureTest, RunCapturePieceSizeFollowsTheBudget) {
  struct Case {
    std::uint64_t usedByOthersMs;
    std::uint32_t linesPerPiece;
    std::size_t pieces;
  };
  const Case cases[] = {{0, 96, 5}, {4, 64, 8}, {11, 8, 60}, {12, 8, 60}, {30, 8, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usedByOthersMs);
    scheduler.RequestMode(ELinkMode::Polling);
    usedByOthersMs = c.usedByOthersMs;
    msr.SetRunRoutine(&CaptureTest::UseTime, this);
    EnterRun();
    const int frames = Frames();
    ASSERT_TRUE(TickUntilFrames(frames + 3, 400));
    // The last frame was taken with the routine running in every step.
    const auto pieces = Pieces();
    std::size_t first = pieces.size();
    for (std::size_t i = pieces.size(); i-- > 0;) {
      if (pieces[i].position == 2) {
        first = i;
        break;
      }
    }
    ASSERT_LT(first, pieces.size());
    const std::vector<SCaptureRequest> frame(pieces.begin() + first, pieces.end());
    ASSERT_EQ(frame.size(), c.pieces);
    std::uint32_t offset = 2880, lines = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) {
      const std::uint32_t n = std::min<std::uint32_t>(c.linesPerPiece, 480 - lines);
      EXPECT_EQ(frame[i], (SCaptureRequest{offset, n * 2880, static_cast<std::uint16_t>(n * 2880 / 512),
                                           static_cast<std::uint8_t>(i == 0 ? 2 : i + 1 == frame.size() ? 0 : 1)}))
          << i;
      offset += n * 2880;
      lines += n;
    }
    EXPECT_EQ(lines, 480u);
    msr.RequestStop();
    Tick(2);
  }
  EXPECT_EQ(unit.ProtocolErrors(), 0u) << unit.LastProtocolError();
}

TEST_F(CaptureTest, RunFrameTrailerAndFailedPieceRestart) {
  ctx.link.statusReadingEnabled = false;  // 0x86 carries only image data
  EnterRun();
  ASSERT_TRUE(TickUntilFrames(1));
  const int index = (cap.WriteIndex() + 2) % 3;
  EXPECT_EQ(cap.FrameTime(index), 4u * 16u);  // five steps, first to last
  log.Clear();
  traces.clear();
  Tick();  // first piece of the next frame
  unit.Faults().in86.timeout.Next(1);
  Tick();  // second piece fails
  EXPECT_EQ(traces, std::vector<std::string>{"CMC:\n"});
  EXPECT_EQ(log.CountOps(ESimOp::Reset, 0x86), 1);
  const int writeIndex = cap.WriteIndex();
  Tick();
  EXPECT_EQ(Pieces().back(), (SCaptureRequest{2880, 276480, 540, 2}));
  ASSERT_TRUE(TickUntilFrames(2));
  EXPECT_EQ(cap.WriteIndex(), (writeIndex + 1) % 3);
  EXPECT_TRUE(BorderLinesZero(cap.Buffer(writeIndex)));
}

TEST_F(CaptureTest, UnfinishedRunFrameIsCompletedBeforeLivePiecesResume) {
  ASSERT_EQ(cap.StartLiveCapture(), 1);
  ASSERT_TRUE(TickUntilFrames(1));
  ASSERT_EQ(cap.StopLiveCapture(), 1);
  ASSERT_EQ(cap.StartLiveCapture(), 1);  // live again, as after a run
  cap.StopLiveCapture();
  EnterRun();  // first run piece goes out in the entering step
  Tick();      // second
  const int frames = Frames();
  scheduler.RequestMode(ELinkMode::Polling);
  log.Clear();
  ASSERT_EQ(cap.StartLiveCapture(), 1);
  ASSERT_TRUE(TickUntilFrames(frames + 1));
  while (Pieces().size() < 4) Tick();
  const auto pieces = Pieces();
  EXPECT_EQ(pieces[0], (SCaptureRequest{2880 + 2 * 276480, 276480, 540, 1}));
  EXPECT_EQ(pieces[2], (SCaptureRequest{2880 + 4 * 276480, 276480, 540, 0}));
  EXPECT_EQ(pieces[3], LiveFrame()[0]);  // then live capture resumes
}

TEST_F(CaptureTest, StopLiveCaptureInModeThreeEndsRunCaptureWithTheFrame) {
  EnterRun();
  Tick();
  const int frames = Frames();
  EXPECT_EQ(cap.StopLiveCapture(), 1);
  EXPECT_FALSE(cap.IsRunCaptureActive());
  EXPECT_EQ(Frames(), frames + 1);
  log.Clear();
  Tick(10);
  EXPECT_TRUE(Pieces().empty());
}

// After a run nothing captures until someone starts live capture: a dialog opened then gets
// its frames (the run's capture used to count as capturing for ever).
TEST_F(CaptureTest, AfterARunItsCaptureEndsWithItsFrameAndLiveFramesCanStart) {
  EnterRun();
  Tick(3);
  scheduler.RequestMode(ELinkMode::Polling);
  const int frames = Frames();
  for (int i = 0; i < 60 && cap.IsCapturing(); ++i) Tick();
  EXPECT_FALSE(cap.IsCapturing());
  EXPECT_EQ(Frames(), frames + 1) << "the run's frame was finished first";
  SendLiveFrames(cap, &viewWindow);
  EXPECT_TRUE(cap.IsLive());
  ASSERT_TRUE(TickUntilFrames(frames + 2));
}

TEST_F(CaptureTest, NothingWithoutTheUnitReady) {
  ASSERT_EQ(cap.StartLiveCapture(), 1);
  ctx.link.unitReady = false;
  log.Clear();
  Tick(20);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(Frames(), 0);
}

TEST_F(CaptureTest, UnplugMidFrameLosesNothingButTheFrame) {
  ASSERT_EQ(cap.StartLiveCapture(), 1);
  ASSERT_TRUE(TickUntilFrames(1));
  Tick(4);
  port.Unplug();
  Tick(6);  // transfers fail quietly until the removal is handled
  EXPECT_EQ(cap.WriteIndex(), 1);
  holder.OnInterfaceRemoved();
  holder.DeviceUpdate();
  port.Plug();
  ASSERT_TRUE(holder.DeviceUpdate());
  ASSERT_TRUE(TickUntilMode(ELinkMode::Polling, 60));
  ASSERT_TRUE(TickUntilFrames(2));
  EXPECT_EQ(cap.WriteIndex(), 2);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(BorderLinesZero(cap.Buffer(i)));
}

}  // namespace

// Ring frames, capture memory and the developed-line ring: the lines are the
// ring sampled along the unit's sample circle.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sim_host.h"
#include "device/byte_order.h"

using byte_order::LoadBe16;
using byte_order::LoadBe32;
using byte_order::StoreBe16;
using byte_order::StoreBe32;


namespace {

constexpr std::size_t kPitch = CSimCamera::kPitch;
constexpr std::size_t kFrameBytes = std::size_t{CSimCamera::kRows} * kPitch;

// Checks that every line sample equals the frame pixel under the circle point.
void ExpectLineIsRingUnderCircle(const CSimCamera& camera, const std::vector<std::uint8_t>& frame,
                                 const std::uint8_t* line) {
  int inside = 0;
  for (int k = 0; k < CSimCamera::kLineSamples; ++k) {
    const auto [x, y] = camera.CirclePoint(k);
    if (y < 0) {
      EXPECT_EQ(line[3 * k] | line[3 * k + 1] | line[3 * k + 2], 0) << k;
      continue;
    }
    ++inside;
    const std::uint8_t* px = &frame[std::size_t(y) * kPitch + std::size_t(x) * 4];
    ASSERT_EQ(line[3 * k + 0], px[2]) << "blue of sample " << k;
    ASSERT_EQ(line[3 * k + 1], px[3]) << "green of sample " << k;
    ASSERT_EQ(line[3 * k + 2], px[0]) << "red of sample " << k;
  }
  EXPECT_GT(inside, 0);
}

TEST(SimCamera, LinesAreTheRingUnderTheSampleCircle) {
  CSimCamera camera;
  std::vector<std::uint8_t> frame(kFrameBytes);
  std::vector<std::uint8_t> line(CSimCamera::kLineSamples * 3);
  struct Circle {
    int x, y, d;
  };
  for (const Circle c : {Circle{360, 241, 400}, Circle{300, 200, 150}, Circle{48, 241, 480}}) {
    for (const std::int64_t row : {0LL, 123457LL, -800LL}) {
      SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.d << " row " << row);
      camera.SetSampleCircle(c.x, c.y, c.d);
      camera.RenderFrame(row, frame.data());
      camera.RenderLine(row, line.data());
      ExpectLineIsRingUnderCircle(camera, frame, line.data());
    }
  }
}

TEST(SimCamera, FramesShowTheWallMovingAndKeepTheirBlankRows) {
  CSimCamera camera;
  std::vector<std::uint8_t> a(kFrameBytes), b(kFrameBytes), a2(kFrameBytes, 0xAA);
  camera.RenderFrame(1000, a.data());
  camera.RenderFrame(1040, b.data());
  EXPECT_NE(a, b);
  camera.RenderFrame(1000, a2.data());
  EXPECT_EQ(a, a2);  // deterministic, whatever the cache held
  for (std::size_t i = 0; i < kPitch; ++i) {
    ASSERT_EQ(a[i], 0);
    ASSERT_EQ(a[481 * kPitch + i], 0);
  }
  // The ring moves with the probe: row offsets map one frame onto the other.
  // On the reference circle's top pixel (column 360, row 41) the wall row is
  // the probe's row; 40 rows further the same wall shows 40 pixels further in.
  const std::uint8_t* deep = &a[std::size_t(41 + 40) * kPitch + 360 * 4];
  const std::uint8_t* shallow = &b[std::size_t(41) * kPitch + 360 * 4];
  EXPECT_EQ(std::memcmp(deep, shallow, 4), 0);
}

namespace {
// Mean of the red, blue and green bytes over the frame's ring rows.
double MeanLevel(const std::vector<std::uint8_t>& frame) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = kPitch; i < 481 * kPitch; i += 4) {
    sum += frame[i] + frame[i + 2] + frame[i + 3];
    n += 3;
  }
  return sum / static_cast<double>(n);
}
}  // namespace

TEST(SimCamera, TheSignalSetsTheBrightnessOfFramesAndLinesAlike) {
  CSimCamera camera;
  std::vector<std::uint8_t> neutral(kFrameBytes), frame(kFrameBytes);
  std::vector<std::uint8_t> line(CSimCamera::kLineSamples * 3);
  camera.RenderFrame(500, neutral.data());
  const double base = MeanLevel(neutral);
  ASSERT_GT(base, 10.0);
  struct Case {
    int gain, shading, amplifier;
    int direction;  // -1 darker, 0 unchanged, +1 brighter
  };
  const Case cases[] = {{2, 2, 128, 0}, {0, 2, 128, -1}, {7, 2, 128, +1}, {2, 15, 128, +1},
                        {2, 0, 128, -1}, {2, 2, 40, -1},  {2, 2, 255, +1}, {9, 2, 128, +1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gain << "/" << c.shading << "/" << c.amplifier);
    camera.SetSignal(c.gain, c.shading, c.amplifier);
    camera.RenderFrame(500, frame.data());
    const double mean = MeanLevel(frame);
    if (c.direction == 0) {
      EXPECT_EQ(frame, neutral);
    } else if (c.direction < 0) {
      EXPECT_LT(mean, base - 2.0);
    } else {
      EXPECT_GT(mean, base + 2.0);
    }
    // The blank rows and the unused byte stay 0; lines still match the ring.
    for (std::size_t i = 0; i < kPitch; ++i) ASSERT_EQ(frame[i], 0);
    ASSERT_EQ(frame[kPitch * 100 + 1], 0);
    camera.RenderLine(500, line.data());
    ExpectLineIsRingUnderCircle(camera, frame, line.data());
  }
}

class SimCapture : public ::testing::Test {
 protected:
  CFakeClock clock{0};
  CSimUnit unit{clock};
};

TEST_F(SimCapture, LivePiecesAssembleTheFrameOfTheFirstPiece) {
  std::vector<std::uint8_t> buffer(1388164, 0);
  unit.Winch().SetRampRpmPerMs(0.0);
  SimMotion(unit, MotionBlock(8, 1100, 3));
  for (int piece = 0; piece < 5; ++piece) {
    const std::uint32_t offset = 2880 + piece * 276480;
    const std::uint8_t position = piece == 0 ? 2 : (piece == 4 ? 0 : 1);
    ASSERT_TRUE(SimCapturePiece(unit, offset, 276480, position, &buffer[offset])) << piece;
    clock.Advance(32);  // the probe moves on between pieces
    if (piece == 2) {
      // A long pause with lines being made far below the frame's wall.
      std::vector<std::uint8_t> control(14, 0);
      control[11] = 1;
      ASSERT_EQ(SimCommand(unit, 0x88, control, 2).Word(), 0);
      clock.Advance(20000);
      ASSERT_GT(SimStatus(unit).size(), 92u);
    }
  }
  EXPECT_EQ(unit.FramesStarted(), 1u);
  std::vector<std::uint8_t> expected(kFrameBytes);
  unit.Camera().RenderFrame(unit.FrameWallRow(), expected.data());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));

  std::uint8_t info[4];
  ASSERT_TRUE(SimCapturePiece(unit, CSimUnit::kFrameInfoOffset, 4, 0, info));
  EXPECT_EQ(LoadBe32(info), 1u);
}

TEST_F(SimCapture, RunPiecesOfAnySizeAndUnalignedReads) {
  std::vector<std::uint8_t> whole(kFrameBytes), buffer(kFrameBytes, 0);
  ASSERT_TRUE(SimCapturePiece(unit, 2880, 23040, 2, &buffer[2880]));
  unit.Camera().RenderFrame(unit.FrameWallRow(), whole.data());
  // An odd offset and length inside a row still deliver the right bytes.
  ASSERT_TRUE(SimCapturePiece(unit, 2880 * 100 + 6, 5000, 1, &buffer[2880 * 100 + 6]));
  EXPECT_TRUE(std::equal(whole.begin() + 2880, whole.begin() + 2880 + 23040, buffer.begin() + 2880));
  EXPECT_TRUE(std::equal(whole.begin() + 288006, whole.begin() + 293006, buffer.begin() + 288006));
}

TEST_F(SimCapture, NotReadyAndBadRequests) {
  unit.Faults().captureNotReady.Next(1);
  std::uint8_t ack[2];
  ASSERT_TRUE(unit.Control(0x1B, ack));
  EXPECT_EQ(LoadBe16(ack), 1);
  std::vector<std::uint8_t> piece(276480);
  ASSERT_TRUE(SimCapturePiece(unit, 2880, 276480, 2, piece.data()));

  // A request past the frame memory gets no data: the read times out.
  std::uint8_t dst[16];
  EXPECT_FALSE(SimCapturePiece(unit, CSimUnit::kFrameMemorySize - 8, 16, 0, dst));
  EXPECT_GT(unit.ProtocolErrors(), 0u);

  // A short piece moves half.
  unit.Faults().in86.shortTransfer.Next(1);
  EXPECT_FALSE(SimCapturePiece(unit, 2880, 276480, 1, piece.data()));
}

class SimLineRing : public ::testing::Test {
 protected:
  void SetUp() override {
    unit.Winch().SetRampRpmPerMs(0.0);
    std::vector<std::uint8_t> params(10, 0);
    StoreBe16(&params[2], 0x0010);
    StoreBe16(&params[8], 250);
    ASSERT_EQ(SimCommand(unit, 0x82, params, 2).Word(), 0);
  }
  void Measure(bool on) {
    std::vector<std::uint8_t> control(14, 0);
    StoreBe32(&control[6], 66);
    StoreBe16(&control[10], on ? 1 : 0);
    ASSERT_EQ(SimCommand(unit, 0x88, control, 2).Word(), 0);
  }
  CFakeClock clock{0};
  CSimUnit unit{clock};
};

TEST_F(SimLineRing, RingDuringAMeasurementHoldsTheLinesOfEachDepthStep) {
  Measure(true);
  EXPECT_TRUE(unit.MeasurementRunning());
  SimMotion(unit, MotionBlock(8, 170, 3));  // 20.4 pulses per second, 250 um each
  clock.Advance(1000);
  std::vector<std::uint8_t> s = SimStatus(unit);
  ASSERT_EQ(s.size(), CSimUnit::kRunStatusSize);
  EXPECT_EQ(LoadBe16(&s[0]), 0x1002);
  EXPECT_EQ(LoadBe16(&s[90]), 0xA55A);
  const std::uint8_t* e = &s[92];
  EXPECT_EQ(LoadBe16(e + 2), 30);
  EXPECT_EQ(LoadBe16(e + 14), 0x3CC3);
  const std::uint32_t total = LoadBe32(e + 6);
  EXPECT_EQ(total, 20u);
  EXPECT_EQ(LoadBe16(e + 4), total % 30);
  // Each line's depth is one step further, and its pixels are the ring at that depth.
  std::vector<std::uint8_t> expected(CSimCamera::kLineSamples * 3);
  for (std::uint32_t i = 0; i < total; ++i) {
    const std::uint8_t* slot = &s[108 + i * 2170];
    const auto depth = static_cast<std::int32_t>(LoadBe32(slot + 6));
    EXPECT_EQ(depth, static_cast<std::int32_t>((i + 1) * 250)) << i;
    unit.Camera().RenderLine(CSimCamera::WallRowAt(depth), expected.data());
    EXPECT_EQ(std::memcmp(slot + 10, expected.data(), expected.size()), 0) << i;
  }

  // After more than 30 lines the ring wraps: the newest sits before the next index.
  clock.Advance(2000);
  s = SimStatus(unit);
  const std::uint32_t total2 = LoadBe32(&s[92 + 6]);
  EXPECT_EQ(total2, 61u);
  const std::uint16_t next = LoadBe16(&s[92 + 4]);
  const std::uint8_t* newest = &s[108 + ((next + 29) % 30) * 2170];
  EXPECT_EQ(static_cast<std::int32_t>(LoadBe32(newest + 6)), unit.DepthUm());

  Measure(false);
  EXPECT_EQ(SimStatus(unit).size(), 92u);
}

TEST_F(SimLineRing, LayoutBDuringAMeasurementAndARestoredLayoutAAfter) {
  Measure(true);
  std::vector<std::uint8_t> s = SimStatus(unit);
  EXPECT_EQ(LoadBe16(&s[50]), 250);  // the run's line step, not the encoder block
  EXPECT_NE(LoadBe16(&s[74]), 360);
  Measure(false);
  s = SimStatus(unit);
  EXPECT_EQ(LoadBe16(&s[74]), 360);
}

TEST_F(SimLineRing, UpwardRunsProduceLinesToo) {
  std::vector<std::uint8_t> depth(14, 0);
  depth[3] = 1;
  StoreBe32(&depth[4], 10'000'000);
  SimCommand(unit, 0x81, depth, 2);
  Measure(true);
  SimMotion(unit, MotionBlock(8, 170, 4));
  clock.Advance(1000);
  std::vector<std::uint8_t> s = SimStatus(unit);
  ASSERT_EQ(LoadBe32(&s[92 + 6]), 20u);
  EXPECT_EQ(static_cast<std::int32_t>(LoadBe32(&s[108 + 6])), 10'000'000 - 250);
}

// A real unit's lines come with travel: no burst before the host has read the measurement's ring once.
TEST_F(SimLineRing, AFloodWaitsForTheMeasurementsFirstStatusRead) {
  unit.Faults().lineFlood = 40;
  unit.Faults().lineBurst = 5;
  Measure(true);
  EXPECT_EQ(LoadBe32(&SimStatus(unit)[92 + 6]), 0u);
  EXPECT_EQ(LoadBe32(&SimStatus(unit)[92 + 6]), 45u);
  EXPECT_EQ(LoadBe32(&SimStatus(unit)[92 + 6]), 85u);
}

TEST_F(SimLineRing, LinesFasterThanTheHostReads) {
  Measure(true);
  SimStatus(unit);
  unit.Faults().lineBurst = 45;
  std::vector<std::uint8_t> s = SimStatus(unit);
  EXPECT_EQ(LoadBe32(&s[92 + 6]), 45u);
  EXPECT_EQ(LoadBe16(&s[92 + 4]), 15);
  EXPECT_EQ(unit.Faults().lineBurst, 0);
  EXPECT_EQ(LoadBe32(&SimStatus(unit)[92 + 6]), 45u);

  unit.Faults().lineFlood = 31;
  EXPECT_EQ(LoadBe32(&SimStatus(unit)[92 + 6]), 76u);
  EXPECT_EQ(LoadBe32(&SimStatus(unit)[92 + 6]), 107u);
}

}  // namespace

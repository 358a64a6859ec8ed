// The simulated wall's truth: the planes it reports are the ones it draws,
// its options add what they say, and without options it stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "sim/sim_wall.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  int r, g, b;
};
Rgb At(const std::vector<std::uint32_t>& row, int column) {
  std::uint8_t px[4];
  std::memcpy(px, &row[column], 4);
  return {px[0], px[3], px[2]};
}
int Grey(const Rgb& c) { return (c.r + c.g + c.b) / 3; }

std::vector<std::uint32_t> Row(const CSimWall& wall, std::int64_t row) {
  std::vector<std::uint32_t> out(CSimWall::kColumns);
  wall.RenderRow(row, out.data());
  return out;
}

TEST(SimWall, DefaultPicturesAreThoseTheOtherTestsKnow) {
  // Checksum of rows drawn before the wall learnt its options.
  const CSimWall wall;
  std::uint64_t h = 1469598103934665603ULL;
  std::vector<std::uint32_t> row(CSimWall::kColumns);
  for (long long r = -3000; r < 9000; r += 7) {
    wall.RenderRow(r, row.data());
    for (std::uint32_t v : row) {
      h ^= v;
      h *= 1099511628211ULL;
    }
  }
  EXPECT_EQ(h, 0xe87b347bbb80f2e5ULL);
}

TEST(SimWall, PlanesAreWhereTheWallDrawsThem) {
  const CSimWall wall;
  const std::vector<SSimPlane> planes = wall.Planes(0, 40000);  // 10 m
  int fractures = 0, boundaries = 0;
  for (const SSimPlane& p : planes) {
    SCOPED_TRACE(testing::Message() << p.centreUm << " um, " << p.heightMm << " mm, " << p.deepestDeg);
    ASSERT_GE(p.centreUm, 0);
    ASSERT_LE(p.centreUm, 40000.0 * CSimWall::kRowUm);
    // Beside the depth scale (columns 0 .. 61) at four angles round the turn.
    for (int column : {100, 280, 460, 640}) {
      const double theta = column * 0.5 * kPi / 180;
      const double traceRow =
          (p.centreUm + p.heightMm * 1000 / 2 * std::cos(theta - p.deepestDeg * kPi / 180)) / CSimWall::kRowUm;
      const auto on = static_cast<std::int64_t>(std::lround(traceRow));
      if (p.kind == ESimPlaneKind::Fracture) {
        EXPECT_LT(Grey(At(Row(wall, on), column)), 50) << column;
      } else {
        // Another rock 12 rows above than 12 rows below (grain is at most 16 either way).
        const Rgb above = At(Row(wall, on - 12), column), below = At(Row(wall, on + 12), column);
        EXPECT_GT(std::abs(above.r - below.r) + std::abs(above.g - below.g) + std::abs(above.b - below.b), 0)
            << column;
      }
    }
    (p.kind == ESimPlaneKind::Fracture ? fractures : boundaries)++;
  }
  EXPECT_EQ(fractures, 80);  // two every 250 mm
  EXPECT_GE(boundaries, 30);  // of 40, those between different rocks
  for (std::size_t i = 1; i < planes.size(); ++i) EXPECT_LE(planes[i - 1].centreUm, planes[i].centreUm);
}

TEST(SimWall, OptionsAddNoiseLostLinesAndSteepFractures) {
  const CSimWall clean;
  SSimWallOptions noisy;
  noisy.greyNoiseSigma = 12.0;
  const CSimWall grey(noisy);
  double sum = 0, squares = 0;
  int n = 0;
  for (std::int64_t r = 5000; r < 5100; ++r) {
    const auto a = Row(clean, r), b = Row(grey, r);
    for (int c = 100; c < 700; ++c) {
      const Rgb x = At(a, c), y = At(b, c);
      if (std::min({x.r, x.g, x.b}) < 60 || std::max({x.r, x.g, x.b}) > 195) continue;  // no clipping
      const int d = y.g - x.g;
      EXPECT_EQ(y.r - x.r, d);  // grey: the same on every colour
      sum += d;
      squares += double(d) * d;
      ++n;
    }
  }
  EXPECT_NEAR(sum / n, 0.0, 0.3);
  EXPECT_NEAR(std::sqrt(squares / n), 12.0, 0.6);

  SSimWallOptions lossy;
  lossy.droppedRowShare = 0.05;
  const CSimWall dropped(lossy);
  int repeats = 0;
  for (std::int64_t r = 1; r <= 4000; ++r) repeats += Row(dropped, r) == Row(dropped, r - 1) ? 1 : 0;
  EXPECT_NEAR(repeats / 4000.0, 0.05, 0.015);

  SSimWallOptions steep;
  steep.steepFractures = true;
  const CSimWall tall(steep);
  double steepest = 0, flattest = 90;
  for (const SSimPlane& p : tall.Planes(0, 200000)) {
    if (p.kind != ESimPlaneKind::Fracture) continue;
    const double dip = std::atan2(p.heightMm, steep.steepHoleDiameterMm) * 180 / kPi;
    steepest = std::max(steepest, dip);
    flattest = std::min(flattest, dip);
  }
  EXPECT_GT(steepest, 78.0);
  EXPECT_LE(steepest, 80.0 + 1e-9);
  EXPECT_LT(flattest, 2.0);
  // A steep fracture is drawn all the way: dark at its deepest point.
  for (const SSimPlane& p : tall.Planes(0, 40000)) {
    if (p.kind != ESimPlaneKind::Fracture || p.heightMm < 200) continue;
    const int column = static_cast<int>(std::lround(p.deepestDeg * 2)) % CSimWall::kColumns;
    if (column < 70) continue;  // the depth scale
    const auto row = static_cast<std::int64_t>(std::lround((p.centreUm + p.heightMm * 500) / CSimWall::kRowUm));
    EXPECT_LT(Grey(At(Row(tall, row), column)), 50) << p.centreUm;
  }
}

}  // namespace

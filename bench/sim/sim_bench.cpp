// What the simulated unit costs the process: a frame through capture pieces,
// and whole simulated seconds of live view and of a measurement run as the
// host drives them, against the yardstick of a plain copy of one frame's
// bytes measured in the same run. Target: a simulated second costs under 2 %
// of a core, so the program runs the unit in real time on the UI thread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "sim/sim_unit.h"
#include "device/byte_order.h"
#include "support/recording_reporter.h"

namespace {

constexpr std::size_t kFrameBytes = 1388164;
constexpr std::uint32_t kLivePiece = 276480;

struct Host {
  CFakeClock clock{0};
  CSimUnit unit{clock};
  std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(kFrameBytes);
  std::vector<std::uint8_t> status = std::vector<std::uint8_t>(65536);

  Host() { Command(0x89, Motion(8, 550, 3)); }

  std::vector<std::uint8_t> Motion(std::uint8_t sub, std::uint16_t speed, std::uint8_t dir) {
    std::vector<std::uint8_t> b(16, 0);
    b[3] = sub;
    byte_order::StoreBe16(&b[4], speed);
    b[11] = dir;
    return b;
  }
  void Command(std::uint8_t code, const std::vector<std::uint8_t>& block) {
    std::uint8_t ack[2], reply[2];
    std::size_t got = 0;
    unit.Control(code, ack);
    unit.BulkOut(0x01, block.data(), block.size());
    unit.BulkIn(0x81, reply, 2, got);
  }
  void Piece(std::uint32_t offset, std::uint32_t length, std::uint8_t position) {
    std::uint8_t ack[2], request[12] = {};
    unit.Control(0x1B, ack);
    byte_order::StoreBe32(request, offset);
    byte_order::StoreBe32(request + 4, length);
    byte_order::StoreBe16(request + 8, length / 512);
    request[11] = position;
    unit.BulkOut(0x01, request, 12);
    std::size_t got = 0;
    unit.BulkIn(0x86, &frame[offset], length, got);
  }
  void Status() {
    std::uint8_t ack[2];
    std::size_t got = 0;
    unit.Control(0x1A, ack);
    unit.BulkIn(0x86, status.data(), status.size(), got);
  }
};

void BM_PlainFrameCopy(benchmark::State& state) {
  std::vector<std::uint8_t> a(kFrameBytes, 1), b(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainFrameCopy)->Unit(benchmark::kMicrosecond);

// One frame in the five live pieces, the probe moving between them.
void BM_SimLiveFrame(benchmark::State& state) {
  Host host;
  for (auto _ : state) {
    for (int p = 0; p < 5; ++p) {
      host.clock.Advance(32);
      host.Piece(2880 + p * kLivePiece, kLivePiece, p == 0 ? 2 : (p == 4 ? 0 : 1));
    }
    benchmark::DoNotOptimize(host.frame.data());
  }
}
BENCHMARK(BM_SimLiveFrame)->Unit(benchmark::kMicrosecond);

// One simulated second of live view: a status read every 33 ms and a live
// piece every 32 ms, the winch lowering.
void BM_SimLiveSecond(benchmark::State& state) {
  Host host;
  int piece = 0;
  for (auto _ : state) {
    for (int tick = 0; tick < 62; ++tick) {
      host.clock.Advance(16);
      if (tick % 2 == 0) host.Status();
      if (tick % 2 == 1) {
        host.Piece(2880 + piece * kLivePiece, kLivePiece, piece == 0 ? 2 : (piece == 4 ? 0 : 1));
        piece = (piece + 1) % 5;
      }
    }
    benchmark::DoNotOptimize(host.status.data());
  }
}
BENCHMARK(BM_SimLiveSecond)->Unit(benchmark::kMicrosecond);

// One simulated second of a measurement run at the highest line rate the run
// allows (one line per 32 ms): a status read with the ring every 33 ms and a
// 96-line capture piece every tick (a frame every 5 ticks).
void BM_SimRunSecond(benchmark::State& state) {
  Host host;
  host.Command(0x89, host.Motion(8, 260, 3));  // 31.2 pulses of 250 um per second
  std::vector<std::uint8_t> control(14, 0);
  byte_order::StoreBe16(&control[10], 1);
  host.Command(0x88, control);
  int piece = 0;
  for (auto _ : state) {
    for (int tick = 0; tick < 62; ++tick) {
      host.clock.Advance(16);
      if (tick % 2 == 0) host.Status();
      const std::uint32_t length = 96 * 2880;
      host.Piece(2880 + piece * length, length, piece == 0 ? 2 : (piece == 4 ? 0 : 1));
      piece = (piece + 1) % 5;
    }
    benchmark::DoNotOptimize(host.status.data());
  }
}
BENCHMARK(BM_SimRunSecond)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto cpuNs = [&](const char* name) {
    const CRecordingReporter::Times* times = reporter.Find(name);
    return times != nullptr ? times->cpuNs : -1.0;
  };
  const double copy = cpuNs("BM_PlainFrameCopy");
  if (copy <= 0) return 0;
  std::printf("\nyardstick: plain copy of one frame %.3f ms CPU\n", copy / 1e6);
  if (const double live = cpuNs("BM_SimLiveFrame"); live >= 0)
    std::printf("live frame through the unit: %.3f ms CPU, %.2f x the copy\n", live / 1e6, live / copy);
  for (const char* name : {"BM_SimLiveSecond", "BM_SimRunSecond"}) {
    const double ns = cpuNs(name);
    if (ns < 0) continue;
    const double share = ns / 1e9 * 100.0;
    std::printf("%s: %.2f %% of a core (target < 2 %%: %s), %.2f x the copy\n", name, share,
                share < 2.0 ? "met" : "MISSED", ns / copy);
  }
  return 0;
}

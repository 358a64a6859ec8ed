// Whatever a host sends, the simulated unit answers without crashing or
// reading outside its buffers: arbitrary requests, blocks, capture requests,
// read lengths, resets and clock jumps.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "sim/sim_unit.h"

// Each op byte picks one of six actions by op % 6 and reads its operands from the bytes after it,
// so one input is a whole session of host traffic.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so the 2 MiB read target is allocated once and reused by every input.
  static std::vector<std::uint8_t> buffer(1 << 21);
  // A new clock at 0 and a new unit for each input, so no state carries over from earlier inputs.
  CFakeClock clock{0};
  CSimUnit unit{clock};
  std::uint64_t simulatedMs = 0;  // bounded, so a moving winch cannot make an input slow
  std::size_t i = 0;
  // Past the end of the input each operand reads as 0, so an op cut short still runs without
  // reading outside data.
  auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    const std::uint8_t op = next();
    switch (op % 6) {
      case 0: {
        std::uint8_t ack[2];
        unit.Control(next(), ack);
        break;
      }
      case 1: {
        const std::size_t len = next() % 20;
        // The block is clamped to the bytes left and then skipped, so those bytes are payload and
        // never read as ops.
        const std::size_t n = std::min(len, size - i);
        unit.BulkOut(0x01, data + i, n);
        i += n;
        break;
      }
      case 2: {
        const std::uint8_t eps[] = {0x81, 0x86, 0x88, 0x01};
        const std::uint8_t ep = eps[next() % 4];
        // Two bytes give lengths up to (255 << 13) | (255 << 5) = 2097120, just under the buffer's
        // 2097152; bytes 3 and 2 give 24640.
        const std::size_t len = (std::size_t{next()} << 13) | (std::size_t{next()} << 5);
        std::size_t received = 0;
        unit.BulkIn(ep, buffer.data(), std::min(len, buffer.size()), received);
        if (received > buffer.size()) __builtin_trap();
        break;
      }
      case 3: unit.ResetPipe(next() & 1 ? 0x86 : 0x81); break;
      case 4: {
        const std::uint64_t ms = std::uint64_t{next()} * (next() % 4 == 0 ? 100 : 1);
        // Jumps that would take the total past 60 s are dropped, although their two bytes are
        // already used.
        if (simulatedMs + ms > 60000) break;
        simulatedMs += ms;
        clock.Advance(ms);
        break;
      }
      case 5: {
        CSimFaults& f = unit.Faults();
        const std::uint8_t which = next();
        // Each bit of `which` arms one fault on its own; bit 2 also takes the next byte as the
        // burst count.
        if (which & 1) f.in86.shortTransfer.Next(1);
        if (which & 2) f.lineBurst = next() % 64;
        if (which & 4) f.captureNotReady.Next(1);
        if (which & 8) f.corruptStatus.Next(1);
        break;
      }
    }
  }
  return 0;
}

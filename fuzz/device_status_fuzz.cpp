// Arbitrary bytes from the unit as status record, extension and line ring:
// through the parameter unit's status read (the bytes arrive as the 0x86
// read) and every reader's validation and conversion. The first byte picks
// the run layout, a failed read, a stale gap, and whether the input is
// stretched to a whole ring.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "device/status_record.h"
#include "platform/usb_port.h"
#include "sim/link_rig.h"

namespace {

// A unit that acknowledges everything and answers the 0x86 read with the input.
class CBytesPort final : public IUsbPort {
 public:
  std::span<const std::uint8_t> bytes;
  bool failRead = false;

  int DeviceCount() override { return 1; }
  bool Open(int index) override { return m_open = index == 0; }
  void Close() override { m_open = false; }
  bool IsOpen() const override { return m_open; }
  std::uint16_t VendorId() const override { return 0x1F1F; }
  std::uint16_t ProductId() const override { return 0x1FF1; }
  std::span<const UsbEndpointInfo> Endpoints() const override { return kEndpoints; }
  bool VendorRequest(std::uint8_t, std::uint8_t reply[2]) override {
    reply[0] = reply[1] = 0;
    return m_open;
  }
  bool BulkWrite(std::uint8_t, const std::uint8_t*, std::size_t) override { return m_open; }
  bool BulkRead(std::uint8_t, std::uint8_t* data, std::size_t length, std::size_t& received) override {
    received = std::min(length, bytes.size());
    std::memcpy(data, bytes.data(), received);
    return m_open && !failRead;
  }
  void ResetPipe(std::uint8_t) override {}

 private:
  static constexpr UsbEndpointInfo kEndpoints[] = {{0x81, 2}, {0x86, 2}, {0x01, 2}};
  bool m_open = false;
};

volatile std::int64_t g_sink;

void ReadEverything(const CLinkState& link) {
  const std::uint8_t* buffer = link.StatusBuffer();
  std::int64_t sum = link.SysStatusBit8() + link.HasValidRecord() + link.linkStale;
  if (!status_record::IsValid(buffer)) {
    g_sink = sum;
    return;
  }
  // Each value on its own: their int sum overflows for extreme depths and speeds.
  for (const std::int64_t value : {std::int64_t{status_record::Depth(buffer)}, std::int64_t{status_record::Speed(buffer)},
                                   std::int64_t{status_record::MotorRpm(buffer)}, std::int64_t{status_record::WchByte(buffer)},
                                   std::int64_t{status_record::DriveValue(buffer)}})
    sum += value;
  if (status_record::Type(buffer) == status_record::kTypeWithRing) {
    const auto header = status_record::ReadRingHeader(buffer + status_record::kExtensionOffset);
    if (status_record::IsRingUsable(header)) {
      // What a run does with the ring: the slots from the next index backwards.
      for (std::size_t i = 0; i < status_record::kRingSlots; ++i) {
        const std::size_t slot = (header.nextSlot + status_record::kRingSlots - 1 - i) % status_record::kRingSlots;
        const std::uint8_t* line = status_record::RingSlot(buffer, slot);
        sum += line[0] + line[status_record::kSlotSize - 1];
      }
    }
  }
  g_sink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CFakeClock clock{1000};
  static CBytesPort port;
  static CLinkRig link{port, clock};
  static CLinkContext& ctx = link.ctx;
  static CUnitUsbPrm& prm = link.prm;
  static bool ready = [] {
    link.poster.recording = false;
    link.holder.OpenUnit();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;

  const std::uint8_t control = data[0];
  // With bit 5 the input is stretched to a whole record with its 30-slot ring
  // (repeating its bytes), so the ring path is reached without 64 KiB inputs.
  static std::uint8_t stretched[status_record::kRingEnd];
  if ((control & 0x20) != 0 && size > 1) {
    for (std::size_t i = 0; i < sizeof stretched; ++i) stretched[i] = data[1 + i % (size - 1)];
    port.bytes = std::span<const std::uint8_t>(stretched, sizeof stretched);
  } else {
    port.bytes = std::span<const std::uint8_t>(data + 1, size - 1);
  }
  port.failRead = (control & 0x80) != 0;
  ctx.link.runLayout = (control & 1) != 0;
  ctx.link.unitReady = true;
  ctx.link.statusReadingEnabled = true;

  // Two reads 33 ms apart: the second sees the first one's leftovers too.
  for (int i = 0; i < 2; ++i) {
    clock.Advance(33 + (control & 0x40 ? 1000 : 0));
    prm.ReadUnitStatus(clock.NowMs());
    ReadEverything(ctx.link);
  }

  // The conversions on their own, in place on a copy of the input.
  std::uint8_t copy[status_record::kRecordSize + status_record::kExtensionSize] = {};
  std::memcpy(copy, data, std::min(size, sizeof copy));
  status_record::ConvertRecord(copy, (control & 2) != 0);
  status_record::ConvertExtension(copy + status_record::kExtensionOffset);
  g_sink = status_record::IsValid(copy) +
           status_record::IsRingUsable(status_record::ReadRingHeader(copy + status_record::kExtensionOffset));
  return 0;
}

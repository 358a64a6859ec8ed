#pragma once
// The device holder's base: finds and opens the unit on the USB port, keeps
// its endpoint map and gives the device units their transfer primitives.
// libusb splits large bulk transfers itself, so there is no per-endpoint
// transfer size to configure; the port applies the 500 ms time-out.
#include <cstddef>
#include <cstdint>

#include "platform/usb_port.h"

class CUnitUSB {
 public:
  static constexpr std::uint16_t kVendorId = 0x1F1F;
  static constexpr std::uint16_t kProductId = 0x1FF1;
  static constexpr std::uint32_t kTimeoutMs = 500;

  explicit CUnitUSB(IUsbPort& port);
  virtual ~CUnitUSB();
  CUnitUSB(const CUnitUSB&) = delete;
  CUnitUSB& operator=(const CUnitUSB&) = delete;

  bool OpenUnit();
  void CloseUnit();
  // Open, with the unit's vendor and product identifiers.
  bool IsUnitOpen() const;
  // The device has a valid handle (whatever it is).
  bool HasValidHandle() const;

  // Control request `code`, reading the 2-byte acknowledge into reply.
  bool VendorRequest(std::uint8_t code, std::uint8_t reply[2]);
  bool BulkWrite(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length);
  bool BulkRead(std::uint8_t endpoint, std::uint8_t* data, std::size_t length,
                std::size_t& received);
  // Aborts the endpoint's transfers and resets its pipe.
  void ResetDataPipe(std::uint8_t endpoint);

  bool IsEndpointMapped(std::uint8_t endpoint) const;

 protected:
  IUsbPort& m_port;

 private:
  enum Slot { kControl, kIn81, kIn86, kIn88, kOut01, kOut02, kOut04, kSlotCount };
  static int SlotOf(std::uint8_t endpoint);
  void MapEndpoints();

  bool m_mapped[kSlotCount] = {};
};
